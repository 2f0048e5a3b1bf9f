#pragma once

#include "platform/utility/cloud_drive_tool.h"

/// Talks to the installed cloud-drive tool. Without one, nothing is available, controlled or done.
/// Thread-safe.
class VrelWqAPIWrapper {
public:
    enum SynquelErrorCode : int { kSuccess = 0, kDeleteFailed = 257 };

    static bool IsSynquelAvailable();
    static bool IsDriveControlled(const std::wstring& path);

    bool IsValidSynquelItem(const std::wstring& path) const;
    /// Tells the tool that this process has finished with the file.
    void FileClosedWithinRunningProcess(const std::wstring& path) const;
    SynquelErrorCode DeleteItem(const std::wstring& path) const;
    bool CreateFolder(const std::wstring& path) const;
    /// The local folder of the cloud document workspace.
    std::wstring GetCordeliWorkspace() const;

private:
    std::shared_ptr<VrelCloudDriveTool> m_tool = installedCloudDriveTool();
};

/// Whether the path lies in a folder that the tool synchronises, be the tool running or not.
inline bool isOnCloudStorage(const std::wstring& path) { return VrelWqAPIWrapper::IsDriveControlled(path); }
