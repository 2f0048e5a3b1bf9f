#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Paths as text, in the three styles "/a/b", "C:\a\b" and "\\server\share\a" (or "//server/share/a"). Both
// separators are accepted everywhere. Nothing here touches the disk.
namespace VrelOs {

inline bool isSeparator(wchar_t c) { return c == L'/' || c == L'\\'; }

/// The root with the separator that follows it; empty for a relative path.
std::wstring_view rootOf(std::wstring_view path);

/// The names after the root, "." and ".." included.
std::vector<std::wstring_view> namesOf(std::wstring_view path);

inline bool isAbsolutePath(std::wstring_view path) { return !rootOf(path).empty(); }

/// The separator of the path's style.
wchar_t separatorOf(std::wstring_view path);

/// Appends in the style of the left side. An empty side leaves the other as it is.
std::wstring joinPath(std::wstring_view left, std::wstring_view right);

/// One style of separator, none at the end but the root's, and no "." or ".." that can be resolved.
std::wstring normalizePath(std::wstring_view path);

/// Drops one trailing separator, unless it is the root's.
std::wstring_view withoutTrailingSeparator(std::wstring_view path);

/// Without case and without a trailing separator, so that every spelling of one path hashes alike.
std::size_t hashPathNoCase(std::wstring_view path);

/// The way from a folder to a file, as ".\P1\a.drawing" or "..\b.drawing"; nothing when the two do not
/// share a root.
std::optional<std::wstring> relativePath(std::wstring_view fromFolder, std::wstring_view toFile);

}  // namespace VrelOs
