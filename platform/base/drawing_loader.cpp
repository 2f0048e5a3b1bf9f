/*
 * Reads drawings on the side and shares each for as long as someone holds it and its file is
 * unchanged. Scopes mark a run: the cache counts them, keeps the drawings read meanwhile, and lets
 * the loader answer from remembered file statuses. When the last scope ends, both are dropped.
 */
#include "platform/base/drawing_loader.h"

#include "platform/os/immortal.h"

namespace {

VrelDatabaseGlobalCache& globalCache() {
    static VrelOs::Immortal<VrelDatabaseGlobalCache> cache;
    return *cache;
}

}  // namespace

bool VrelDrawingLoader::isInRun() { return globalCache().m_scopes > 0; }

Tolv::ErrorStatus VrelDrawingLoader::openSideDrawing(std::shared_ptr<ZkDbDatabase>& drawing,
                                                     const std::wstring& path) {
    drawing.reset();
    // The file is looked at before it is read only where a drawing read from it may still be shared; the
    // read tells the status of the file it read.
    if (const auto known = m_open.find(path); known != m_open.end() && !known->second.drawing.expired()) {
        const VrelOs::FileStatus file = statusOf(path);
        if (!file.exists())
            return Tolv::eFileAccessErr;
        // A changed file leaves `drawing` empty, and control goes on to read it again.
        if (known->second.file == file)
            drawing = known->second.drawing.lock();
        if (drawing)
            return Tolv::eOk;
    }

    VrelOs::FileStatus file;
    drawing = ZkDbDatabase::readFile(VrelFilename(path), &file);
    if (!drawing) {
        // The failed read may have given no status, so the remembered one is forgotten and the
        // file looked at afresh. That tells a missing file from one that is there but unreadable.
        m_statusesOfRun.erase(path);
        file = statusOf(path);
    }
    noteStatus(path, file);
    if (!drawing && !file.exists())
        return Tolv::eFileAccessErr;
    ++m_readCount;
    if (!drawing)
        return Tolv::eBadDrawingFile;
    drawing->makeReadOnly();
    // Entries whose drawings are gone are swept out at each read, so the map doesn't grow with
    // every path ever opened.
    std::erase_if(m_open, [](const auto& entry) { return entry.second.drawing.expired(); });
    m_open[path] = {drawing, file};
    // Without this strong reference, a drawing released between two references of a run would have
    // to be read again.
    if (globalCache().m_scopes > 0)
        globalCache().m_drawings.push_back(drawing);
    return Tolv::eOk;
}

bool VrelDrawingLoader::exists(const std::wstring& path) {
    // A drawing asked about in a run is mostly read in it too, and reading it tells its status.
    if (isInRun() && !m_statusesOfRun.contains(path)) {
        std::shared_ptr<ZkDbDatabase> drawing;
        // The result is ignored: the call is made for the status it notes, and a folder or
        // unreadable file still gets its answer below.
        openSideDrawing(drawing, path);
    }
    return statusOf(path).exists();
}

VrelOs::FileStatus VrelDrawingLoader::statusOf(const std::wstring& path) {
    if (const auto known = m_statusesOfRun.find(path); known != m_statusesOfRun.end())
        return known->second;
    const VrelOs::FileStatus status = VrelOs::fileStatus(path);
    noteStatus(path, status);
    return status;
}

void VrelDrawingLoader::noteStatus(const std::wstring& path, const VrelOs::FileStatus& status) {
    if (isInRun())
        m_statusesOfRun.insert_or_assign(path, status);
}

VrelDrawingLoader& getDrawingLoader() {
    static VrelOs::Immortal<VrelDrawingLoader> loader;
    return *loader;
}

VrelDatabaseGlobalCache* VrelDatabaseGlobalCacheScope::getGlobalCacheService(const std::wstring& name) {
    return name == zkrxServiceKey<VrelDatabaseGlobalCache>() ? &globalCache() : nullptr;
}

// Scopes may nest; a null cache makes the scope leave the count alone.
VrelDatabaseGlobalCacheScope::VrelDatabaseGlobalCacheScope(VrelDatabaseGlobalCache* cache) : m_cache(cache) {
    if (m_cache)
        ++m_cache->m_scopes;
}

VrelDatabaseGlobalCacheScope::~VrelDatabaseGlobalCacheScope() {
    // An inner scope only lowers the count, so the outer run keeps its drawings and statuses.
    if (m_cache && --m_cache->m_scopes == 0) {
        m_cache->m_drawings.clear();
        getDrawingLoader().endRun();
    }
}
