/*
 * Keeps the registry as a text file of UTF-8 lines, whose fields are percent-encoded and separated
 * by tabs. Lookups parse the whole file anew and take no lock. Changes go through `storeLine`,
 * which holds an exclusive lock while it reads the file again, drops the value's old lines,
 * appends the new one and replaces the file. A key exists as soon as a whole line names it or a
 * key below it.
 */
#include "platform/os/registry.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <set>

#include "platform/os/files.h"
#include "platform/os/native_path.h"
#include "platform/os/path_text.h"
#include "platform/os/posix.h"
#include "platform/os/text.h"

namespace VrelOs {
namespace {

/// A key alone, or key, name and value, separated by tabs.
using Line = std::vector<std::wstring>;

Line parseLine(std::string_view text) {
    Line fields;
    // At the last field `end` is npos, so `end + 1` wraps to 0 and nothing is removed. Even an
    // empty line gives one empty field, so `line[0]` exists for every parsed line.
    for (std::size_t end = 0; end != std::string_view::npos; text.remove_prefix(end + 1)) {
        end = text.find('\t');
        fields.push_back(fromUtf8(percentDecode(text.substr(0, end))));
    }
    return fields;
}

/// What an editor may have put around the lines: the writer puts neither, and escapes a carriage return
/// that a value holds.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr char kCarriageReturn = '\r';

struct Lines {
    std::vector<Line> whole;
    /// A last line without its line break was cut off, and its value could name something else: it is not
    /// read, but it is written back as it stands.
    std::string cut;
};

Lines parseLines(std::string_view text) {
    if (text.starts_with(kByteOrderMark))
        text.remove_prefix(kByteOrderMark.size());
    Lines lines;
    for (std::size_t end = 0; (end = text.find('\n')) != std::string_view::npos;
         text.remove_prefix(end + 1)) {
        std::string_view line = text.substr(0, end);
        if (line.ends_with(kCarriageReturn))
            line.remove_suffix(1);
        lines.whole.push_back(parseLine(line));
    }
    lines.cut = text;
    return lines;
}

std::string formatLines(const Lines& lines) {
    std::string text;
    for (const Line& line : lines.whole) {
        // Tabs, line breaks and percent signs inside a field are escaped: `50%` is written as
        // `50%25`. The tab after the last field then becomes the line break.
        for (const std::wstring& field : line)
            text += percentEncode(toUtf8(field), " \\/:;.,-_()<>") + '\t';
        text.back() = '\n';
    }
    // The cut text has no line break, so it must stay last, or the next line would merge with it.
    return text + lines.cut;
}

std::vector<Line> readLines() { return parseLines(readFile(registryFilePath()).value_or("")).whole; }

bool holdsValue(const Line& line, std::wstring_view key, std::wstring_view name) {
    return line.size() == 3 && equalsNoCase(line[0], key) && equalsNoCase(line[1], name);
}

std::wstring registryFolder() { return joinPath(userConfigFolder(), L"terrova"); }

/// Writers of all processes take turns through a lock on the file's folder.
bool storeLine(const Line& line) {
    createFolders(registryFolder());
    const posix::File folder(toNativePath(registryFolder()).value_or(""), O_RDONLY | O_DIRECTORY);
    if (!folder || TEMP_FAILURE_RETRY(::flock(folder.descriptor(), LOCK_EX)) != 0)
        return false;

    // Read only under the lock, or a line that another writer has just stored would be lost. A
    // file that exists but cannot be read ends the call, since saving would replace its content
    // with this one line.
    const auto text = readFile(registryFilePath());
    if (!text && fileStatus(registryFilePath()).kind != FileKind::Missing)
        return false;
    Lines lines = parseLines(text.value_or(""));
    // `read` answers with the first match, so older lines of the value must go. A key alone
    // removes nothing.
    std::erase_if(lines.whole,
                  [&](const Line& old) { return line.size() == 3 && holdsValue(old, line[0], line[1]); });
    lines.whole.push_back(line);
    return replaceFile(registryFilePath(), formatLines(lines)) == SaveResult::Saved;
}

}  // namespace

std::wstring registryFilePath() { return joinPath(registryFolder(), L"registry"); }

RegistryKey::RegistryKey(RegistryRoot root, std::wstring_view path)
    : m_path(root == RegistryRoot::CurrentUser ? L"user" : L"machine") {
    *this = subKey(path);
}

RegistryKey RegistryKey::subKey(std::wstring_view path) const {
    RegistryKey key = *this;
    for (const std::wstring_view name : splitFields(path, L"\\"))
        key.m_path.append(L"\\").append(name);
    return key;
}

// The added separators make names match whole: `user\App` is found in `user\App\Window`, but not
// in `user\Apple`.
bool RegistryKey::exists() const {
    return std::ranges::any_of(
        readLines(), [&](const Line& line) { return startsWithNoCase(line[0] + L'\\', m_path + L'\\'); });
}

bool RegistryKey::create() const { return exists() || storeLine({m_path}); }

std::vector<std::wstring> RegistryKey::subKeyNames() const {
    const std::wstring prefix = m_path + L'\\';
    std::set<std::wstring, LessNoCase> names;
    for (const Line& line : readLines()) {
        // With the prefix `user\`, the line `user\App\Window` gives `App`. Without a further
        // separator the count is huge, and `substr` stops at the end.
        if (startsWithNoCase(line[0], prefix))
            names.insert(line[0].substr(prefix.size(), line[0].find(L'\\', prefix.size()) - prefix.size()));
    }
    return {names.begin(), names.end()};
}

std::optional<std::wstring> RegistryKey::read(std::wstring_view name) const {
    for (const Line& line : readLines()) {
        if (holdsValue(line, m_path, name))
            return line[2];
    }
    return std::nullopt;
}

bool RegistryKey::write(std::wstring_view name, std::wstring_view value) const {
    return storeLine({m_path, std::wstring(name), std::wstring(value)});
}

}  // namespace VrelOs
