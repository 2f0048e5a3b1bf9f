// What happens when the host loads and unloads the module.

#include "manager/access.h"
#include "platform/base/callbacks.h"

namespace VrelDataSharing {
namespace {

// The utils are fetched at each call and not kept from load time, so loading the module does not
// yet need a manager.
VrelDataShortcutValue* provideShortcutValue(const VrelDataShortcutKey& key, const std::wstring& name) {
    return activeUtils()->getValueForKey(key, name);
}

VrelDataShortcutKey* provideShortcutKey(const VrelDataShortcutValue& value) {
    return VrelDataSharingUtils::getKeyForValue(value);
}

bool testSharedClass(ZkRxClass* cls) { return theManager().isRegisteredClass(cls); }

void updateReferenceKey(const VrelDataShortcutKey& key, VrelDataShortcutKey* newKey,
                        VrelDataShortcutValue* newValue) {
    activeUtils()->updateShortcutFromKey(key, newKey, newValue);
}

bool activateDrawingProject(ZkDbDatabase* drawing) { return activeUtils()->reloadProjectOfDrawing(drawing); }

enum class LoaderEvent { ProcessDetach, ProcessAttach };

void DllMain(LoaderEvent event) {
    if (event == LoaderEvent::ProcessAttach) {
        VrelDataSharingUtils::registerCallbacks();
    } else {
        VrelDataSharingUtils::unregisterCallbacks();
    }
}

// Runs while the shared object is being loaded, before any caller can use the module, so the work
// here is kept to filling the callback slots.
[[gnu::constructor]] void onLoad() { DllMain(LoaderEvent::ProcessAttach); }

[[gnu::destructor]] void onUnload() { DllMain(LoaderEvent::ProcessDetach); }

}  // namespace

// Every slot filled here must also be emptied in unregisterCallbacks, or the platform could call a
// function of a module that is no longer loaded.
void VrelDataSharingUtils::registerCallbacks() {
    setShortcutValueProvider(provideShortcutValue);
    setShortcutKeyProvider(provideShortcutKey);
    setSharedClassTest(testSharedClass);
    setReferenceKeyUpdater(updateReferenceKey);
    setDrawingProjectActivator(activateDrawingProject);
}

// Runs twice at process exit, from the manager's destructor and from the unload handler. The
// second pass merely empties slots that are already empty.
void VrelDataSharingUtils::unregisterCallbacks() {
    setShortcutValueProvider({});
    setShortcutKeyProvider({});
    setSharedClassTest({});
    setReferenceKeyUpdater({});
    setDrawingProjectActivator({});
}

}  // namespace VrelDataSharing
