#pragma once

#include <map>
#include <memory>

#include "platform/host/database.h"
#include "platform/os/files.h"

/// Opens drawing files on the side: read-only, and without touching the working drawing. Main thread only.
///
/// While a `VrelDatabaseGlobalCacheScope` lasts, which is one run over many references, the loader looks at
/// each file at most once, as it reads it or as it is first asked about it, and answers from that status
/// for the rest of the run: a file that changes during the run is seen by the next run.
class VrelDrawingLoader {
public:
    /// One side drawing is shared for each file while anyone holds it and the file stays as it is.
    Tolv::ErrorStatus openSideDrawing(std::shared_ptr<ZkDbDatabase>& drawing, const std::wstring& path);

    /// Whether a file or folder is at the path. In a run, a drawing file is read where it is first asked
    /// about, as a drawing that is asked about is mostly read in the same run too.
    bool exists(const std::wstring& path);

    /// How often a file has really been read.
    std::size_t readCount() const { return m_readCount; }

private:
    friend class VrelDatabaseGlobalCacheScope;

    struct SideDrawing {
        std::weak_ptr<ZkDbDatabase> drawing;
        VrelOs::FileStatus file;
    };

    static bool isInRun();
    /// The file's status now, or as the run first took it.
    VrelOs::FileStatus statusOf(const std::wstring& path);
    void noteStatus(const std::wstring& path, const VrelOs::FileStatus& status);
    void endRun() { m_statusesOfRun.clear(); }

    std::map<std::wstring, SideDrawing, VrelOs::LessNoCase> m_open;
    /// By the path as it is spelled, for as long as the run lasts.
    std::map<std::wstring, VrelOs::FileStatus, std::less<>> m_statusesOfRun;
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
