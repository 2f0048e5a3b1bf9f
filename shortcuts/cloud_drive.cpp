#include "platform/base/cloud_drive.h"

#include "datashortcut/utils.h"
#include "platform/host/application.h"
#include "platform/utility/file_operations.h"

namespace VrelDataSharing {

int VrelDataSharingUtils::showCloudDriveError(std::int32_t code) {
    static const std::map<std::int32_t, std::wstring> titles{
        {257, L"Synquel failed to Delete"},          {258, L"Synquel failed to Open"},
        {259, L"Synquel failed to Synchronize"},     {260, L"Synquel failed to Download"},
        {261, L"Synquel failed to ClearCache"},      {262, L"Synquel failed to New folder"},
        {263, L"Synquel failed to execute command"},
    };
    const auto title = titles.find(code);
    return VrelOs::showMessageBox(L"Synquel command error", title == titles.end() ? L"" : title->second);
}

void VrelDataSharingUtils::reportCloudDriveError(std::int32_t code) {
    constexpr std::int32_t kHighestSilentCode = 256;
    if (code > kHighestSilentCode)
        showCloudDriveError(code);
}

std::wstring VrelDataSharingUtils::getOnlineUserId() {
    const std::optional<ZkVariableValue> value = zkedGetVar(L"ONLINEUSERID");
    const auto* const text = value ? std::get_if<std::wstring>(&*value) : nullptr;
    return text ? *text : L"";
}

bool VrelDataSharingUtils::isCloudDriveItem(const VrelFilename& path) {
    return VrelWin32Utils::canUseSynquel() && VrelWqAPIWrapper::IsDriveControlled(path.text()) &&
           VrelWqAPIWrapper::IsSynquelAvailable() && !getOnlineUserId().empty() &&
           VrelWqAPIWrapper().IsValidSynquelItem(path.text());
}

bool VrelDataSharingUtils::isOnCloudDrive(const std::wstring& path) { return isOnCloudStorage(path); }

}  // namespace VrelDataSharing
