#pragma once

#include <string>

// What the working-folder list needs to give every project one lasting identity.
namespace VrelDataSharing {

enum class ProjectHistoryState {
    Missing,
    Unopenable,  ///< It is there but could not be read: permissions, or a network or cloud hiccup.
    Unusable,    ///< Read whole, but malformed, or without a record that holds an id.
    Usable,
};

/// Thread-safe.
ProjectHistoryState examineProjectHistory(const std::wstring& projectFolder);

/// Keeps an unusable history beside itself (`keepBackupOf`), and writes one with the given id and
/// texts in its place, unless a colleague mended it meanwhile. False when either could not be written; the
/// history is then as it was. Thread-safe; two calls on one project at once are not coordinated.
bool replaceUnusableProjectHistory(const std::wstring& projectFolder, const std::wstring& id,
                                   const std::wstring& description, const std::wstring& serverDwgPath,
                                   const std::wstring& userDwgPath);

}  // namespace VrelDataSharing
