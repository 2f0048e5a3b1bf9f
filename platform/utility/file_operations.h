#pragma once

#include "platform/utility/filename.h"

namespace VrelWin32Utils {

/// A regular file, not a folder.
bool fileExists(const VrelFilename& path);

/// Replaces an existing target, all or nothing.
bool copyFile(const VrelFilename& source, const VrelFilename& target);

/// Makes the missing parents too. True when the folder exists afterwards.
bool createFolder(const VrelFilename& folder);

/// Whether a cloud-drive tool is installed at all.
bool canUseSynquel();

/// Whether folders can be made in the cloud workspace without the tool: it is a writable local folder.
bool testWorkspacePath(const std::wstring& workspace);

}  // namespace VrelWin32Utils
