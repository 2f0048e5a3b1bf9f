#include "platform/base/drawing_loader.h"

#include "platform/os/immortal.h"

namespace {

VrelDatabaseGlobalCache& globalCache() {
    static VrelOs::Immortal<VrelDatabaseGlobalCache> cache;
    return *cache;
}

}  // namespace

Tolv::ErrorStatus VrelDrawingLoader::openSideDrawing(std::shared_ptr<ZkDbDatabase>& drawing,
                                                     const std::wstring& path) {
    drawing.reset();
    // The file is looked at before it is read only where a drawing read from it may still be shared; the
    // read tells the status of the file it read.
    if (const auto known = m_open.find(path); known != m_open.end() && !known->second.drawing.expired()) {
        const VrelOs::FileStatus file = VrelOs::fileStatus(path);
        if (!file.exists())
            return Tolv::eFileAccessErr;
        if (known->second.file == file)
            drawing = known->second.drawing.lock();
        if (drawing)
            return Tolv::eOk;
    }

    VrelOs::FileStatus file;
    drawing = ZkDbDatabase::readFile(VrelFilename(path), &file);
    if (!drawing && !VrelOs::fileStatus(path).exists())
        return Tolv::eFileAccessErr;
    ++m_readCount;
    if (!drawing)
        return Tolv::eBadDrawingFile;
    drawing->makeReadOnly();
    std::erase_if(m_open, [](const auto& entry) { return entry.second.drawing.expired(); });
    m_open[path] = {drawing, file};
    if (globalCache().m_scopes > 0)
        globalCache().m_drawings.push_back(drawing);
    return Tolv::eOk;
}

VrelDrawingLoader& getDrawingLoader() {
    static VrelOs::Immortal<VrelDrawingLoader> loader;
    return *loader;
}

VrelDatabaseGlobalCache* VrelDatabaseGlobalCacheScope::getGlobalCacheService(const std::wstring& name) {
    return name == zkrxServiceKey<VrelDatabaseGlobalCache>() ? &globalCache() : nullptr;
}

VrelDatabaseGlobalCacheScope::VrelDatabaseGlobalCacheScope(VrelDatabaseGlobalCache* cache) : m_cache(cache) {
    if (m_cache)
        ++m_cache->m_scopes;
}

VrelDatabaseGlobalCacheScope::~VrelDatabaseGlobalCacheScope() {
    if (m_cache && --m_cache->m_scopes == 0)
        m_cache->m_drawings.clear();
}
