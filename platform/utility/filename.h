#pragma once

#include <compare>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/os/files.h"

/// The path of a file or folder, in any of the styles of "platform/os/path_text.h". The text is kept as it
/// was given, and two paths compare as their texts do.
class VrelFilename {
public:
    VrelFilename() = default;
    explicit VrelFilename(std::wstring text) : m_text(std::move(text)) {}

    const std::wstring& text() const { return m_text; }
    bool empty() const { return m_text.empty(); }
    bool operator==(const VrelFilename&) const = default;
    std::strong_ordering operator<=>(const VrelFilename& other) const { return m_text <=> other.m_text; }

    /// Joins in this path's style. An empty component adds nothing.
    VrelFilename operator+(std::wstring_view component) const;
    VrelFilename& operator+=(std::wstring_view component);

    bool isUNC() const { return m_text.starts_with(L"\\\\"); }
    /// Empty for a root.
    std::wstring leafName() const;
    /// With the dot; empty when there is none.
    std::wstring extension() const;
    VrelFilename folder() const;
    /// The root, when there is one, and then every name.
    std::vector<std::wstring> splitComponents() const;

    /// A root stays as it is.
    void removeLastComponent();
    void normalize();
    /// Normalises, and ends the path with a separator.
    void normalizeFolder();
    /// False, and no change, when the path is empty or neither it nor the base is absolute.
    bool makeAbsolute(const VrelFilename& base);

    bool exists() const;
    /// It exists and may be read.
    bool isAccessible() const;
    std::optional<VrelOs::FileStatus> getAttributeData() const;
    /// The same for all the paths that lead to one file.
    VrelFilename canonical() const;

private:
    std::wstring m_text;
};
