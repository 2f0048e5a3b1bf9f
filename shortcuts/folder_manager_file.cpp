/*
 * Keeps the shortcut folder trees of a project in an XML file and in step with the loaded
 * shortcuts. `load` saves what is pending, then keeps the present trees, takes up trees set aside
 * earlier, or streams the file through `TreeFileReader`. Reading and refiling go through
 * `EntryResolver`, which replaces an entry by the matching shortcut of the store, so the store has
 * to be loaded before the folders. The dirty flags link the steps: edits that `save` could not
 * write are set aside by project when another one is loaded.
 */
#include <fmt/printf.h>
#include <fmt/xchar.h>

#include <algorithm>
#include <functional>

#include "manager/access.h"
#include "platform/base/reporting.h"
#include "platform/base/settings.h"
#include "platform/base/shortcut_element.h"
#include "platform/os/text.h"
#include "references/value_lookup.h"
#include "shortcuts/digest.h"
#include "shortcuts/folder_tree.h"
#include "shortcuts/project_file.h"

using namespace VrelDataSharing;
using namespace VrelWin32Utils;
using Folder = VrelDataShortcutFolder;

namespace {

/// The entry of a project folder under any of its spellings (`isSameFolder`), its own spelling first.
template <class FolderMap>
auto findUnderAnySpelling(FolderMap& folders, const VrelFilename& folder) {
    // The exact spelling is tried first, as a lookup; only a miss costs the walk over all entries.
    if (const auto found = folders.find(folder); found != folders.end())
        return found;
    return std::ranges::find_if(folders,
                                [&](const auto& entry) { return isSameFolder(entry.first, folder); });
}

constexpr const char* kDocumentElement = "ShortcutFolders";

/// The tree is walked by recursion, so a file must not decide how deep that goes.
constexpr int kDeepestNesting = VrelDataShortcutFolderManager::kDeepestFolder;

VrelFilename fileInShortcutsFolder(const VrelFilename& project) {
    return shortcutsFolderOf(project) + VrelDataShortcutFolderManager::getFileName();
}

VrelFilename fileInProjectFolder(const VrelFilename& project) {
    return project + VrelDataShortcutFolderManager::getFileName();
}

/// Empty when the project has none.
VrelFilename findTreeFile(const VrelFilename& project) {
    // The order matters: where both places hold a file, the one in the shortcuts folder wins.
    for (const VrelFilename& file : {fileInShortcutsFolder(project), fileInProjectFolder(project)}) {
        if (file.exists())
            return file;
    }
    return {};
}

VrelFilename chooseNewTreeFile(const VrelFilename& project) {
    int option = 0;
    // For example, 65536 has zero in its low 16 bits and chooses the project folder, while 65537
    // gives 1 and chooses the shortcuts folder.
    getIntegerOption(L"DSFolderXMLCreationOption", option);
    // The option is read as a 16-bit number: only its low 16 bits choose.
    return static_cast<std::int16_t>(option) != 0 ? fileInShortcutsFolder(project)
                                                  : fileInProjectFolder(project);
}

/// Files, in place of the entries that it is given, the loaded shortcuts that they stand for.
class EntryResolver {
public:
    void fileElement(VrelXmlNode element, Folder& folder) {
        if (readShortcutElement(element, m_workingFolder.text(), L"", L"", m_key, m_value))
            file(m_key, m_value, folder);
    }

    void refile(Folder& folder) {
        // The list is emptied before anything is filed, so entries without a match drop out and
        // the loop does not walk the container that `file` inserts into.
        for (const VrelShortcutPair& entry : std::exchange(folder.m_shortcuts, {})) {
            // A copy, because `file` may rewrite the source drawing path and the entry's own value
            // is shared with the store.
            m_value = *entry.getValue();
            file(*entry.getKey(), m_value, folder);
        }
    }

private:
    // Looks the value up as it stands, then once more with its source path rebuilt from the key's
    // relative path and the present working folder, which finds entries recorded under another
    // working folder. An entry that neither lookup finds is left out of the folder, and so out of
    // the next save.
    void file(const VrelDataShortcutKey& key, VrelDataShortcutValue& value, Folder& folder) {
        const ShortcutValueLookup& lookup = lookupFor(value.getType());
        VrelShortcutPair stored = lookup.find(value);
        if (!stored.isValid()) {
            VrelFilename moved(key.getRelativeSourcePath());
            moved.makeAbsolute(m_workingFolder);
            value.setSourceDrawingPath(moved.text());
            stored = lookup.find(value);
        }
        if (stored.isValid())
            folder.m_shortcuts.insert(folder.m_shortcuts.end(), stored);
    }

    // The shortcuts of a type are fetched from the store on first need and kept for the resolver's
    // lifetime. A resolver therefore serves one pass and must not outlive a change to the store.
    const ShortcutValueLookup& lookupFor(std::int32_t type) {
        if (!m_lookups.contains(type)) {
            VrelShortcutList shortcuts;
            theManager().getDataShortcuts(shortcuts, type, /*filter=*/nullptr);
            m_lookups.try_emplace(type, std::move(shortcuts));
        }
        return m_lookups.at(type);
    }

    VrelFilename m_workingFolder = theManager().getWorkingFolder();
    std::map<std::int32_t, ShortcutValueLookup> m_lookups;
    VrelDataShortcutKey m_key;
    VrelDataShortcutValue m_value;
};

/// Builds the trees while their file is read, element by element: the file of a large project would take
/// several times its size as a whole document. The roots are the "RootFolder" elements of any
/// "ShortcutFolders" element; in a folder, its "Folder" and "Shortcut" elements count, and nothing else.
class TreeFileReader {
public:
    /// Gives the root to fill for a kind, or null for a second root of one kind, which is not read.
    using RootOfKind = std::function<Folder*(std::int16_t entityType, std::int16_t alignType)>;

    explicit TreeFileReader(RootOfKind rootOfKind) : m_rootOfKind(std::move(rootOfKind)) {}

    /// False when folders nest too deep.
    bool start(VrelXmlNode element) {
        // Points into `m_open`, so it holds only until the `push_back` at the end, which may move
        // the elements.
        const Open* const parent = m_open.empty() ? nullptr : &m_open.back();
        Open opened{element.name()};
        if (!parent)
            m_documentElement = opened.name;
        if (parent && parent->name == "ShortcutFolders" && opened.name == "RootFolder") {
            opened.folder = m_rootOfKind(getXmlShortAttribute(element, "@entityType"),
                                         getXmlShortAttribute(element, "@alignType"));
        } else if (parent && parent->folder && opened.name == "Folder") {
            // A root has depth 0 and its direct sub-folders depth 1. A folder at the deepest level
            // is still read, but a sub-folder in it ends the reading.
            if (parent->depth == kDeepestNesting)
                return false;
            opened.folder = &appendFolder(*parent->folder, getXmlStringAttribute(element, "@name"));
            opened.depth = parent->depth + 1;
        } else if (parent && parent->folder && opened.name == "Shortcut") {
            m_resolver.fileElement(element, *parent->folder);
        }
        // Ignored elements are pushed too, with a null folder: `end` then pops the right one, and
        // whatever they contain is ignored in turn.
        m_open.push_back(std::move(opened));
        return true;
    }

    // Needs exactly one call for each `start` that returned true, after those of the elements
    // inside it.
    void end() { m_open.pop_back(); }

    const std::string& documentElement() const { return m_documentElement; }

private:
    struct Open {
        std::string name;
        Folder* folder = nullptr;  ///< Null where what the element holds is not read.
        int depth = 0;
    };

    RootOfKind m_rootOfKind;
    EntryResolver m_resolver;
    // The path from the document element down to the current one.
    std::vector<Open> m_open;
    std::string m_documentElement;
};

// Applies the same depth limit as the reader, so a tree that is written can be read back. On false
// the document is left half built and must not be saved.
bool writeFolder(const Folder& folder, VrelXmlNode element, int depth) {
    if (depth > kDeepestNesting)
        return false;
    // Only a root carries the types, since `adoptFolder` gives every folder those of its parent; a
    // folder below is known by its name.
    if (folder.m_parent) {
        setXmlStringAttribute(element, "name", folder.m_name);
    } else {
        setXmlShortAttribute(element, "entityType", static_cast<std::int16_t>(folder.m_entityType));
        setXmlShortAttribute(element, "alignType", static_cast<std::int16_t>(folder.m_alignType));
    }
    for (const auto& child : folder.m_children) {
        if (!writeFolder(*child, appendXmlElement(element, "Folder"), depth + 1))
            return false;
    }
    for (const VrelShortcutPair& entry : folder.m_shortcuts) {
        if (entry.isValid())
            writeShortcutElement(element, *entry.getKey(), *entry.getValue());
    }
    return true;
}

}  // namespace

VrelDataShortcutFolderManager::VrelDataShortcutFolderManager() = default;

VrelDataShortcutFolderManager::~VrelDataShortcutFolderManager() {
    clear();
    m_mergeStrategy.reset();
}

const wchar_t* VrelDataShortcutFolderManager::getFileName() { return L"ShortcutsFolders.xml"; }

// Drops unsaved edits as well, those of the current project and those set aside for others,
// without trying to save them.
void VrelDataShortcutFolderManager::clear() {
    forgetTrees();
    m_unsavedTreesOfOtherProjects.clear();
}

void VrelDataShortcutFolderManager::forgetSavedTrees() {
    if (!m_dirty)
        forgetTrees();
}

// Leaves the trees set aside for other projects alone, which `load` relies on when it calls this
// before `takeUpUnsavedEdits`.
void VrelDataShortcutFolderManager::forgetTrees() {
    m_lastRead.reset();
    m_rootFolders.clear();
    m_projectFolder = m_filePath = {};
    m_dirty = m_dirtyOnlyForMissingFile = m_fileUnreadable = false;
    m_fileKnownAt.reset();
}

// Returns true when trees for the project are in place, be they read, kept, taken up or newly
// begun. After false no trees are held, though an unreadable file keeps its path and project.
bool VrelDataShortcutFolderManager::load(const VrelFilename& projectFolder, bool createIfMissing) {
    const VrelTraceScope trace(L"VrelDataShortcutFolderManager::load");
    // The result is not needed: `m_dirty` still being set tells that something remains unsaved.
    save();
    // Trees that are dirty only because their file is missing hold no edits and may be dropped.
    const bool hasUnsavedEdits = m_dirty && !m_dirtyOnlyForMissingFile;
    // Edits in memory win over the file, so the trees stay and only their entries are matched anew
    // with the store.
    if (hasUnsavedEdits && projectFolder == m_projectFolder && projectFolder.exists()) {
        refileEntries();
        return true;
    }
    if (hasUnsavedEdits)
        setAsideUnsavedEdits();

    // Has to follow the setting aside, which moves the trees and their file state out of the
    // members cleared here.
    forgetTrees();
    if (!projectFolder.exists() ||
        !VrelOs::startsWithNoCase(projectFolder.text(), theManager().getWorkingFolder().text()))
        return false;
    // Edits set aside earlier take precedence over whatever the file now holds.
    if (takeUpUnsavedEdits(projectFolder))
        return true;
    m_filePath = findTreeFile(projectFolder);
    if (m_filePath.empty() && !createIfMissing)
        return false;
    m_projectFolder = projectFolder;

    if (m_filePath.empty()) {
        m_filePath = chooseNewTreeFile(projectFolder);
        // Lets a later `save` create the file, unless one has turned up by then.
        m_dirty = m_dirtyOnlyForMissingFile = true;
        return true;
    }
    // The status and the store's change count are taken before the reading, so a change made
    // meanwhile shows up as a difference in `isAsLoaded`.
    LastRead read{projectFolder, theManager().getWorkingFolder(), m_filePath,
                  VrelOs::fileStatus(m_filePath.text())};
    read.settled = hasSettled(read.status, nanosecondsNow());
    read.storeChanges = theManager().getStoreChangeCount();
    const std::optional<std::string> documentElement = readFile();
    if (!documentElement) {
        // Drops the roots filled before the failure. The flag stays set for `save`, which passes
        // it to `saveKeepingUnreadable`.
        m_rootFolders.clear();
        m_fileUnreadable = true;
        return false;
    }
    // A file with another document element still counts as read, but its status is not recorded as
    // known.
    if (*documentElement == kDocumentElement)
        m_fileKnownAt = read.status;
    read.trees = digestOfTrees();
    m_lastRead = std::move(read);
    return true;
}

// Any doubt has to give false, which merely costs another load. The digest comes last because it
// walks every folder and entry.
bool VrelDataShortcutFolderManager::isAsLoaded(const VrelFilename& projectFolder,
                                               std::uint64_t storeChanges) const {
    // What `load` would do with trees that hold no edits, and a file that it reads.
    return m_lastRead && m_lastRead->settled && !m_dirty && !m_fileUnreadable &&
           m_lastRead->projectFolder == projectFolder && m_projectFolder == projectFolder &&
           m_lastRead->storeChanges == storeChanges &&
           findUnderAnySpelling(m_unsavedTreesOfOtherProjects, projectFolder) ==
               m_unsavedTreesOfOtherProjects.end() &&
           projectFolder.exists() && m_lastRead->workingFolder == theManager().getWorkingFolder() &&
           VrelOs::startsWithNoCase(projectFolder.text(), m_lastRead->workingFolder.text()) &&
           findTreeFile(projectFolder) == m_lastRead->filePath && m_filePath == m_lastRead->filePath &&
           VrelOs::fileStatus(m_filePath.text()) == m_lastRead->status &&
           digestOfTrees() == m_lastRead->trees;
}

// Works on addresses, so a digest is comparable only within this run and while the store is
// unchanged; `isAsLoaded` checks the change count first. Adding or replacing an entry, renaming a
// folder or moving it changes what is fed in.
std::uint64_t VrelDataShortcutFolderManager::digestOfTrees() const {
    // The entries by the objects they share with the store, which keeps them alive while it is unchanged.
    Digest digest;
    // Takes itself as a parameter, since a lambda has no name to call itself by. The counts go in
    // before the items, so that an entry of a folder is not mistaken for one of its sub-folder.
    const auto addFolder = [&digest](const Folder& folder, const auto& self) -> void {
        digest.add(folder.m_name)
            .add(static_cast<std::uint64_t>(folder.m_entityType))
            .add(static_cast<std::uint64_t>(folder.m_alignType))
            .add(folder.m_shortcuts.size());
        for (const VrelShortcutPair& entry : folder.m_shortcuts) {
            digest.add(reinterpret_cast<std::uintptr_t>(entry.getKey().get()))
                .add(reinterpret_cast<std::uintptr_t>(entry.getValue().get()));
        }
        digest.add(folder.m_children.size());
        for (const auto& child : folder.m_children) {
            digest.add(child != nullptr);
            if (child)
                self(*child, self);
        }
    };
    for (const auto& [types, root] : m_rootFolders) {
        digest.add(static_cast<std::uint64_t>(types.first)).add(static_cast<std::uint64_t>(types.second));
        digest.add(root != nullptr);
        if (root)
            addFolder(*root, addFolder);
    }
    return digest.add(m_rootFolders.size()).value();
}

void VrelDataShortcutFolderManager::setAsideUnsavedEdits() {
    // `emplace` would keep an existing entry and discard the newer trees, so an older one goes
    // first, whatever its spelling.
    if (const auto older = findUnderAnySpelling(m_unsavedTreesOfOtherProjects, m_projectFolder);
        older != m_unsavedTreesOfOtherProjects.end())
        m_unsavedTreesOfOtherProjects.erase(older);
    m_unsavedTreesOfOtherProjects.emplace(
        m_projectFolder,
        UnsavedTrees{std::exchange(m_rootFolders, {}), m_filePath, m_fileUnreadable, m_fileKnownAt});
}

bool VrelDataShortcutFolderManager::takeUpUnsavedEdits(const VrelFilename& projectFolder) {
    const auto found = findUnderAnySpelling(m_unsavedTreesOfOtherProjects, projectFolder);
    if (found == m_unsavedTreesOfOtherProjects.end())
        return false;
    UnsavedTrees& unsaved = found->second;
    // The caller has cleared the current trees by now, so nothing is overwritten here.
    m_rootFolders = std::move(unsaved.roots);
    m_projectFolder = projectFolder;
    m_filePath = unsaved.filePath;
    m_fileUnreadable = unsaved.fileUnreadable;
    m_fileKnownAt = unsaved.fileKnownAt;
    m_dirty = true;
    // `unsaved` refers into this entry, so it may go only after the last use.
    m_unsavedTreesOfOtherProjects.erase(found);
    // Comes before the save, so that the file gets entries matched with the store as it is now.
    // Should the save fail, `m_dirty` stays set and the edits remain in memory.
    refileEntries();
    save();
    return true;
}

void VrelDataShortcutFolderManager::refileEntries() {
    // One resolver for all the trees, so the shortcuts of each type are fetched only once.
    EntryResolver resolver;
    for (const auto& [types, root] : m_rootFolders)
        forEachFolder(*root, [&](Folder& folder) { resolver.refile(folder); });
}

// Gives the name of the document element, or nothing when the file cannot be accessed or read to
// its end; the roots may then be partly filled.
std::optional<std::string> VrelDataShortcutFolderManager::readFile() {
    if (!m_filePath.isAccessible())
        return std::nullopt;
    TreeFileReader reader([this](std::int16_t entityType, std::int16_t alignType) {
        return m_rootFolders.contains({entityType, alignType}) ? nullptr
                                                               : getRootFolder(entityType, alignType);
    });
    const bool read = VrelXmlDocument::readElements(
        m_filePath, [&reader](VrelXmlNode element) { return reader.start(element); },
        [&reader] { reader.end(); });
    return read ? std::optional(reader.documentElement()) : std::nullopt;
}

// False means either that there was nothing to write or that writing failed; `m_dirty` tells the
// two apart only in part, as it also stays set when a missing file has turned up.
bool VrelDataShortcutFolderManager::save() {
    if (!m_dirty || m_filePath.empty())
        return false;
    // There are no edits to write in this case, so a file that has appeared since the load is not
    // overwritten.
    if (m_dirtyOnlyForMissingFile && !findTreeFile(m_projectFolder).empty())
        return false;

    VrelXmlDocument document;
    const VrelXmlNode top = beginSharedDocument(document, kDocumentElement);
    for (const auto& [types, root] : m_rootFolders) {
        if (!writeFolder(*root, appendXmlElement(top, "RootFolder"), /*depth=*/0))
            return false;
    }
    // On failure the flags stay as they are, so the next `save` tries again and `load` knows that
    // there are edits to set aside.
    if (!saveKeepingUnreadable(document, m_filePath, m_fileUnreadable, m_fileKnownAt)) {
        logMessage(fmt::sprintf(L"The shortcut folders could not be saved: %s", m_filePath.text()),
                   kLogError);
        return false;
    }
    m_dirty = m_dirtyOnlyForMissingFile = m_fileUnreadable = false;
    return true;
}
