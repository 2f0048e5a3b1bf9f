#pragma once

#include <cstdint>

namespace VrelDataSharing {

/// The attribute of a drawing's data record that holds the id of its project.
inline constexpr std::uint32_t kDrawingProjectUuidAttribute = 0x040343F2;

enum VrelAssociationStatus : std::int32_t {
    kAssociationUnchanged = 0,
    kAssociationWritten = 69,
    kAssociationUnavailable = 340,
};

/// What `checkStorage` compares a path with. The calling commands choose among the first three.
enum VrelStorageCheck : std::int32_t {
    kCheckProjectA = 1,  ///< The working drawing, which must have been saved.
    kCheckProjectB = 4,
    kCheckProjectC = 10,
    kCheckTwoPaths = 11,        ///< The second path.
    kCheckAgainstDrawing = 15,  ///< The working drawing, if it has been saved.
};

}  // namespace VrelDataSharing
