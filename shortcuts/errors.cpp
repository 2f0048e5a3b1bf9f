#include "datashortcut/errors.h"

#include <map>

const char* DataShortcutAPIException::what() const noexcept { return "Unknown exception"; }

std::wstring getDataShortcutErrorMessage(const std::int32_t& code) {
    static const std::map<std::int32_t, std::wstring> messages{
        {kNoShortcutFolder,
         L"There are no shortcut in the current working folder. You must create a shortcut folder before you "
         L"can create data shortcuts."},
        {kShortcutFolderReadOnly, L"Cannot write to the data shortcut folder because it is read-only"},
        {kNoDataReferences, L"No data references found in the current drawing"},
        {kSynchronizingReferences, L"Synchronizing references"},
        {kSynchronizationFailed, L"Synchronization has failed! Invalid references"},
        {kDrawingNotSaved, L"The drawing is not saved yet. Please save the drawing before saving again."},
        {kStorageTypeMismatch,
         L"The current DWG and the DataShortcut project are not on the same storage type ( one on cloud and "
         L"the other on local )."},
        {kWorkingFolderNotLocal, L"The working folder for DataShortcut is not on a local storage"},
        {kNoReferencesForPromotion, L"No Data references found for promotion."},
        {kPathDoesNotExist, L"The specified path does not exists"},
    };
    const auto found = messages.find(code);
    return found == messages.end() ? L"Unknown error" : found->second;
}
