#pragma once

#include <atomic>
#include <memory>
#include <string>

/// An unchanging text that copies share: for the paths and class names that many shortcuts hold alike, so
/// that a large project keeps one copy of each. Copies may be used on separate threads.
class VrelSharedText {
public:
    VrelSharedText() = default;
    explicit VrelSharedText(std::wstring text)
        : m_shared(text.empty() ? nullptr : std::make_shared<const Shared>(std::move(text))) {}

    const std::wstring& text() const { return m_shared ? m_shared->text : kEmpty; }

    /// Whether the two are copies of one text, which then needs no comparing.
    bool isSameAs(const VrelSharedText& other) const { return m_shared == other.m_shared; }

    /// The text's hash as a path, without case and without a trailing separator: taken once for all copies,
    /// so that the many shortcuts of one drawing are stored without hashing its path again and again.
    std::size_t pathHash() const;

private:
    struct Shared {
        explicit Shared(std::wstring value) : text(std::move(value)) {}
        const std::wstring text;
        mutable std::atomic<std::size_t> pathHash = 0;
        mutable std::atomic<bool> pathHashed = false;
    };

    static inline const std::wstring kEmpty;
    std::shared_ptr<const Shared> m_shared;  ///< Null for the empty text.
};
