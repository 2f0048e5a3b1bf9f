#pragma once

#include <functional>
#include <memory>

#include "platform/base/shortcut_key.h"
#include "platform/base/shortcut_value.h"

/// The only way from the platform to the data-shortcut module. Each is empty while the module is not loaded.
/// The keys and values that the providers answer stay the module's: copy them before calling it again.
struct VrelShortcutCallbacks {
    std::function<VrelDataShortcutValue*(const VrelDataShortcutKey&, const std::wstring& name)> valueProvider;
    std::function<VrelDataShortcutKey*(const VrelDataShortcutValue&)> keyProvider;
    std::function<bool(ZkRxClass*)> sharedClassTest;
    std::function<void(const VrelDataShortcutKey& old, VrelDataShortcutKey*, VrelDataShortcutValue*)>
        referenceKeyUpdater;
    std::function<bool(ZkDbDatabase*)> drawingProjectActivator;
};

const VrelShortcutCallbacks& shortcutCallbacks();

void setShortcutValueProvider(decltype(VrelShortcutCallbacks::valueProvider) provider);
void setShortcutKeyProvider(decltype(VrelShortcutCallbacks::keyProvider) provider);
void setSharedClassTest(decltype(VrelShortcutCallbacks::sharedClassTest) test);
void setReferenceKeyUpdater(decltype(VrelShortcutCallbacks::referenceKeyUpdater) updater);
void setDrawingProjectActivator(decltype(VrelShortcutCallbacks::drawingProjectActivator) activator);

namespace VrelDataSharing {

class QmxRegisteringDependenciesAbstract {
public:
    virtual ~QmxRegisteringDependenciesAbstract() = default;
    virtual void loadDependencies() = 0;
};

}  // namespace VrelDataSharing

/// Runs the registrar at once and leaves it with the caller, so that nothing here outlives the caller's code.
void registerDependencies(std::unique_ptr<VrelDataSharing::QmxRegisteringDependenciesAbstract>& registrar);
