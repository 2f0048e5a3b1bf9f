/*
 * Keeps one process-wide set of callbacks, which the setters replace one at a time and the
 * platform reads through a constant reference.
 */
#include "platform/base/callbacks.h"

#include "platform/os/immortal.h"

namespace {

VrelShortcutCallbacks& callbacks() {
    static VrelOs::Immortal<VrelShortcutCallbacks> instance;
    return *instance;
}

}  // namespace

const VrelShortcutCallbacks& shortcutCallbacks() { return callbacks(); }

// Replaces the earlier provider; passing an empty function takes it away, so callers must test a
// callback before using it. The other setters work alike.
void setShortcutValueProvider(decltype(VrelShortcutCallbacks::valueProvider) provider) {
    callbacks().valueProvider = std::move(provider);
}

void setShortcutKeyProvider(decltype(VrelShortcutCallbacks::keyProvider) provider) {
    callbacks().keyProvider = std::move(provider);
}

void setSharedClassTest(decltype(VrelShortcutCallbacks::sharedClassTest) test) {
    callbacks().sharedClassTest = std::move(test);
}

void setReferenceKeyUpdater(decltype(VrelShortcutCallbacks::referenceKeyUpdater) updater) {
    callbacks().referenceKeyUpdater = std::move(updater);
}

void setDrawingProjectActivator(decltype(VrelShortcutCallbacks::drawingProjectActivator) activator) {
    callbacks().drawingProjectActivator = std::move(activator);
}

// A null registrar is accepted and does nothing.
void registerDependencies(std::unique_ptr<VrelDataSharing::QmxRegisteringDependenciesAbstract>& registrar) {
    if (registrar)
        registrar->loadDependencies();
}
