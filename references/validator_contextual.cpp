#include "datashortcut/validator_contextual.h"

namespace VrelDataSharing {

VrelDataObjectValidatorContextual::~VrelDataObjectValidatorContextual() = default;
void VrelDataObjectValidatorContextual::onValidationStart() {}
void VrelDataObjectValidatorContextual::onShortcutFileMissing(const std::wstring&, const std::wstring&) {}
void VrelDataObjectValidatorContextual::onProgressStart(std::uint64_t&) {}
void VrelDataObjectValidatorContextual::onValidationEnd(std::uint64_t&, std::uint64_t&) {}
void VrelDataObjectValidatorContextual::onSourceDrawingMissing(const VrelFilename&, const VrelShortcutPair&) {
}
void VrelDataObjectValidatorContextual::onSourceObjectMissing(const VrelShortcutPair&) {}
void VrelDataObjectValidatorContextual::onShortcutRemoved(const VrelShortcutPair&) {}
void VrelDataObjectValidatorContextual::onShortcutRenamed(std::wstring&, const VrelShortcutPair&) {}
void VrelDataObjectValidatorContextual::onDependenciesMissing(const VrelShortcutPair&, const std::wstring&) {}

VrelRenameAnswer VrelDataObjectValidatorContextual::askSourceObjectRenamed(const std::wstring&,
                                                                           const std::wstring&,
                                                                           const VrelShortcutPair&, int&) {
    return kRenameAbort;
}

}  // namespace VrelDataSharing
