#pragma once

#include "datashortcut/export.h"
#include "platform/utility/filename.h"

namespace VrelDataSharing {

/// The callbacks of the shortcut store. When a write callback returns, the write answers false.
class VREL_EXPORT VrelDataObjectFilerContextual {
public:
    virtual ~VrelDataObjectFilerContextual();

    /// Throws `kWriteAccessDenied`.
    virtual void onWriteAccessDenied(const VrelFilename& file);
    /// Throws `kWriteFailed`.
    virtual void onWriteFailed(const VrelFilename& file);
    /// Called on the loading thread, when a background load has filled the store.
    virtual void onLoadFinished();
};

}  // namespace VrelDataSharing
