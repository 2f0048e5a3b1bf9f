/*
 * Passes file requests to the installed cloud-drive tool, with a fallback answer when there is
 * none. The static queries ask for the tool anew each time, while the others use the one found
 * when the wrapper was made.
 */
#include "platform/base/cloud_drive.h"

bool VrelWqAPIWrapper::IsSynquelAvailable() {
    const auto tool = installedCloudDriveTool();
    return tool && tool->isAvailable();
}

bool VrelWqAPIWrapper::IsDriveControlled(const std::wstring& path) {
    const auto tool = installedCloudDriveTool();
    return tool && tool->controls(path);
}

bool VrelWqAPIWrapper::IsValidSynquelItem(const std::wstring& path) const {
    return m_tool && m_tool->isValidItem(path);
}

void VrelWqAPIWrapper::FileClosedWithinRunningProcess(const std::wstring& path) const {
    if (m_tool)
        m_tool->fileClosed(path);
}

// The tool's own number is passed on, so the result may be a value that the enumeration doesn't
// name.
VrelWqAPIWrapper::SynquelErrorCode VrelWqAPIWrapper::DeleteItem(const std::wstring& path) const {
    return m_tool ? static_cast<SynquelErrorCode>(m_tool->deleteItem(path)) : kDeleteFailed;
}

bool VrelWqAPIWrapper::CreateFolder(const std::wstring& path) const {
    return m_tool && m_tool->createFolder(path);
}

std::wstring VrelWqAPIWrapper::GetCordeliWorkspace() const { return m_tool ? m_tool->workspace() : L""; }
