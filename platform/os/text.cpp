/*
 * Converts between UTF-8 and wide text, compares text without case, and splits and escapes fields.
 * Bytes that are not valid UTF-8 travel through wide text as lone surrogates, so any byte string
 * survives `fromUtf8` followed by `toUtf8`. Comparison and hashing share `fold`, which keeps equal
 * texts at equal hashes. It maps one character to one character, so texts of different lengths are
 * never equal.
 */
#include "platform/os/text.h"

#include <fmt/core.h>
#include <utf8proc.h>

#include <algorithm>
#include <cstring>

namespace VrelOs {
namespace {

constexpr wchar_t kRawByteBase = 0xDC00;

bool isAscii(wchar_t c) { return c >= 0 && c < 0x80; }

bool standsForRawByte(wchar_t c) { return c >= kRawByteBase + 0x80 && c <= kRawByteBase + 0xFF; }

// Going through upper case first joins letters that have two lower-case forms: both `ς` and `σ`
// become `Σ`, then `σ`. Characters that stand for raw bytes are not valid code points and stay as
// they are.
wchar_t fold(wchar_t c) {
    if (isAscii(c))
        return c >= L'A' && c <= L'Z' ? c - L'A' + L'a' : c;
    // The dotted and the dotless i are letters of their own, not cases of the ASCII one.
    if (c == L'\u0130' || c == L'\u0131' || !utf8proc_codepoint_valid(c))
        return c;
    return utf8proc_tolower(utf8proc_toupper(c));
}

bool isAsciiLetterOrDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

}  // namespace

std::wstring fromUtf8(std::string_view bytes) {
    // Each character uses up at least one byte, so the byte count is room enough; the rest is cut
    // off at the end.
    std::wstring text(bytes.size(), L'\0');
    const auto* const data = reinterpret_cast<const utf8proc_uint8_t*>(bytes.data());
    const auto size = std::ssize(bytes);
    std::size_t count = 0;
    for (utf8proc_ssize_t at = 0; at < size;) {
        utf8proc_int32_t code = data[at];
        const utf8proc_ssize_t length = isAscii(code) ? 1 : utf8proc_iterate(data + at, size - at, &code);
        text[count++] = length > 0 ? code : kRawByteBase + data[at];
        at += std::max<utf8proc_ssize_t>(length, 1);
    }
    text.resize(count);
    return text;
}

std::string toUtf8(std::wstring_view text) {
    std::string bytes;
    bytes.reserve(text.size());
    for (const wchar_t c : text) {
        if (isAscii(c) || standsForRawByte(c)) {
            bytes += static_cast<char>(c & 0xFF);
        } else {
            utf8proc_uint8_t encoded[4];
            bytes.append(encoded, encoded + utf8proc_encode_char(c, encoded));
        }
    }
    return bytes;
}

std::wstring foldCase(std::wstring_view text) {
    std::wstring folded(text);
    std::ranges::transform(folded, folded.begin(), fold);
    return folded;
}

int compareNoCase(std::wstring_view a, std::wstring_view b) {
    if (a.data() == b.data() && a.size() == b.size())
        return 0;
    const std::size_t shared = std::min(a.size(), b.size());
    // Paths compared here mostly share a long beginning, which needs no folding.
    constexpr std::size_t kRun = 4;
    // Skips equal blocks of four characters. The first block that differs, perhaps only in case,
    // ends this, and the rest is compared one by one.
    std::size_t i = 0;
    while (i + kRun <= shared && std::memcmp(a.data() + i, b.data() + i, kRun * sizeof(wchar_t)) == 0)
        i += kRun;
    for (; i < shared; ++i) {
        if (a[i] == b[i])
            continue;
        const wchar_t left = fold(a[i]);
        const wchar_t right = fold(b[i]);
        if (left != right)
            return left < right ? -1 : 1;
    }
    // With the shared part equal, the shorter text comes first: `app` sorts before `Apple`.
    return a.size() < b.size() ? -1 : static_cast<int>(a.size() > b.size());
}

std::size_t hashNoCase(std::wstring_view text) {
    // FNV-1a over the folded characters.
    std::size_t hash = 14'695'981'039'346'656'037ULL;
    for (const wchar_t c : text)
        hash = (hash ^ static_cast<std::size_t>(fold(c))) * 1'099'511'628'211ULL;
    return hash;
}

bool startsWithNoCase(std::wstring_view text, std::wstring_view prefix) {
    // `substr` clamps, so a text shorter than the prefix gives a shorter piece, which the size
    // test of `equalsNoCase` turns down.
    return equalsNoCase(text.substr(0, prefix.size()), prefix);
}

std::vector<std::wstring_view> splitFields(std::wstring_view text, std::wstring_view separators) {
    std::vector<std::wstring_view> fields;
    for (auto at = text.begin(); at != text.end();) {
        const auto end = std::find_first_of(at, text.end(), separators.begin(), separators.end());
        if (end != at)
            fields.emplace_back(at, end);
        // Steps over the separator, but not past the end of the text.
        at = end == text.end() ? end : end + 1;
    }
    return fields;
}

std::string percentEncode(std::string_view bytes, std::string_view kept) {
    std::string encoded;
    for (const char c : bytes) {
        if (isAsciiLetterOrDigit(c) || kept.find(c) != std::string_view::npos) {
            encoded += c;
        } else {
            // The cast keeps bytes from 0x80 up from being formatted as negative numbers where
            // `char` is signed: 0xE9 gives `%E9`.
            encoded += fmt::format("%{:02X}", static_cast<unsigned char>(c));
        }
    }
    return encoded;
}

std::string percentDecode(std::string_view encoded) {
    std::string bytes;
    for (std::size_t i = 0; i < encoded.size(); ++i) {
        const char* const digits = encoded.data() + i + 1;
        unsigned char byte = 0;
        // Both digits must be there and be hexadecimal. `%41` gives `A`, while `%4G` and a final
        // `%4` are kept as they stand.
        const bool isEscape = encoded[i] == '%' && i + 2 < encoded.size() &&
                              std::from_chars(digits, digits + 2, byte, 16).ptr == digits + 2;
        bytes += isEscape ? static_cast<char>(byte) : encoded[i];
        i += isEscape ? 2 : 0;
    }
    return bytes;
}

}  // namespace VrelOs
