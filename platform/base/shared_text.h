#pragma once

#include <memory>
#include <string>

/// An unchanging text that copies share: for the paths and class names that many shortcuts hold alike, so
/// that a large project keeps one copy of each. Copies may be used on separate threads.
class VrelSharedText {
public:
    VrelSharedText() = default;
    explicit VrelSharedText(std::wstring text)
        : m_text(text.empty() ? nullptr : std::make_shared<const std::wstring>(std::move(text))) {}

    const std::wstring& text() const { return m_text ? *m_text : kEmpty; }

private:
    static inline const std::wstring kEmpty;
    std::shared_ptr<const std::wstring> m_text;  ///< Null for the empty text.
};
