#pragma once

#include <string>

/// A text of one of the product's resource modules.
class QelResString {
public:
    /// Empty when the module has no text of that id.
    QelResString(std::wstring_view module, unsigned id);

    const std::wstring& text() const { return m_text; }
    /// The text with its "%s" replaced.
    std::wstring format(const std::wstring& argument) const;

private:
    std::wstring m_text;
};
