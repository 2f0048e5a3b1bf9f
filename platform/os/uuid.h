#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace VrelOs {

struct Uuid {
    std::uint32_t timeLow = 0;
    std::uint16_t timeMid = 0;
    std::uint16_t timeHigh = 0;
    std::array<std::uint8_t, 8> tail{};
};

/// Nothing when the system has no randomness to give.
std::optional<Uuid> createUuid();

/// A new UUID in its lower-case 8-4-4-4-12 form. Throws when the system has no randomness to give.
std::wstring newUuidText();

/// Never 0. Throws when the system has no randomness to give.
std::uint64_t randomNumber();

}  // namespace VrelOs
