/*
 * Passes paths on to `VrelOs` and reduces its answers to true or false.
 */
#include "platform/utility/file_operations.h"

#include "platform/utility/cloud_drive_tool.h"

namespace VrelWin32Utils {

bool fileExists(const VrelFilename& path) {
    return VrelOs::fileStatus(path.text()).kind == VrelOs::FileKind::File;
}

bool copyFile(const VrelFilename& source, const VrelFilename& target) {
    return VrelOs::copyFile(source.text(), target.text());
}

bool createFolder(const VrelFilename& folder) {
    const VrelOs::FolderCreation result = VrelOs::createFolders(folder.text());
    // A folder that was already there counts as success.
    return result == VrelOs::FolderCreation::Created || result == VrelOs::FolderCreation::FolderExists;
}

// Tests the pointer alone; the tool's `isAvailable` is not asked.
bool canUseSynquel() { return installedCloudDriveTool() != nullptr; }

bool testWorkspacePath(const std::wstring& workspace) {
    const VrelOs::FileStatus status = VrelOs::fileStatus(workspace);
    // Judged from the status alone, without creating anything as a trial.
    return status.kind == VrelOs::FileKind::Folder && !status.readOnly;
}

}  // namespace VrelWin32Utils
