#include "datashortcut/filer_contextual.h"
#include "datashortcut/errors.h"

namespace VrelDataSharing {

VrelDataObjectFilerContextual::~VrelDataObjectFilerContextual() = default;

void VrelDataObjectFilerContextual::onWriteAccessDenied(const VrelFilename&) {
    throw DataShortcutAPIException(kWriteAccessDenied);
}

void VrelDataObjectFilerContextual::onWriteFailed(const VrelFilename&) {
    throw DataShortcutAPIException(kWriteFailed);
}

void VrelDataObjectFilerContextual::onLoadFinished() {}

}  // namespace VrelDataSharing
