#pragma once

#include <charconv>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

/// The operating system, behind one narrow seam. Everything in this namespace is thread-safe.
namespace VrelOs {

/// A byte that is not UTF-8 becomes one of U+DC80 to U+DCFF, and `toUtf8` turns it back.
std::wstring fromUtf8(std::string_view bytes);
std::string toUtf8(std::wstring_view text);

/// Letter case is that of all of Unicode, whatever the locale of the process.
std::wstring foldCase(std::wstring_view text);
int compareNoCase(std::wstring_view a, std::wstring_view b);
bool startsWithNoCase(std::wstring_view text, std::wstring_view prefix);

inline bool equalsNoCase(std::wstring_view a, std::wstring_view b) {
    return a.size() == b.size() && compareNoCase(a, b) == 0;
}

struct LessNoCase {
    using is_transparent = void;
    bool operator()(std::wstring_view a, std::wstring_view b) const { return compareNoCase(a, b) < 0; }
};

/// For hashed containers: texts that are equal without case have equal hashes.
std::size_t hashNoCase(std::wstring_view text);

struct HashNoCase {
    using is_transparent = void;
    std::size_t operator()(std::wstring_view text) const { return hashNoCase(text); }
};

struct EqualNoCase {
    using is_transparent = void;
    bool operator()(std::wstring_view a, std::wstring_view b) const { return equalsNoCase(a, b); }
};

/// The non-empty fields between any of the separators, as views into the text.
std::vector<std::wstring_view> splitFields(std::wstring_view text, std::wstring_view separators);

/// Writes every byte but letters, digits and those of `kept` as %XX.
std::string percentEncode(std::string_view bytes, std::string_view kept);
std::string percentDecode(std::string_view encoded);

/// Nothing unless the whole text is a decimal number that the type can hold.
template <class Number>
std::optional<Number> parseNumber(std::wstring_view text) {
    const std::string digits = toUtf8(text);
    const char* const last = digits.data() + digits.size();
    Number number{};
    const auto [end, error] = std::from_chars(digits.data(), last, number);
    return error == std::errc() && end == last ? std::optional(number) : std::nullopt;
}

}  // namespace VrelOs
