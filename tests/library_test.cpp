#include <dlfcn.h>

#include "platform/base/callbacks.h"
#include "platform/objects/alignment.h"
#include "tests/support/sandbox.h"

namespace {

class Library : public Sandbox {};

int callbacksSet() {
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
        EXPECT_EQ(dlopen(MODULE_FILE, RTLD_NOW | RTLD_NOLOAD), nullptr) << "it is still mapped";
    }
}

}  // namespace
