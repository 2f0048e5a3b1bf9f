/*
 * Takes paths apart as text into a root and the names after it, and builds joining, normalizing
 * and comparing on those two. The views that are returned point into the caller's text, which must
 * outlive them.
 */
#include "platform/os/path_text.h"

#include <algorithm>

#include "platform/os/text.h"

namespace VrelOs {
namespace {

constexpr std::wstring_view kSeparators = L"/\\";

// "C:" and "C:\a" have a drive, while "C:a" has none and so counts as relative.
bool startsWithDrive(std::wstring_view path) {
    const auto isLetter = [](wchar_t c) { return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z'); };
    return path.size() >= 2 && isLetter(path[0]) && path[1] == L':' &&
           (path.size() == 2 || isSeparator(path[2]));
}

/// Two separators and a name: either separator, as the host takes both.
bool startsWithShare(std::wstring_view path) {
    return path.size() > 2 && isSeparator(path[0]) && isSeparator(path[1]) && !isSeparator(path[2]);
}

// The search starts behind the two leading separators. In "\\srv\d\a" the server ends at 5 and the
// share at 7, so the root is the first eight characters, "\\srv\d\".
std::wstring_view shareRootOf(std::wstring_view path) {
    const std::size_t serverEnd = path.find_first_of(kSeparators, 2);
    if (serverEnd == std::wstring_view::npos)
        return path;
    const std::size_t shareEnd = path.find_first_of(kSeparators, serverEnd + 1);
    return shareEnd == std::wstring_view::npos ? path : path.substr(0, shareEnd + 1);
}

// A ".." removes the name before it. With none left to remove it is dropped below a root but kept
// in a relative path: "/a/../../b" gives "b", "a/../../b" gives ".." and "b".
std::vector<std::wstring_view> resolvedNamesOf(std::wstring_view path) {
    std::vector<std::wstring_view> names;
    for (const std::wstring_view name : namesOf(path)) {
        const bool goesUp = name == L"..";
        if (goesUp && !names.empty() && names.back() != L"..") {
            names.pop_back();
        } else if (name != L"." && !(goesUp && isAbsolutePath(path))) {
            names.push_back(name);
        }
    }
    return names;
}

std::wstring normalizedRootOf(std::wstring_view path) {
    std::wstring root(rootOf(path));
    std::ranges::replace_if(root, isSeparator, separatorOf(path));
    // Gives "C:" and "C:\" the same root.
    if (!root.empty() && !isSeparator(root.back()))
        root += separatorOf(path);
    return root;
}

void appendName(std::wstring& path, std::wstring_view name, wchar_t separator) {
    if (!path.empty() && !isSeparator(path.back()))
        path += separator;
    path += name;
}

}  // namespace

std::wstring_view rootOf(std::wstring_view path) {
    // Must come before the test for "/", which "//server/share" would pass too.
    if (startsWithShare(path))
        return shareRootOf(path);
    if (path.starts_with(L'/'))
        return path.substr(0, 1);
    return path.substr(0, startsWithDrive(path) ? 3 : 0);
}

std::vector<std::wstring_view> namesOf(std::wstring_view path) {
    return splitFields(path.substr(rootOf(path).size()), kSeparators);
}

// Drives and shares use '\' however they are spelled. Other paths keep the first separator they
// contain, or '/' where they have none.
wchar_t separatorOf(std::wstring_view path) {
    if (startsWithDrive(path) || startsWithShare(path))
        return L'\\';
    const auto first = std::ranges::find_if(path, isSeparator);
    return first == path.end() ? L'/' : *first;
}

std::wstring joinPath(std::wstring_view left, std::wstring_view right) {
    if (left.empty())
        return std::wstring(right);
    std::wstring joined;
    joined.reserve(left.size() + 1 + right.size());
    joined += left;
    for (const std::wstring_view name : splitFields(right, kSeparators))
        appendName(joined, name, separatorOf(left));
    return joined;
}

std::wstring normalizePath(std::wstring_view path) {
    std::wstring normal = normalizedRootOf(path);
    normal.reserve(path.size());
    for (const std::wstring_view name : resolvedNamesOf(path))
        appendName(normal, name, separatorOf(path));
    // Names that cancel out, as in "a/..", leave ".", while an empty path stays empty.
    return normal.empty() && !path.empty() ? L"." : normal;
}

std::wstring_view withoutTrailingSeparator(std::wstring_view path) {
    // The root "C:\" is as long as the whole path and keeps its separator; "C:\a\" loses it.
    if (!path.empty() && isSeparator(path.back()) && path.size() > rootOf(path).size())
        path.remove_suffix(1);
    return path;
}

std::size_t hashPathNoCase(std::wstring_view path) { return hashNoCase(withoutTrailingSeparator(path)); }

std::optional<std::wstring> relativePath(std::wstring_view fromFolder, std::wstring_view toFile) {
    if (!isAbsolutePath(fromFolder) || !equalsNoCase(normalizedRootOf(fromFolder), normalizedRootOf(toFile)))
        return std::nullopt;

    // Both paths are absolute by now, so no ".." is left in either, and each name remaining in
    // `from` costs one step up. From "C:\a\b" to "C:\a\P1\c" only "a" is shared, which gives
    // "..\P1\c".
    const auto from = resolvedNamesOf(fromFolder);
    const auto to = resolvedNamesOf(toFile);
    auto [up, down] = std::ranges::mismatch(from, to, equalsNoCase);
    // Where the whole folder is shared the way starts with ".". It is written with '\' whatever
    // style the two paths have.
    std::wstring way = up == from.end() ? L"." : L"";
    for (; up != from.end(); ++up)
        appendName(way, L"..", L'\\');
    for (; down != to.end(); ++down)
        appendName(way, *down, L'\\');
    return way;
}

}  // namespace VrelOs
