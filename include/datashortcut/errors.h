#pragma once

#include <cstdint>
#include <exception>
#include <string>

#include "datashortcut/export.h"

enum DataShortcutAPIErrorCode : std::int32_t {
    kWriteAccessDenied = 1,
    kWriteFailed = 2,
    kNoShortcutFolder = 3,
    kShortcutFolderReadOnly = 4,
    kNoDataReferences = 5,
    kSynchronizingReferences = 6,
    kSynchronizationFailed = 7,
    kDrawingNotSaved = 8,
    kStorageTypeMismatch = 9,
    kWorkingFolderNotLocal = 10,
    kNoReferencesForPromotion = 11,
    kPathDoesNotExist = 12,
};

/// Thrown by the default callback objects, and passed on by the module to whoever called it.
class VREL_EXPORT DataShortcutAPIException : public std::exception {
public:
    explicit DataShortcutAPIException(std::int32_t code) : m_code(code) {}

    /// "Unknown exception" for every code: the text of a code comes from `getDataShortcutErrorMessage`.
    const char* what() const noexcept override;

    std::int32_t m_code;  ///< A `DataShortcutAPIErrorCode`.
};

/// "Unknown error" for a code outside 3 to 12. Thread-safe.
VREL_EXPORT std::wstring getDataShortcutErrorMessage(const std::int32_t& code);
