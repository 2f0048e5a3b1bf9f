#pragma once

#include <map>
#include <memory>

#include "platform/host/database.h"
#include "platform/os/files.h"

/// Opens drawing files on the side: read-only, and without touching the working drawing.
class VrelDrawingLoader {
public:
    /// One side drawing is shared for each file while anyone holds it and the file stays as it is.
    Tolv::ErrorStatus openSideDrawing(std::shared_ptr<ZkDbDatabase>& drawing, const std::wstring& path);

    /// How often a file has really been read.
    std::size_t readCount() const { return m_readCount; }

private:
    struct SideDrawing {
        std::weak_ptr<ZkDbDatabase> drawing;
        VrelOs::FileStatus file;
    };

    std::map<std::wstring, SideDrawing, VrelOs::LessNoCase> m_open;
    std::size_t m_readCount = 0;
};

VrelDrawingLoader& getDrawingLoader();

/// Holds on to the side drawings that are read while a `VrelDatabaseGlobalCacheScope` lasts.
class VrelDatabaseGlobalCache : public ZkRxObject {
    friend class VrelDatabaseGlobalCacheScope;
    friend class VrelDrawingLoader;

    int m_scopes = 0;
    std::vector<std::shared_ptr<ZkDbDatabase>> m_drawings;
};

class [[nodiscard]] VrelDatabaseGlobalCacheScope {
public:
    /// The cache is registered under `zkrxServiceKey<VrelDatabaseGlobalCache>()`; null for any other name.
    static VrelDatabaseGlobalCache* getGlobalCacheService(const std::wstring& name);

    explicit VrelDatabaseGlobalCacheScope(VrelDatabaseGlobalCache* cache);
    VrelDatabaseGlobalCacheScope(const VrelDatabaseGlobalCacheScope&) = delete;
    VrelDatabaseGlobalCacheScope& operator=(const VrelDatabaseGlobalCacheScope&) = delete;
    ~VrelDatabaseGlobalCacheScope();

private:
    VrelDatabaseGlobalCache* m_cache;
    /// The drawings of a run mostly share a few folders.
    VrelOs::FolderListingsKept m_listings;
};
