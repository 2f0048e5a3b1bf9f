/*
 * Loads the module into the test process and checks that its five callbacks are set while it is
 * mapped and cleared when it goes, after dlclose as well as during process exit. The tests see the
 * module through shortcutCallbacks(), whose table belongs to the host side and can be read with no
 * module loaded. The exit test runs in a child process, since it has to end in std::exit.
 */
#include <dlfcn.h>

#include <cstdlib>

#include "platform/base/callbacks.h"
#include "platform/objects/alignment.h"
#include "tests/support/sandbox.h"

namespace {

class Library : public Sandbox {};

int callbacksSet() {
    // The binding has to name every member of the table, so a sixth callback would stop this from
    // compiling.
    const auto& [value, key, sharedClass, updater, activator] = shortcutCallbacks();
    return !!value + !!key + !!sharedClass + !!updater + !!activator;
}

TEST_F(Library, TheFiveCallbacksComeAndGoWithIt) {
    for (const bool usesManager : {false, true}) {
        ASSERT_EQ(callbacksSet(), 0);
        void* const module = dlopen(MODULE_FILE, RTLD_NOW);
        ASSERT_NE(module, nullptr) << dlerror();
        EXPECT_EQ(callbacksSet(), 5);
        EXPECT_THAT(filesIn(at(L"home")), IsEmpty()) << "loading alone must start nothing";
        if (usesManager) {
            EXPECT_TRUE(shortcutCallbacks().sharedClassTest(VrelDbAlignment::desc()));
            EXPECT_EQ(shortcutCallbacks().valueProvider({}, L""), nullptr);
        }

        ASSERT_EQ(dlclose(module), 0);
        EXPECT_EQ(callbacksSet(), 0);
        // RTLD_NOLOAD loads nothing and yields a handle just for a module that is still resident.
        EXPECT_EQ(dlopen(MODULE_FILE, RTLD_NOW | RTLD_NOLOAD), nullptr) << "it is still mapped";
    }
}

/// Like a static object of the host whose destructor asks the module, after the module's own statics.
void askTheModuleOnTheWayOut() {
    const auto& callbacks = shortcutCallbacks();
    if (callbacks.sharedClassTest)
        callbacks.sharedClassTest(VrelDbAlignment::desc());
    if (callbacks.valueProvider)
        callbacks.valueProvider({}, L"");
}

TEST_F(Library, AtProcessExitTheCallbacksGoBeforeTheManager) {
    EXPECT_EXIT(
        {
            if (!dlopen(MODULE_FILE, RTLD_NOW))
                std::_Exit(2);
            // Registered before the manager is made, so it runs after the manager is destroyed.
            std::atexit(askTheModuleOnTheWayOut);
            shortcutCallbacks().sharedClassTest(VrelDbAlignment::desc());
            std::exit(0);
        },
        ExitedWithCode(0), "");
}

}  // namespace
