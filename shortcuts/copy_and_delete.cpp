#include <algorithm>
#include <filesystem>

#include "datashortcut/utils.h"
#include "platform/base/cloud_drive.h"
#include "platform/os/path_text.h"
#include "platform/os/text.h"
#include "platform/utility/file_operations.h"
#include "platform/utility/finders.h"

using VrelOs::FileKind;

namespace VrelDataSharing {
namespace {

[[noreturn]] void throwUnreadable(const VrelFilename& path) {
    throw std::filesystem::filesystem_error("cannot be read", VrelOs::toUtf8(path.text()),
                                            std::make_error_code(std::errc::io_error));
}

/// Copies a tree file by file, into a plain folder.
class FolderCopy {
public:
    virtual ~FolderCopy() = default;

    std::size_t copy(const VrelFilename& source, const VrelFilename& destination) {
        const auto entries = VrelOs::listFolder(source.text());
        if (!entries)
            throwUnreadable(source);
        m_underWay.push_back(source.canonical());
        m_underWay.push_back(destination.canonical());
        std::size_t count = 0;
        for (const VrelOs::FolderEntry& entry : *entries)
            count += copyEntry(entry, source + entry.name, destination);
        m_underWay.resize(m_underWay.size() - 2);
        return count;
    }

private:
    virtual std::size_t copySubFolder(const VrelFilename& source, const VrelFilename& destination) {
        return VrelWin32Utils::createFolder(destination) ? copy(source, destination) : 0;
    }

    /// Others work in the same folders, so what has gone since the listing is passed over.
    std::size_t copyEntry(const VrelOs::FolderEntry& entry, const VrelFilename& path,
                          const VrelFilename& destination) {
        switch (VrelOs::fileStatus(path.text()).kind) {
            case FileKind::File:
                return VrelWin32Utils::createFolder(destination) &&
                               VrelWin32Utils::copyFile(path, destination + entry.name)
                           ? 1
                           : 0;
            case FileKind::Folder:
                return isSkipped(entry.name, path) ? 0 : copySubFolder(path, destination + entry.name);
            case FileKind::Unknown: throwUnreadable(path);
            default: return 0;
        }
    }

    bool isSkipped(const std::wstring& name, const VrelFilename& folder) const {
        return VrelDataSharingUtils::isExcludedFolderName(name) ||
               std::ranges::count(m_underWay, folder.canonical()) > 0;
    }

    /// The folders being read and written: entering one of them again would never end.
    std::vector<VrelFilename> m_underWay;
};

/// A folder that gets files is made along with them; an empty one may have to be made through the tool.
class CloudFolderCopy : public FolderCopy {
    std::size_t copySubFolder(const VrelFilename& source, const VrelFilename& destination) override {
        const std::size_t count = copy(source, destination);
        if (count == 0)
            m_direct ? VrelWin32Utils::createFolder(destination) : m_tool.CreateFolder(destination.text());
        return count;
    }

    VrelWqAPIWrapper m_tool;
    bool m_direct = VrelWin32Utils::testWorkspacePath(m_tool.GetCordeliWorkspace());
};

bool deleteOnCloudDrive(VrelDataSharingUtils& utils, const VrelFilename& path, bool isFolder) {
    if (!VrelWqAPIWrapper::IsSynquelAvailable())
        return false;
    const VrelWqAPIWrapper tool;
    for (const VrelFilename& file :
         isFolder ? VrelRecursiveFileFinder().find(path, L"*", kFindFiles) : std::vector{path})
        tool.FileClosedWithinRunningProcess(file.text());
    const int error = tool.DeleteItem(path.text());
    if (error != 0)
        utils.reportCloudDriveError(error);
    return error == 0;
}

}  // namespace

bool VrelDataSharingUtils::isExcludedFolderName(const std::wstring& name) {
    return VrelOs::equalsNoCase(name, L"_C") || VrelOs::equalsNoCase(name, L"_D");
}

std::size_t VrelDataSharingUtils::copyFolder(const std::wstring& source, const std::wstring& destination) {
    return FolderCopy().copy(VrelFilename(source), VrelFilename(destination));
}

std::size_t VrelDataSharingUtils::copyFolderToCloudWorkspace(const std::wstring& source,
                                                             const std::wstring& destination) {
    return VrelWin32Utils::canUseSynquel()
               ? CloudFolderCopy().copy(VrelFilename(source), VrelFilename(destination))
               : 0;
}

bool VrelDataSharingUtils::shellCopyFolder(const std::wstring& source, const std::wstring& destination) {
    return VrelOs::isAbsolutePath(source) && VrelOs::isAbsolutePath(destination) &&
           VrelOs::copyTree(source, destination);
}

bool VrelDataSharingUtils::deletePath(const std::wstring& path, bool permanent) {
    try {
        const VrelOs::FileStatus status = VrelOs::fileStatus(path);
        if (!status.exists())
            return status.kind == FileKind::Missing;
        if (isOnCloudStorage(path))
            return deleteOnCloudDrive(*this, VrelFilename(path), status.kind == FileKind::Folder);
        return permanent ? VrelOs::removeTree(path) : VrelOs::moveToTrash(path);
    } catch (...) {
        return false;
    }
}

}  // namespace VrelDataSharing
