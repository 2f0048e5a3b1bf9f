#pragma once

namespace Tolv {

/// What the host and the product's modules answer. Only `eOk` is success.
enum ErrorStatus {
    eOk = 0,
    eInvalidInput,
    eNoFileName,
    eFileAccessErr,
    eBadDrawingFile,
    eKeyNotFound,
    eNotOpenForWrite,
    eAmbiguousFileName,  ///< Another file's name differs from it only in case.
};

}  // namespace Tolv
