#include <array>
#include <future>
#include <mutex>
#include <numeric>
#include <thread>
#include <unordered_map>
#include <unordered_set>

#include <fmt/printf.h>
#include <fmt/xchar.h>

#include "manager/access.h"
#include "platform/base/cloud_drive.h"
#include "platform/base/shortcut_element.h"
#include "platform/os/files.h"
#include "platform/os/memory.h"
#include "platform/os/scope_exit.h"
#include "platform/os/text.h"
#include "platform/utility/file_operations.h"
#include "shortcuts/digest.h"
#include "shortcuts/load_record.h"
#include "shortcuts/pair_container.h"
#include "shortcuts/pairs.h"
#include "shortcuts/project_file.h"
#include "shortcuts/throttle.h"

namespace VrelDataSharing {
namespace {

struct VrelSourceDrawingInfo;

/// A type folder, listed.
struct ListedFolder {
    ListedFolder(std::int32_t folderType, VrelFilename folderPath)
        : type(folderType),
          path(std::move(folderPath)),
          place(Digest().add(path.text()).add(static_cast<std::uint64_t>(type)).value()) {}

    std::int32_t type;
    VrelFilename path;
    std::uint64_t place;  ///< Of its path and type, with which the place of each file in it begins.
    std::optional<VrelOs::FilesInFolder> files;  ///< Nothing where it could not be listed.
};

struct VrelShortcutReadResult {
    const ListedFolder* folder = nullptr;
    std::size_t file = 0;  ///< Among the folder's files.
    bool ok = false;
    VrelShortcutPair pair;
    const VrelSourceDrawingInfo* drawing = nullptr;  ///< Its entry among the source drawings, once known.
    /// Of the file as it was opened, and whether it had settled, both taken before it was read so that a
    /// later write shows in them.
    std::uint64_t signature = 0;
    std::uint64_t place = 0;
    bool settled = false;
    /// Whether the file was read to its end, whatever it held. A read that failed (no file handles, no
    /// memory, an I/O error) may well succeed later, with the file as it stands.
    bool read = false;
    /// What the last load read from the file, where it is to be taken so, unread; once taken, what this
    /// load notes of it.
    VrelLoadRecord::File* earlier = nullptr;
    VrelLoadRecord::File* noted = nullptr;
};

/// Of a listed file: its folder's path and type, and its name.
std::uint64_t placeOf(const VrelShortcutReadResult& result) {
    return Digest().add(result.folder->place).add(result.folder->files->spelling(result.file)).value();
}

/// Of a listed file: its place (its path and the folder's type) and the file's status (size, file number and
/// change time in nanoseconds, which every write and every rename over it moves on).
std::uint64_t signatureOf(std::uint64_t place, const VrelOs::FileStatus& status) {
    return Digest()
        .add(place)
        .add(static_cast<std::uint64_t>(status.kind))
        .add(status.size)
        .add(status.fileNumber)
        .add(static_cast<std::uint64_t>(status.changeTime))
        .value();
}

/// Every field of one pair. A field added to the key or the value belongs here too, or a refresh may keep a
/// store that a load would have read otherwise.
std::uint64_t digestOfPair(const VrelShortcutPair& pair) {
    Digest digest;
    digest.add(pair.isValid());
    if (!pair.isValid())
        return digest.value();
    const VrelDataShortcutKey& key = *pair.getKey();
    digest.add(key.getHandle())
        .add(key.getClassName())
        .add(key.getSourceDrawingPath())
        .add(key.getShortcutId())
        .add(key.getRelativeSourcePath())
        .add(key.getRecordedPath())
        .add(key.isCurrent());
    const VrelDataShortcutValue& value = *pair.getValue();
    const VrelDataShortcutValue::Options& options = value.options();
    digest.add(value.getName())
        .add(static_cast<std::uint64_t>(value.getType()))
        .add(value.isCurrent())
        .add(value.isAvailable())
        .add(options.matchByHandle)
        .add(options.matchByName)
        .add(options.matchSourcePath)
        .add(options.matchClassName)
        .add(options.shared)
        .add(options.ownReferenceName)
        .add(options.storeDependencyCheck)
        .add(value.getHandle())
        .add(value.getParentHandle())
        .add(value.getSecondParentHandle())
        .add(value.getDescription())
        .add(value.getClassName())
        .add(value.getSourceDrawingPath())
        .add(value.getShortcutFilePath())
        .add(value.getProjectDescription())
        .add(value.getParentShortcutId())
        .add(value.getParentDrawingPath())
        .add(value.getDependences().size());
    for (const VrelShortcutDependence& dependence : value.getDependences())
        digest.add(dependence.name).add(dependence.handle);
    return digest.value();
}

/// Notes, of each file that gave a shortcut, a digest of every field of that shortcut as the load left it.
void noteContents(std::vector<VrelLoadRecord::File>& files, const Throttle& throttle) {
    throttle.forEach(files.size(), [&files](std::size_t i) {
        if (files[i].ok)
            files[i].content = digestOfPair(files[i].pair);
    });
}

/// Takes the signature of a listed file of the given place, and whether it had settled by `since`.
void signListedFile(VrelShortcutReadResult& result, std::uint64_t place, const VrelOs::FileStatus& status,
                    std::int64_t since) {
    result.place = place;
    result.signature = signatureOf(place, status);
    result.settled = hasSettled(status, since);
}

struct VrelSourceDrawingInfo {
    std::wstring fullPath;
    bool exists = false;
    /// Resolved, the full path and the lookup path once for all the drawing's shortcuts.
    VrelSharedText sharedFullPath;
    VrelSharedText sharedLookupPath;
};

/// By lookup path.
using SourceDrawings = std::map<std::wstring, VrelSourceDrawingInfo, VrelOs::LessNoCase>;
/// By identity text, without case.
using Alignments =
    std::unordered_map<std::wstring_view, VrelShortcutPair, VrelOs::HashNoCase, VrelOs::EqualNoCase>;

/// The files of a project's type folders, by name, in the order of the type codes so that alignments come
/// before what is built on them. Every folder is listed, once, in parallel: no folder's own status tells
/// whether its names have changed, as a share's cached or whole-second times may stand still meanwhile.
struct ShortcutFolderListing {
    ShortcutFolderListing(const VrelFilename& shortcutsFolder, const Throttle& throttle) {
        for (const auto& [type, name] : activeUtils()->getTypeFolderNames()) {
            if (type != kTypeSurfaceGrid)  // They share the TIN surfaces' folder.
                folders.emplace_back(type, shortcutsFolder + name);
        }
        results.resize(folders.size());
        throttle.forEach(folders.size(), [&](std::size_t i) {
            folders[i].files = VrelOs::FilesInFolder::list(folders[i].path.text(), L".xml");
            const std::size_t count = folders[i].files ? folders[i].files->size() : 0;
            results[i].reserve(count);  // Here, on the tasks, rather than all on one thread.
            for (std::size_t file = 0; file < count; ++file)
                results[i].push_back({&folders[i], file});
        });
    }

    /// Every listed file, to be read, in the order of listing; the paths are put together on the tasks that
    /// read them.
    std::vector<VrelShortcutReadResult> allResults() {
        std::vector<VrelShortcutReadResult> all;
        all.reserve(
            std::accumulate(results.begin(), results.end(), std::size_t{0},
                            [](std::size_t count, const auto& ofFolder) { return count + ofFolder.size(); }));
        for (std::vector<VrelShortcutReadResult>& ofFolder : results) {
            std::ranges::move(ofFolder, std::back_inserter(all));
            std::vector<VrelShortcutReadResult>().swap(ofFolder);  // Not to hold both at once.
        }
        return all;
    }

    std::vector<ListedFolder> folders;
    std::vector<std::vector<VrelShortcutReadResult>> results;  ///< Of each folder.
};

/// A copy dropped into the folder of another type must not hide the shortcut where it belongs.
bool belongsInFolderOf(std::int32_t type, std::int32_t folderType) {
    return type == folderType || (type == kTypeSurfaceGrid && folderType == kTypeSurfaceTin);
}

/// One copy of each drawing path as the files spell it, for the tasks that read them: read apart, the
/// paths would take the most memory of a large load until the drawings are resolved.
class SharedSpellings {
public:
    VrelSharedText share(const VrelSharedText& text) {
        if (text.text().empty())
            return text;
        Part& part = m_parts[std::hash<std::wstring>()(text.text()) % m_parts.size()];
        const std::lock_guard lock(part.mutex);
        return *part.texts.insert(text).first;
    }

    /// Where memory runs out, the pair keeps texts of its own, which are as good.
    void shareDrawingPaths(VrelShortcutPair& pair) {
        try {
            VrelDataShortcutKey& key = *pair.getKey();
            key.setSourceDrawingPath(share(key.sharedSourceDrawingPath()));
            key.setRelativeSourcePath(share(key.sharedRelativeSourcePath()));
            pair.getValue()->setSourceDrawingPath(key.sharedSourceDrawingPath());
        } catch (const std::bad_alloc&) {
        }
    }

private:
    struct Hash {
        std::size_t operator()(const VrelSharedText& text) const {
            return std::hash<std::wstring>()(text.text());
        }
    };
    struct Equal {
        bool operator()(const VrelSharedText& a, const VrelSharedText& b) const {
            return a.text() == b.text();
        }
    };
    /// Parts of their own, so that the tasks seldom wait for one another.
    static constexpr std::size_t kParts = 32;
    struct Part {
        std::mutex mutex;
        std::unordered_set<VrelSharedText, Hash, Equal> texts;
    };
    std::array<Part, kParts> m_parts;
};

void readShortcutFileTask(const VrelDataObjectFiler& store, bool onCloud, std::int64_t listed,
                          SharedSpellings& spellings, VrelShortcutReadResult& result) {
    const std::uint64_t place = placeOf(result);
    const VrelFilename file = result.folder->path + result.folder->files->name(result.file);
    // Taken as the file is opened, before it is read, so that a later write shows in the signature. A file
    // that cannot be read is signed as it stands.
    VrelOs::FileStatus status;
    try {
        result.ok = store.readShortcutFile(file, result.pair, &status) && result.pair.getHandle() != 0 &&
                    !result.pair.getSourceDrawingPath().empty() &&
                    belongsInFolderOf(result.pair.getType(), result.folder->type);
        if (onCloud)
            VrelWqAPIWrapper().FileClosedWithinRunningProcess(file.text());
        if (result.ok)
            spellings.shareDrawingPaths(result.pair);
        result.read = status.exists();
    } catch (const std::exception& error) {
        logMessage(fmt::sprintf(L"Exception occurred when loading the data shortcut object from file: %s. %s",
                                file.text(), VrelOs::fromUtf8(error.what())),
                   kLogError);
    }
    signListedFile(result, place, status.exists() ? status : VrelOs::fileStatus(file.text()), listed);
}

const std::wstring& lookupPathOf(const VrelShortcutPair& pair) {
    const std::wstring& relative = pair.getKey()->getRelativeSourcePath();
    return relative.empty() ? pair.getSourceDrawingPath() : relative;
}

/// The relative path has the first word, so that a working folder can be moved as a whole.
void resolveSourceDrawingTask(const VrelFilename& base, SourceDrawings::value_type& entry) {
    auto& [lookupPath, drawing] = entry;
    VrelFilename candidate(lookupPath);
    if (candidate.makeAbsolute(base) && VrelWin32Utils::fileExists(candidate)) {
        drawing = {candidate.text(), true};
    } else if (!VrelOs::equalsNoCase(candidate.text(), drawing.fullPath)) {
        drawing.exists = VrelWin32Utils::fileExists(VrelFilename(drawing.fullPath));
    }
    drawing.fullPath = translateDrawingPath(translatePathForWorkingFolder(base.text(), drawing.fullPath));
    drawing.sharedFullPath = VrelSharedText(drawing.fullPath);
    drawing.sharedLookupPath = VrelSharedText(lookupPath);
}

/// The drawings that this call has resolved already, by the lookup path as spelled.
using ResolvedDrawings = std::unordered_map<std::wstring_view, const VrelLoadRecord::Drawing*>;

ResolvedDrawings indexed(const std::vector<VrelLoadRecord::Drawing>& drawings) {
    ResolvedDrawings index;
    index.reserve(drawings.size());
    for (const VrelLoadRecord::Drawing& drawing : drawings)
        index.emplace(drawing.lookupPath.text(), &drawing);
    return index;
}

/// Gives the entry what this call found of its drawing already, where the spelling and the stated path are
/// the same: the drawing's file is then looked at once.
bool takeResolvedAlready(const ResolvedDrawings& resolved, SourceDrawings::value_type& entry) {
    auto& [lookupPath, drawing] = entry;
    const auto found = resolved.find(lookupPath);
    if (found == resolved.end() || found->second->stated() != drawing.fullPath)
        return false;
    drawing.fullPath = found->second->resolvedPath.text();
    drawing.exists = found->second->exists;
    drawing.sharedFullPath = found->second->resolvedPath;
    drawing.sharedLookupPath = found->second->lookupPath;
    return true;
}

/// Resolves each entry, which holds its stated path, unless this call has already resolved it, and notes in
/// the record what it made of each.
void resolveEntries(const std::vector<SourceDrawings::value_type*>& entries, const VrelFilename& base,
                    const Throttle& throttle, std::vector<VrelLoadRecord::Drawing>& record,
                    const ResolvedDrawings& resolvedAlready = {}) {
    std::vector<std::wstring> stated;
    stated.reserve(entries.size());
    for (const SourceDrawings::value_type* const entry : entries)
        stated.push_back(entry->second.fullPath);
    throttle.forEach(entries.size(), [&](std::size_t i) {
        if (!takeResolvedAlready(resolvedAlready, *entries[i]))
            resolveSourceDrawingTask(base, *entries[i]);
    });
    record.clear();
    record.reserve(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const VrelSourceDrawingInfo& drawing = entries[i]->second;
        VrelLoadRecord::Drawing& noted = record.emplace_back();
        noted.lookupPath = drawing.sharedLookupPath;
        noted.resolvedPath = drawing.sharedFullPath;
        noted.statedIsResolved = stated[i] == drawing.fullPath;
        if (!noted.statedIsResolved)
            noted.statedPath = std::move(stated[i]);
        noted.exists = drawing.exists;
    }
}

/// Gives each result its drawing's entry. The shortcuts of a drawing mostly spell its lookup path alike, so
/// that each spelling is looked up without case only once.
SourceDrawings resolveSourceDrawings(std::vector<VrelShortcutReadResult>& results, const VrelFilename& base,
                                     const Throttle& throttle, std::vector<VrelLoadRecord::Drawing>& record,
                                     const ResolvedDrawings& resolvedAlready) {
    SourceDrawings drawings;
    std::vector<SourceDrawings::value_type*> entries;
    std::unordered_map<std::wstring_view, const VrelSourceDrawingInfo*> bySpelling;
    for (VrelShortcutReadResult& result : results) {
        const std::wstring& lookupPath = lookupPathOf(result.pair);
        const VrelSourceDrawingInfo*& drawing = bySpelling[lookupPath];
        if (!drawing) {
            const auto [entry, isNew] = drawings.try_emplace(lookupPath);
            if (isNew) {
                entry->second.fullPath = result.pair.getSourceDrawingPath();
                entries.push_back(&*entry);
            }
            drawing = &entry->second;
        }
        result.drawing = drawing;
    }
    resolveEntries(entries, base, throttle, record, resolvedAlready);
    return drawings;
}

/// The drawings of a load's record, resolved again.
struct RecordedDrawings {
    std::vector<VrelLoadRecord::Drawing> resolved;  ///< As a load notes them.
    bool asRecorded = false;                        ///< Each resolves as it did.
};

RecordedDrawings resolveAsRecorded(const std::vector<VrelLoadRecord::Drawing>& record,
                                   const VrelFilename& base, const Throttle& throttle) {
    RecordedDrawings again;
    SourceDrawings drawings;
    std::vector<SourceDrawings::value_type*> entries;
    for (const VrelLoadRecord::Drawing& drawing : record) {
        const auto [entry, isNew] = drawings.try_emplace(drawing.lookupPath.text());
        if (!isNew)
            return again;
        entry->second.fullPath = drawing.stated();
        entries.push_back(&*entry);
    }
    resolveEntries(entries, base, throttle, again.resolved);
    again.asRecorded = std::ranges::equal(record, again.resolved, [](const auto& before, const auto& now) {
        return before.resolvedPath.text() == now.resolvedPath.text() && before.exists == now.exists;
    });
    return again;
}

/// Answers whether it linked the value, replacing its parent's drawing path and handle.
bool linkToParentAlignment(VrelDataShortcutValue& value, const Alignments& alignments) {
    if (value.getParentShortcutId().empty() || value.getParentDrawingPath().empty())
        return false;
    const auto parent = alignments.find(value.getParentShortcutId());
    if (parent == alignments.end())
        return false;
    value.setParentDrawingPath(parent->second.getKey()->sharedSourceDrawingPath());
    value.setParentHandle(parent->second.getHandle());
    return true;
}

/// Gives the pair the drawing's resolved path, held once for all its shortcuts, and its lookup path where
/// the pair's relative path is that text exactly (not only without case).
void shareDrawingPaths(const VrelShortcutPair& pair, const VrelSourceDrawingInfo& drawing) {
    pair.getKey()->setSourceDrawingPath(drawing.sharedFullPath);
    pair.getValue()->setSourceDrawingPath(drawing.sharedFullPath);
    if (pair.getKey()->getRelativeSourcePath() == drawing.sharedLookupPath.text())
        pair.getKey()->setRelativeSourcePath(drawing.sharedLookupPath);
}

/// Moves the pairs out of the results, noting in the record each pair and what the merge replaced in it.
VrelShortcutList merge(std::vector<VrelShortcutReadResult>& results) {
    VrelShortcutList pairs;
    pairs.reserve(results.size());
    Alignments alignments;
    for (VrelShortcutReadResult& result : results) {
        const std::int32_t type = result.folder->type;
        VrelShortcutPair& pair = result.pair;
        const VrelSourceDrawingInfo& drawing = *result.drawing;
        VrelDataShortcutValue& value = *pair.getValue();
        const VrelLoadRecord::File::Unmerged stated{pair.sharedSourceDrawingPath(), /*linked=*/false,
                                                    value.sharedParentDrawingPath(), value.getParentHandle()};
        setPairCurrent(pair, drawing.exists && value.isAvailable());
        shareDrawingPaths(pair, drawing);
        if (type == kTypeAlignment && pair.getClassName().starts_with(kVrelDbAlignment))
            alignments.try_emplace(pair.getKey()->getShortcutId(), pair);
        const bool linked = hasParentAlignment(type) && linkToParentAlignment(value, alignments);
        const bool restated = stated.statedPath.text() != drawing.fullPath;
        if (restated || linked) {
            result.noted->unmerged = std::make_unique<VrelLoadRecord::File::Unmerged>(stated);
            result.noted->unmerged->linked = linked;
            if (!restated)
                result.noted->unmerged->statedPath = {};
        }
        result.noted->pair = pair;
        pairs.push_back(std::move(pair));
    }
    return pairs;
}

/// The files that the last load noted as it could trust them, found by place. A refresh mostly lists the
/// files where that load listed them, so each is looked for there first; the index of them all is built only
/// where one is not.
class ReusableFiles {
public:
    explicit ReusableFiles(std::vector<VrelLoadRecord::File>& files) : m_files(files) {}

    /// Safe to call from several tasks at once.
    VrelLoadRecord::File* find(std::size_t listedAt, std::uint64_t place) const {
        if (listedAt < m_files.size() && m_files[listedAt].place == place)
            return m_files[listedAt].reusable ? &m_files[listedAt] : nullptr;
        const std::unordered_map<std::uint64_t, VrelLoadRecord::File*>& byPlace = indexed();
        const auto found = byPlace.find(place);
        return found == byPlace.end() ? nullptr : found->second;
    }

private:
    const std::unordered_map<std::uint64_t, VrelLoadRecord::File*>& indexed() const {
        std::call_once(m_indexing, [this] {
            for (VrelLoadRecord::File& file : m_files) {
                if (file.reusable)
                    m_byPlace.emplace(file.place, &file);
            }
        });
        return m_byPlace;
    }

    std::vector<VrelLoadRecord::File>& m_files;
    mutable std::once_flag m_indexing;
    mutable std::unordered_map<std::uint64_t, VrelLoadRecord::File*> m_byPlace;
};

/// Takes every listed file whose signature is the one the last load noted, where that load could trust it,
/// as the last load read it, unless its shortcut has been changed in memory since: one status call each. A
/// file that the last load did not note so is left to be read, unseen.
void takeUnchangedFiles(ShortcutFolderListing& listing, VrelLoadRecord& last, const Throttle& throttle,
                        std::int64_t listed) {
    std::vector<std::size_t> starts;  // Of each folder's files, in the order of listing.
    std::size_t count = 0;
    for (std::size_t folder = 0; folder < listing.folders.size(); ++folder) {
        starts.push_back(count);
        count += listing.results[folder].size();
    }
    const ReusableFiles reusable(last.files);
    throttle.forEach(count, [&](std::size_t i) {
        const auto folder =
            static_cast<std::size_t>(std::ranges::upper_bound(starts, i) - starts.begin()) - 1;
        VrelShortcutReadResult& result = listing.results[folder][i - starts[folder]];
        const std::uint64_t place = placeOf(result);
        VrelLoadRecord::File* const earlier = reusable.find(i, place);
        if (!earlier)
            return;
        VrelLoadRecord::File& noted = *earlier;
        signListedFile(result, place, result.folder->files->status(result.file), listed);
        if (result.signature != noted.signature || (noted.ok && digestOfPair(noted.pair) != noted.content))
            return;
        // It had settled then and is the same now, so it has settled still.
        result.settled = true;
        result.read = true;
        result.ok = noted.ok;
        result.earlier = &noted;
    });
}

/// Lets go of what the last load noted of the files that are not taken, so that the store, when it lets go of
/// what it holds, frees their shortcuts before any file is read.
void releaseUntakenFiles(const std::vector<VrelShortcutReadResult>& results, VrelLoadRecord& last) {
    std::vector<bool> taken(last.files.size(), false);
    for (const VrelShortcutReadResult& result : results) {
        if (result.earlier)
            taken[static_cast<std::size_t>(result.earlier - last.files.data())] = true;
    }
    for (std::size_t i = 0; i < last.files.size(); ++i) {
        if (!taken[i]) {
            last.files[i].pair = {};
            last.files[i].unmerged.reset();
        }
    }
}

/// Whether every listed file is taken as the last load read it, in the order that load listed them.
bool takesEveryFileAsNoted(const std::vector<std::vector<VrelShortcutReadResult>>& byFolder,
                           const VrelLoadRecord& last) {
    auto noted = last.files.begin();
    for (const std::vector<VrelShortcutReadResult>& results : byFolder) {
        for (const VrelShortcutReadResult& result : results) {
            if (noted == last.files.end() || result.earlier != &*noted++)
                return false;
        }
    }
    return noted == last.files.end();
}

/// Puts back what the last load's merge replaced in the shortcut of a file taken as it read it, so that this
/// load's merge starts from what the file states.
void takeAsNoted(VrelShortcutReadResult& result, SharedSpellings& spellings) {
    const VrelLoadRecord::File& noted = *std::exchange(result.earlier, nullptr);
    if (!result.ok)
        return;
    result.pair = noted.pair;
    if (const VrelLoadRecord::File::Unmerged* const unmerged = noted.unmerged.get()) {
        VrelDataShortcutValue& value = *result.pair.getValue();
        if (!unmerged->statedPath.text().empty()) {
            result.pair.getKey()->setSourceDrawingPath(unmerged->statedPath);
            value.setSourceDrawingPath(unmerged->statedPath);
        }
        if (unmerged->linked) {
            value.setParentDrawingPath(unmerged->parentDrawingPath);
            value.setParentHandle(unmerged->parentHandle);
        }
    }
    spellings.shareDrawingPaths(result.pair);
}

/// Notes every listed file in the record, in the order of listing, and points each result to its note.
void noteFiles(std::vector<VrelShortcutReadResult>& results, std::vector<VrelLoadRecord::File>& files) {
    files.resize(results.size());
    for (std::size_t i = 0; i < results.size(); ++i) {
        const VrelShortcutReadResult& result = results[i];
        files[i].signature = result.signature;
        files[i].place = result.place;
        files[i].reusable = result.read && result.settled;
        files[i].ok = result.ok;
        results[i].noted = &files[i];
    }
}

/// The background load that runs on this thread, seen from the store's calls in its `onLoadFinished`. Those
/// must not wait for the load they are part of, nor free what it still uses.
struct OwnLoad {
    VrelDataObjectFiler* store = nullptr;  ///< Null once the store is destroyed.
    bool again = false;                    ///< `loadAsync` was called.
    /// Replaced while their `onLoadFinished` runs; freed once it has returned.
    std::vector<std::unique_ptr<VrelDataObjectFilerContextual>> retiredContextuals;
};

/// Points to a local of the load's thread procedure. A variable of this thread with a destructor would keep
/// the module loaded as long as the thread lives.
thread_local OwnLoad* tOwnLoad = nullptr;

bool isOwnLoad(const VrelDataObjectFiler* store) { return tOwnLoad && tOwnLoad->store == store; }

/// Logs what the action throws, and answers whether it returned.
bool runLogged(const std::function<void()>& action, const std::wstring& failure) {
    try {
        action();
        return true;
    } catch (const std::exception& error) {
        logMessage(failure + L' ' + VrelOs::fromUtf8(error.what()), kLogError);
    } catch (...) {
        logMessage(failure, kLogError);
    }
    return false;
}

}  // namespace

std::optional<VrelShortcutList> VrelDataObjectFiler::readShortcutFolder(
    VrelLoadRecord& record, std::unique_ptr<VrelLoadRecord>& last,
    const std::function<void()>& beforeReading) const {
    const VrelFilename folder = shortcutsFolderOf(m_projectPath);
    if (!folder.exists()) {
        last.reset();
        beforeReading();
        return VrelShortcutList();
    }
    const VrelTraceScope trace(L"readShortcutFolder");
    const bool onCloud = VrelDataSharingUtils::isCloudDriveItem(folder);
    // A load tells the cloud-drive tool of every file it reads, so there it reads them all.
    if (onCloud || (last && last->projectFolder != m_projectPath.text()))
        last.reset();
    // With nothing to take from a last load, the store lets go of what it holds before anything is listed.
    if (!last)
        beforeReading();
    const Throttle throttle;
    const VrelFilename base = VrelDataSharingUtils::getParentFolder(m_projectPath);

    const std::int64_t listed = nanosecondsNow();
    // Where the store may be kept, its drawings are resolved again while the files are listed and looked at,
    // which leaves threads to spare. Where the files turn out changed, the drawings that are stated as before
    // are then taken as resolved, so that each drawing's file is looked at once.
    std::future<RecordedDrawings> resolvingRecorded;
    if (last && last->storeChanges == m_shortcuts->changeCount()) {
        resolvingRecorded = std::async(std::launch::async, [&last, &base, &throttle] {
            return resolveAsRecorded(last->drawings, base, throttle);
        });
    }
    ShortcutFolderListing listing(folder, throttle);  // The results point into it.
    if (last)
        takeUnchangedFiles(listing, *last, throttle, listed);
    RecordedDrawings recorded;
    if (resolvingRecorded.valid())
        recorded = resolvingRecorded.get();
    if (last && recorded.asRecorded && takesEveryFileAsNoted(listing.results, *last))
        return std::nullopt;
    std::vector<VrelShortcutReadResult> results = listing.allResults();
    if (last) {
        releaseUntakenFiles(results, *last);
        beforeReading();
    }
    SharedSpellings spellings;
    throttle.forEach(results.size(), [&](std::size_t i) {
        if (results[i].earlier)
            takeAsNoted(results[i], spellings);
        else
            readShortcutFileTask(*this, onCloud, listed, spellings, results[i]);
    });
    last.reset();
    noteFiles(results, record.files);
    std::erase_if(results, [](const VrelShortcutReadResult& result) { return !result.ok; });
    const SourceDrawings drawings =  // The results point into it.
        resolveSourceDrawings(results, base, throttle, record.drawings, indexed(recorded.resolved));
    VrelShortcutList pairs = merge(results);
    noteContents(record.files, throttle);
    return pairs;
}

void VrelDataObjectFiler::load() { loadOrKeep(/*beforeReading=*/nullptr); }

void VrelDataObjectFiler::loadOrKeep(const std::function<void()>* beforeReading) {
    m_loading = true;
    const VrelOs::ScopeExit endLoading([this] { m_loading = false; });
    m_writable = activeUtils()->createShortcutFolders(m_projectPath) ||
                 VrelDataSharingUtils::isOnCloudDrive(m_projectPath.text());
    // A refresh takes from the last load the shortcuts of the files that are as it read them; a load reads
    // every file, and lets go of the last load's shortcuts before it does.
    std::unique_ptr<VrelLoadRecord> last = std::move(m_lastLoad);
    if (!beforeReading)
        last.reset();
    const auto emptyStore = [&] {
        if (beforeReading && *beforeReading)
            (*beforeReading)();
        m_shortcuts->removeAll();
        VrelOs::keepLargeBlocksMapped();
        VrelOs::returnFreeMemory();
    };
    auto record = std::make_unique<VrelLoadRecord>();
    record->projectFolder = m_projectPath.text();
    std::optional<VrelShortcutList> pairs = readShortcutFolder(*record, last, emptyStore);
    if (!pairs) {
        m_lastLoad = std::move(last);
        m_loaded = true;
        return;
    }
    m_shortcuts->addAll(*pairs);
    pairs.reset();
    record->storeChanges = m_shortcuts->changeCount();
    m_lastLoad = std::move(record);
    VrelOs::returnFreeMemory();
    m_loaded = true;
}

bool VrelDataObjectFiler::open(const VrelFilename& projectFolder, const std::wstring& description) {
    if (m_loading || m_readingInBackground || !projectFolder.exists())
        return false;
    m_projectPath = projectFolder;
    m_description = description;
    load();
    return m_writable;
}

bool VrelDataObjectFiler::refresh(const VrelFilename& projectFolder, const std::wstring& description,
                                  const std::function<void()>& beforeReading) {
    if (m_loading || m_readingInBackground || !projectFolder.exists())
        return false;
    m_projectPath = projectFolder;
    m_description = description;
    loadOrKeep(&beforeReading);
    return m_writable;
}

void VrelDataObjectFiler::setLoaded(bool loaded) {
    m_loaded = loaded;
    m_loading = false;
}

std::shared_future<unsigned> VrelDataObjectFiler::loadAsync() {
    if (isOwnLoad(this)) {
        tOwnLoad->again = true;
        m_loading = true;
        return m_backgroundLoad;
    }
    waitForBackgroundLoad();
    // The manager and this table are made on first use and have no lock, so that must not happen on the new
    // thread.
    activeUtils()->getTypeFolderNames();
    m_loading = true;
    m_readingInBackground = true;
    try {
        startBackgroundThread();
    } catch (...) {
        m_backgroundLoad = {};
        m_loading = false;
        m_readingInBackground = false;
        throw;
    }
    return m_backgroundLoad;
}

void VrelDataObjectFiler::startBackgroundThread() {
    std::promise<unsigned> finished;
    m_backgroundLoad = finished.get_future().share();
    // The thread may come to detach itself, when its callback destroys the store: not before it is stored.
    std::promise<void> stored;
    m_backgroundThread =
        std::thread([this, stored = stored.get_future(), finished = std::move(finished)]() mutable {
            stored.wait();
            finished.set_value(loadThreadProc(this));
        });
    stored.set_value();
}

unsigned VrelDataObjectFiler::loadThreadProc(void* store) {
    auto* const filer = static_cast<VrelDataObjectFiler*>(store);
    if (!filer)
        return 0;
    const std::wstring project = filer->m_projectPath.text();
    OwnLoad own{filer};
    tOwnLoad = &own;
    const VrelOs::ScopeExit leave([&own] {
        own.retiredContextuals.clear();
        if (own.store)
            own.store->m_readingInBackground = false;
        tOwnLoad = nullptr;
    });
    do {
        own.again = false;
        if (!runLogged([filer] { filer->load(); },
                       L"The data shortcuts of " + project + L" could not be loaded."))
            break;
        runLogged(
            [filer] { filer->m_contextual->onLoadFinished(); },
            L"The data shortcuts of " + project + L" were loaded, but the callback that followed failed.");
    } while (own.again && own.store);
    return 0;
}

void VrelDataObjectFiler::waitForBackgroundLoad() {
    if (!isOwnLoad(this) && m_backgroundThread.joinable())
        m_backgroundThread.join();
}

void VrelDataObjectFiler::keepContextualForOwnLoad() {
    if (isOwnLoad(this) && m_contextual)
        tOwnLoad->retiredContextuals.push_back(std::move(m_contextual));
}

void VrelDataObjectFiler::leaveOwnLoad() {
    if (!isOwnLoad(this))
        return;
    keepContextualForOwnLoad();
    m_backgroundThread.detach();
    tOwnLoad->store = nullptr;
}

}  // namespace VrelDataSharing
