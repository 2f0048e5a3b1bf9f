#include <algorithm>
#include <map>
#include <set>
#include <system_error>

#include "datashortcut/errors.h"
#include "datashortcut/filer.h"
#include "platform/os/files.h"
#include "platform/os/text.h"
#include "shortcuts/load_record.h"
#include "shortcuts/pair_container.h"
#include "shortcuts/pairs.h"
#include "shortcuts/throttle.h"

namespace VrelDataSharing {
namespace {

template <class Tag, class Key>
VrelShortcutList findEqual(const VrelShortcutPairContainer& shortcuts, const Key& key,
                           const VrelShortcutFolderFilter* filter = nullptr) {
    const auto [first, last] = shortcuts.get<Tag>().equal_range(key);
    VrelShortcutList found(first, last);
    if (!filter || !filter->folder)
        return found;

    if (!std::is_sorted(found.begin(), found.end()))
        std::sort(found.begin(), found.end());
    VrelShortcutList scratch(found.size());
    return std::move(VrelDataObjectFiler::filterByFolder(found, *filter->folder, filter->include,
                                                         filter->recursive, scratch));
}

/// Picks pairs out of a sorted list, each at most once.
class FolderCollector {
public:
    FolderCollector(const VrelShortcutList& list, VrelShortcutList& output, std::size_t& position)
        : m_list(list), m_taken(list.size()), m_output(output), m_position(position) {
        for (std::size_t i = 0; i < position; ++i)
            take(output.at(i));
    }

    void collect(const VrelDataShortcutFolder& folder, bool recursive) {
        for (const VrelShortcutPair& entry : folder.m_shortcuts) {
            if (const VrelShortcutPair* const pair = take(entry))
                write(*pair);
        }
        for (const auto& child : folder.m_children) {
            if (recursive && child)
                collect(*child, recursive);
        }
    }

private:
    const VrelShortcutPair* take(const VrelShortcutPair& wanted) {
        const auto found = std::lower_bound(m_list.begin(), m_list.end(), wanted);
        const auto index = static_cast<std::size_t>(found - m_list.begin());
        if (found == m_list.end() || *found != wanted || m_taken[index])
            return nullptr;
        m_taken[index] = true;
        return &*found;
    }

    void write(const VrelShortcutPair& pair) {
        if (m_position == m_output.size())
            m_output.emplace_back();
        m_output[m_position++] = pair;
    }

    const VrelShortcutList& m_list;
    std::vector<bool> m_taken;
    VrelShortcutList& m_output;
    std::size_t& m_position;
};

/// Tells which files exist, as `VrelFilename::exists` does, from one listing of each folder, read when first
/// asked. The listing shows a name as it is spelled, and a link by what it leads to, at the cost of one
/// status call. A file whose name the listing does not show as leading to a file or folder is looked for once
/// more, so a miss costs what it did before and a hit costs nothing.
class FolderListings {
public:
    bool exists(const VrelFilename& file) {
        const std::wstring leaf = file.leafName();
        const std::wstring_view path = file.text();
        if (leaf.empty() || !path.ends_with(leaf))
            return file.exists();
        const Names& names = namesIn(path.substr(0, path.size() - leaf.size()));
        return names.contains(leaf) || file.exists();
    }

private:
    /// Of what leads to a file or folder, as spelled.
    using Names = std::set<std::wstring>;

    const Names& namesIn(std::wstring_view folder) {
        const auto [entry, isNew] = m_folders.try_emplace(std::wstring(folder));
        if (isNew) {
            for (VrelOs::FolderEntry& found :
                 VrelOs::listFolder(folder).value_or(std::vector<VrelOs::FolderEntry>{})) {
                if (VrelOs::FileStatus{.kind = found.kind}.exists())
                    entry->second.insert(std::move(found.name));
            }
        }
        return entry->second;
    }

    std::map<std::wstring, Names> m_folders;
};

/// Lets go of the pairs, a run of them on each parallel task. Where no task can be started, the pairs that
/// are left go with the list.
void releaseInParallel(VrelShortcutList& pairs) {
    constexpr std::size_t kPairsPerRun = 1024;
    const std::size_t runs = (pairs.size() + kPairsPerRun - 1) / kPairsPerRun;
    try {
        Throttle().forEach(runs, [&](std::size_t run) {
            for (std::size_t i = run * kPairsPerRun; i < std::min(pairs.size(), (run + 1) * kPairsPerRun);
                 ++i)
                pairs[i] = {};
        });
    } catch (const std::system_error&) {
        // A thread could not be started: the list lets go of the rest.
    }
}

/// Asks for the object to be brought into this thread's caches, and answers at once.
template <class Object>
void fetchAhead(const Object* object) {
    constexpr std::size_t kCacheLine = 64;
    if (!object)
        return;
    const char* const start = reinterpret_cast<const char*>(object);
    for (std::size_t offset = 0; offset < sizeof(Object); offset += kCacheLine)
        __builtin_prefetch(start + offset);
    __builtin_prefetch(start + sizeof(Object) - 1);
}

}  // namespace

bool VrelShortcutPairContainer::add(const VrelShortcutPair& pair) {
    const bool added = insert(pair).second;
    if (added) {
        m_typeRanks[pair.getKey().get()] = ++m_lastRank;
        ++m_changes;
    }
    return added;
}

void VrelShortcutPairContainer::addAll(const VrelShortcutList& pairs) {
    // Storing a pair waits on every miss in what the indices read of it, and pairs read on other threads
    // are mostly out of this one's caches. So that is fetched ahead while the pairs before it are stored:
    // first the key and the value, then, once they have come, the texts that only the pair holds.
    constexpr std::size_t kObjectsAhead = 8;
    constexpr std::size_t kTextsAhead = 4;
    m_typeRanks.reserve(m_typeRanks.size() + pairs.size());
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        if (i + kObjectsAhead < pairs.size()) {
            fetchAhead(pairs[i + kObjectsAhead].getKey().get());
            fetchAhead(pairs[i + kObjectsAhead].getValue().get());
        }
        if (i + kTextsAhead < pairs.size()) {
            __builtin_prefetch(pairs[i + kTextsAhead].getName().data());
            __builtin_prefetch(pairs[i + kTextsAhead].getRecordedPath().data());
        }
        add(pairs[i]);
    }
}

void VrelShortcutPairContainer::remove(const VrelShortcutPair& pair) {
    const auto stored = find(pair);
    if (stored == end())
        return;
    m_typeRanks.erase(stored->getKey().get());
    erase(stored);
    ++m_changes;
}

void VrelShortcutPairContainer::removeAll() {
    // A large store takes about as long to let go of as to fill: the nodes go here, the pairs on parallel
    // tasks. Where the pairs cannot be gathered, they go with the nodes.
    VrelShortcutList pairs;
    try {
        pairs.assign(begin(), end());
    } catch (const std::bad_alloc&) {
        pairs.clear();
    }
    clear();
    m_typeRanks.clear();
    m_lastRank = 0;
    ++m_changes;
    releaseInParallel(pairs);
}

void VrelShortcutPairContainer::rankAfterTypeChange(iterator stored) {
    // A pair that still fits between its neighbours keeps its place, and may then stand first among its new
    // equals; any other goes after them.
    const auto& byType = get<ByValueType>();
    const auto place = project<ByValueType>(stored);
    const auto next = std::next(place);
    const bool first = place == byType.begin() || std::prev(place)->getType() != stored->getType();
    const bool followed = next != byType.end() && next->getType() == stored->getType();
    m_typeRanks[stored->getKey().get()] =
        first && followed ? m_typeRanks.at(next->getKey().get()) - 1 : ++m_lastRank;
}

void VrelShortcutPairContainer::sortByTypeOrder(VrelShortcutList& ofOneType) const {
    std::ranges::stable_sort(
        ofOneType, {}, [this](const VrelShortcutPair& pair) { return m_typeRanks.at(pair.getKey().get()); });
}

VrelDataObjectFiler::VrelDataObjectFiler()
    : m_shortcuts(std::make_unique<VrelShortcutPairContainer>()),
      m_contextual(std::make_unique<VrelDataObjectFilerContextual>()) {}

VrelDataObjectFiler::~VrelDataObjectFiler() {
    waitForBackgroundLoad();
    leaveOwnLoad();
}

void VrelDataObjectFiler::setContextual(std::unique_ptr<VrelDataObjectFilerContextual> contextual) {
    waitForBackgroundLoad();
    keepContextualForOwnLoad();
    m_contextual = contextual ? std::move(contextual) : std::make_unique<VrelDataObjectFilerContextual>();
}

void VrelDataObjectFiler::clear() {
    m_shortcuts->removeAll();
    m_lastLoad.reset();
    m_description.clear();
    m_projectPath = {};
    m_writable = false;
}

std::size_t VrelDataObjectFiler::getCount() const { return m_shortcuts->size(); }

std::uint64_t VrelDataObjectFiler::getChangeCount() const { return m_shortcuts->changeCount(); }

bool VrelDataObjectFiler::contains(const VrelShortcutPair& pair) const { return findStored(pair).isValid(); }

VrelShortcutPair VrelDataObjectFiler::findStored(const VrelShortcutPair& pair) const {
    const auto found = m_shortcuts->find(pair);
    return found == m_shortcuts->end() ? VrelShortcutPair() : *found;
}

VrelShortcutList VrelDataObjectFiler::getShortcuts(bool missingFilesOnly) const {
    VrelShortcutList found;
    FolderListings listings;
    std::copy_if(
        m_shortcuts->begin(), m_shortcuts->end(), std::back_inserter(found),
        [&](const VrelShortcutPair& pair) {
            return !missingFilesOnly ||
                   (pair.isValid() && !listings.exists(VrelFilename(pair.getValue()->getShortcutFilePath())));
        });
    return found;
}

VrelShortcutList VrelDataObjectFiler::findByName(const std::wstring& name) const {
    return findEqual<ByObjectName>(*m_shortcuts, name);
}

VrelShortcutList VrelDataObjectFiler::findByHandle(ZkDbHandle handle) const {
    return findEqual<ByObjectHandle>(*m_shortcuts, handle);
}

VrelShortcutList VrelDataObjectFiler::findByClassName(const std::wstring& className) const {
    return findEqual<ByClassName>(*m_shortcuts, className);
}

VrelShortcutList VrelDataObjectFiler::findByType(std::int32_t type,
                                                 const VrelShortcutFolderFilter* filter) const {
    return findEqual<ByValueType>(*m_shortcuts, type, filter);
}

VrelShortcutList VrelDataObjectFiler::findByStatus(bool current, bool keySide) const {
    return keySide ? findEqual<ByKeyCurrent>(*m_shortcuts, current)
                   : findEqual<ByValueCurrent>(*m_shortcuts, current);
}

std::size_t VrelDataObjectFiler::findBySourceDrawing(const std::wstring& drawingPath,
                                                     VrelShortcutList& found) const {
    const auto [first, last] =
        m_shortcuts->get<BySourceDrawing>().equal_range(std::wstring_view(drawingPath));
    VrelShortcutList matches(first, last);
    std::sort(matches.begin(), matches.end());
    found = std::move(matches);
    return found.size();
}

VrelShortcutList VrelDataObjectFiler::findByTypeAndSourceDrawing(std::int32_t type,
                                                                 const std::wstring& drawingPath) const {
    const auto [first, last] =
        m_shortcuts->get<BySourceDrawing>().equal_range(std::wstring_view(drawingPath));
    VrelShortcutList found;
    std::copy_if(first, last, std::back_inserter(found),
                 [type](const VrelShortcutPair& pair) { return pair.getType() == type; });
    m_shortcuts->sortByTypeOrder(found);
    return found;
}

VrelShortcutList VrelDataObjectFiler::findByTypeWithHandleOrName(std::int32_t type, ZkDbHandle handle,
                                                                 const std::wstring& name,
                                                                 const std::wstring& drawingPath,
                                                                 const std::wstring& recordedPath) const {
    const auto fromDrawing = [&](const VrelShortcutPair& pair) {
        return VrelOs::equalsNoCase(pair.getSourceDrawingPath(), drawingPath);
    };
    const auto withRecordedPath = [&](const VrelShortcutPair& pair) {
        return !recordedPath.empty() && VrelOs::equalsNoCase(pair.getRecordedPath(), recordedPath);
    };
    VrelShortcutList found;
    // The handle's pairs that either path lets through: those of the drawing, then the others that carry the
    // recorded path. The drawing's range ignores a trailing separator, which the test then does not.
    const auto [firstOfDrawing, lastOfDrawing] = m_shortcuts->get<ByDrawingAndHandle>().equal_range(
        boost::make_tuple(std::wstring_view(drawingPath), handle));
    std::copy_if(firstOfDrawing, lastOfDrawing, std::back_inserter(found),
                 [&](const VrelShortcutPair& pair) { return pair.getType() == type && fromDrawing(pair); });
    if (!recordedPath.empty()) {
        const auto [firstRecorded, lastRecorded] =
            m_shortcuts->get<ByRecordedPath>().equal_range(recordedPath);
        std::copy_if(firstRecorded, lastRecorded, std::back_inserter(found),
                     [&](const VrelShortcutPair& pair) {
                         return pair.getType() == type && pair.getHandle() == handle &&
                                withRecordedPath(pair) && !fromDrawing(pair);  // Those are in already.
                     });
    }
    const auto [firstOfName, lastOfName] = m_shortcuts->get<ByObjectName>().equal_range(name);
    std::copy_if(firstOfName, lastOfName, std::back_inserter(found), [&](const VrelShortcutPair& pair) {
        return pair.getType() == type && pair.getHandle() != handle &&  // Those are in already.
               (fromDrawing(pair) || withRecordedPath(pair));
    });
    m_shortcuts->sortByTypeOrder(found);
    return found;
}

bool VrelDataObjectFiler::isReadOnlyFile(const VrelFilename& file) {
    const auto status = file.getAttributeData();
    return status && status->readOnly;
}

VrelShortcutList VrelDataObjectFiler::intersectShortcuts(VrelShortcutList& a, VrelShortcutList& b) {
    VrelShortcutList both;
    if (a.empty() || b.empty())
        return both;
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    std::set_intersection(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(both));
    return both;
}

VrelShortcutList& VrelDataObjectFiler::filterByFolder(VrelShortcutList& list,
                                                      const VrelDataShortcutFolder& folder, bool include,
                                                      bool recursive, VrelShortcutList& scratch) {
    if (!include)
        return excludeFolderShortcuts(list, folder, recursive, scratch);
    std::size_t position = 0;
    appendFolderShortcuts(list, folder, recursive, scratch, position);
    scratch.resize(position);
    return scratch;
}

VrelShortcutList& VrelDataObjectFiler::excludeFolderShortcuts(VrelShortcutList& list,
                                                              const VrelDataShortcutFolder& folder,
                                                              bool recursive, VrelShortcutList& scratch) {
    VrelShortcutList* result = &list;
    if (!folder.m_shortcuts.empty()) {
        scratch.clear();
        std::set_difference(list.begin(), list.end(), folder.m_shortcuts.begin(), folder.m_shortcuts.end(),
                            std::back_inserter(scratch));
        result = &scratch;
    }
    for (const auto& child : folder.m_children) {
        if (recursive && child)
            result = &excludeFolderShortcuts(*result, *child, recursive, result == &list ? scratch : list);
    }
    return *result;
}

void VrelDataObjectFiler::appendFolderShortcuts(const VrelShortcutList& list,
                                                const VrelDataShortcutFolder& folder, bool recursive,
                                                VrelShortcutList& output, std::size_t& position) {
    FolderCollector(list, output, position).collect(folder, recursive);
}

}  // namespace VrelDataSharing
