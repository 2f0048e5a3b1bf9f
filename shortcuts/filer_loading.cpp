#include <thread>
#include <unordered_map>

#include <fmt/printf.h>
#include <fmt/xchar.h>

#include "manager/access.h"
#include "platform/base/cloud_drive.h"
#include "platform/base/shortcut_element.h"
#include "platform/os/memory.h"
#include "platform/os/scope_exit.h"
#include "platform/os/text.h"
#include "platform/utility/file_operations.h"
#include "platform/utility/finders.h"
#include "shortcuts/pair_container.h"
#include "shortcuts/pairs.h"
#include "shortcuts/project_file.h"
#include "shortcuts/throttle.h"

namespace VrelDataSharing {
namespace {

struct VrelSourceDrawingInfo;

struct VrelShortcutReadResult {
    VrelFilename file;              ///< Empty once it is read.
    std::int32_t type = kTypeNone;  ///< Of the folder that the file lies in.
    bool ok = false;
    VrelShortcutPair pair;
    const VrelSourceDrawingInfo* drawing = nullptr;  ///< Its entry among the source drawings, once known.
};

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

/// In the order of the type codes, so that alignments come before what is built on them. The folders are
/// listed in parallel.
std::vector<VrelShortcutReadResult> listShortcutFiles(const VrelFilename& shortcutsFolder,
                                                      const Throttle& throttle) {
    std::vector<std::pair<std::int32_t, VrelFilename>> folders;
    for (const auto& [type, name] : activeUtils()->getTypeFolderNames()) {
        if (type != kTypeSurfaceGrid)  // They share the TIN surfaces' folder.
            folders.emplace_back(type, shortcutsFolder + name);
    }
    std::vector<std::vector<VrelFilename>> found(folders.size());
    throttle.forEach(folders.size(), [&](std::size_t i) {
        found[i] = VrelFileFinder().find(folders[i].second, L"*.xml", kFindFiles);
    });

    std::vector<VrelShortcutReadResult> files;
    for (std::size_t i = 0; i < folders.size(); ++i) {
        for (VrelFilename& file : found[i])
            files.push_back({std::move(file), folders[i].first});
    }
    return files;
}

/// A copy dropped into the folder of another type must not hide the shortcut where it belongs.
bool belongsInFolderOf(std::int32_t type, std::int32_t folderType) {
    return type == folderType || (type == kTypeSurfaceGrid && folderType == kTypeSurfaceTin);
}

void readShortcutFileTask(const VrelDataObjectFiler& store, bool onCloud, VrelShortcutReadResult& result) {
    // The value keeps a copy of the path, so the result lets go of its own as soon as it is read.
    const VrelFilename file = std::exchange(result.file, {});
    try {
        result.ok = store.readShortcutFile(file, result.pair) && result.pair.getHandle() != 0 &&
                    !result.pair.getSourceDrawingPath().empty() &&
                    belongsInFolderOf(result.pair.getType(), result.type);
        if (onCloud)
            VrelWqAPIWrapper().FileClosedWithinRunningProcess(file.text());
    } catch (const std::exception& error) {
        logMessage(fmt::sprintf(L"Exception occurred when loading the data shortcut object from file: %s. %s",
                                file.text(), VrelOs::fromUtf8(error.what())),
                   kLogError);
    }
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

/// Gives each result its drawing's entry. The shortcuts of a drawing mostly spell its lookup path alike, so
/// that each spelling is looked up without case only once.
SourceDrawings resolveSourceDrawings(std::vector<VrelShortcutReadResult>& results, const VrelFilename& base,
                                     const Throttle& throttle) {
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
    throttle.forEach(entries.size(), [&](std::size_t i) { resolveSourceDrawingTask(base, *entries[i]); });
    return drawings;
}

void linkToParentAlignment(VrelDataShortcutValue& value, const Alignments& alignments) {
    if (value.getParentShortcutId().empty() || value.getParentDrawingPath().empty())
        return;
    const auto parent = alignments.find(value.getParentShortcutId());
    if (parent == alignments.end())
        return;
    value.setParentDrawingPath(parent->second.getKey()->sharedSourceDrawingPath());
    value.setParentHandle(parent->second.getHandle());
}

/// Gives the pair the drawing's resolved path, held once for all its shortcuts, and its lookup path where
/// the pair's relative path is that text exactly (not only without case).
void shareDrawingPaths(const VrelShortcutPair& pair, const VrelSourceDrawingInfo& drawing) {
    pair.getKey()->setSourceDrawingPath(drawing.sharedFullPath);
    pair.getValue()->setSourceDrawingPath(drawing.sharedFullPath);
    if (pair.getKey()->getRelativeSourcePath() == drawing.sharedLookupPath.text())
        pair.getKey()->setRelativeSourcePath(drawing.sharedLookupPath);
}

/// Moves the pairs out of the results.
VrelShortcutList merge(std::vector<VrelShortcutReadResult>& results) {
    VrelShortcutList pairs;
    pairs.reserve(results.size());
    Alignments alignments;
    for (auto& [file, type, ok, pair, drawingOfPair] : results) {
        const VrelSourceDrawingInfo& drawing = *drawingOfPair;
        setPairCurrent(pair, drawing.exists && pair.getValue()->isAvailable());
        shareDrawingPaths(pair, drawing);
        if (type == kTypeAlignment && pair.getClassName().starts_with(kVrelDbAlignment))
            alignments.try_emplace(pair.getKey()->getShortcutId(), pair);
        if (hasParentAlignment(type))
            linkToParentAlignment(*pair.getValue(), alignments);
        pairs.push_back(std::move(pair));
    }
    return pairs;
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

VrelShortcutList VrelDataObjectFiler::readShortcutFolder() const {
    const VrelFilename folder = shortcutsFolderOf(m_projectPath);
    if (!folder.exists())
        return {};
    const VrelTraceScope trace(L"readShortcutFolder");
    const bool onCloud = VrelDataSharingUtils::isCloudDriveItem(folder);
    const Throttle throttle;

    std::vector<VrelShortcutReadResult> results = listShortcutFiles(folder, throttle);
    throttle.forEach(results.size(),
                     [&](std::size_t i) { readShortcutFileTask(*this, onCloud, results[i]); });
    std::erase_if(results, [](const VrelShortcutReadResult& result) { return !result.ok; });
    const SourceDrawings drawings =  // The results point into it.
        resolveSourceDrawings(results, VrelDataSharingUtils::getParentFolder(m_projectPath), throttle);
    return merge(results);
}

void VrelDataObjectFiler::load() {
    m_loading = true;
    const VrelOs::ScopeExit endLoading([this] { m_loading = false; });
    m_writable = activeUtils()->createShortcutFolders(m_projectPath) ||
                 VrelDataSharingUtils::isOnCloudDrive(m_projectPath.text());
    m_shortcuts->removeAll();
    VrelOs::keepLargeBlocksMapped();
    VrelOs::returnFreeMemory();
    for (const VrelShortcutPair& pair : readShortcutFolder())
        m_shortcuts->add(pair);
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
