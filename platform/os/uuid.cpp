/*
 * Draws random UUIDs from Boost and hands them out as fields, text or a number. Only `createUuid`
 * turns a lack of entropy into an empty answer; the others let the exception through.
 */
#include "platform/os/uuid.h"

#include <algorithm>
#include <boost/uuid/random_generator.hpp>
#include <boost/uuid/uuid_io.hpp>
#include <numeric>

namespace VrelOs {
namespace {

boost::uuids::uuid generate() { return boost::uuids::random_generator()(); }

// Reads the bytes with the highest first: 0x12, 0x34 give 0x1234.
template <class Number>
Number fieldAt(const boost::uuids::uuid& uuid, std::size_t offset) {
    return std::accumulate(
        uuid.begin() + offset, uuid.begin() + offset + sizeof(Number), Number{},
        [](Number field, std::uint8_t byte) { return static_cast<Number>(field << 8 | byte); });
}

}  // namespace

std::optional<Uuid> createUuid() {
    try {
        const boost::uuids::uuid bytes = generate();
        Uuid uuid{fieldAt<std::uint32_t>(bytes, 0), fieldAt<std::uint16_t>(bytes, 4),
                  fieldAt<std::uint16_t>(bytes, 6)};
        std::copy(bytes.begin() + 8, bytes.end(), uuid.tail.begin());
        return uuid;
    } catch (const boost::uuids::entropy_error&) {
        return std::nullopt;
    }
}

std::wstring newUuidText() { return boost::uuids::to_wstring(generate()); }

std::uint64_t randomNumber() {
    const boost::uuids::uuid bytes = generate();
    // Folding the halves together pairs the fixed version and variant bits with random ones. A
    // result of 0 becomes 1.
    return std::max<std::uint64_t>(fieldAt<std::uint64_t>(bytes, 0) ^ fieldAt<std::uint64_t>(bytes, 8), 1);
}

}  // namespace VrelOs
