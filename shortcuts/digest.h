#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string_view>

#include "platform/os/files.h"

namespace VrelDataSharing {

/// Mixes numbers and texts into one 64-bit digest, each in its place.
class Digest {
public:
    Digest& add(std::uint64_t number) {
        m_state = mixed(m_state ^ (number + 0x9e3779b97f4a7c15 + (m_state << 6) + (m_state >> 2)));
        return *this;
    }
    Digest& add(std::wstring_view text) { return add(std::hash<std::wstring_view>{}(text)).add(text.size()); }
    Digest& add(std::string_view bytes) {
        return add(std::hash<std::string_view>{}(bytes)).add(bytes.size());
    }
    std::uint64_t value() const { return m_state; }

private:
    static std::uint64_t mixed(std::uint64_t x) {
        x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9;
        x = (x ^ (x >> 27)) * 0x94d049bb133111eb;
        return x ^ (x >> 31);
    }

    std::uint64_t m_state = 0;
};

/// How long after a write a file's signature (size, file number and change time in nanoseconds) may still be
/// left as it is by another write: the coarsest timestamps that project shares keep.
constexpr std::chrono::seconds kSignatureSettling{2};

using VrelOs::nanosecondsNow;

/// Whether a file was found, and last changed long enough before `since` that no write can since have left
/// its signature as it was.
inline bool hasSettled(const VrelOs::FileStatus& status, std::int64_t since) {
    return status.exists() &&
           status.changeTime < since - std::chrono::nanoseconds(kSignatureSettling).count();
}

}  // namespace VrelDataSharing
