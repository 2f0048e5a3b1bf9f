#pragma once

#include <optional>
#include <string>

#include "platform/os/files.h"
#include "platform/utility/xml.h"

// What the module's four kinds of file have in common.
namespace VrelDataSharing {

inline constexpr const wchar_t* kHistoryFileName = L"ShortcutsHistory.xml";

/// The "_Shortcuts" folder of a project. Thread-safe.
VrelFilename shortcutsFolderOf(const VrelFilename& projectFolder);

/// Two spellings of one project folder: they differ at most in separators, "." or a trailing separator.
/// Letter case counts, as it does in the project map and the working-folder list.
bool isSameFolder(const VrelFilename& a, const VrelFilename& b);

/// Whether the file lies in the folder, or in a folder below it, under the spellings `isSameFolder` allows.
bool folderHolds(const VrelFilename& folder, const VrelFilename& file);

/// Hands the two drawing folders of a project's history file to the base module.
void announceDrawingFolders(const std::wstring& serverDwgPath, const std::wstring& userDwgPath);

/// Begins a file that the whole team shares, and answers its document element.
VrelXmlNode beginSharedDocument(VrelXmlDocument& document, const char* rootName);

/// How many backups a project file may have beside it.
inline constexpr int kMostBackups = 10;

/// The name of a file's backup, numbered from 1: the file's own name with ".bak" appended, then ".2.bak",
/// ".3.bak" and so on.
VrelFilename backupNameOf(const VrelFilename& file, int number);

/// Copies a file that is about to be replaced to the first of its backup names where nothing stands, not
/// even a link: an earlier backup is never replaced, and nothing is written through a link. False when the
/// copy fails, or when all `kMostBackups` names are taken, which is logged with the file's path; the file
/// must then stay as it is. Thread-safe.
bool keepBackupOf(const VrelFilename& file);

/// The name of a document's element; empty for a document that has none.
std::string documentElementOf(const VrelXmlDocument& document);

/// Saves a document over a file that is rewritten as a whole. When the file is not empty, and `wasUnreadable`
/// or it does not load as a document with the same element, it is first kept (`keepBackupOf`); without that
/// copy nothing is saved. Nor is anything saved where the file's status cannot be read.
///
/// `knownAt` is the status at which the file was last seen to need no backup: read as a document with that
/// element, saved, or kept. While the file still has it, it is not read again; a peer who has written the
/// file since has changed it. It then takes the status of the file that is kept or saved.
bool saveKeepingUnreadable(const VrelXmlDocument& document, const VrelFilename& file, bool wasUnreadable,
                           std::optional<VrelOs::FileStatus>& knownAt);

}  // namespace VrelDataSharing
