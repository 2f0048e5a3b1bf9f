#pragma once

#include "platform/base/resource_string.h"

namespace VrelDataSharing {

/// The module's texts in the product's resources. Each is a format with one argument.
enum MessageId : unsigned {
    kMsgSourceObjectFoundByHandle = 8772,
    kMsgSourceObjectFoundByName = 8773,
    kMsgCreatingReference = 8787,
    kMsgSourceNotAvailable = 8788,
    kMsgReferenceCreationFailed = 8789,
    kMsgReferenceAlreadyExists = 8790,
    kMsgReferenceCreated = 8791,
    kMsgSourceCorridorOutOfDateTitle = 8792,
    kMsgSourceCorridorOutOfDate = 8793,
    kMsgBaseLineNotMapped = 8794,
};

inline QelResString loadMessage(MessageId id) { return {L"VrelLand130", id}; }

}  // namespace VrelDataSharing
