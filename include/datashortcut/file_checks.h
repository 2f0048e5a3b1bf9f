#pragma once

#include <string>

#include "datashortcut/export.h"

/// Whether a folder on the network can be reached. A read-only one can.
VREL_EXPORT bool isPathAccessible(const std::wstring& path);

/// False when the file is missing, is a folder, or is in use.
VREL_EXPORT bool canOpenExclusively(const std::wstring& path);
