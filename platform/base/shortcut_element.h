#pragma once

#include "platform/base/shortcut_key.h"
#include "platform/base/shortcut_value.h"
#include "platform/utility/xml.h"

// How a shortcut stands in files. Everything here is thread-safe.

/// Appends one "Shortcut" element. The value's file path and dependences are no part of it.
void writeShortcutElement(VrelXmlNode parent, const VrelDataShortcutKey& key,
                          const VrelDataShortcutValue& value);

/// Fills key and value from a "Shortcut" element; false, and no change, when it names no class or no handle.
/// An element with only a relative source path has it resolved against `workingFolder`.
bool readShortcutElement(VrelXmlNode element, const std::wstring& workingFolder,
                         const std::wstring& projectDescription, const std::wstring& filePath,
                         VrelDataShortcutKey& key, VrelDataShortcutValue& value);

/// Turns a name into a stem that is valid on Linux and Windows and leaves room for a UUID and an extension.
void sanitizeFileName(std::wstring& name);

/// Resolves a relative path against the folder and leaves any other alone.
std::wstring translatePathForWorkingFolder(const std::wstring& workingFolder, const std::wstring& path);

/// The form in which drawing paths are kept and compared.
std::wstring translateDrawingPath(const std::wstring& path);
