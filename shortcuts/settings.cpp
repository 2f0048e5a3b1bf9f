/*
 * Reads and writes the settings that the shortcuts depend on, and reads search paths and the
 * project directory from the host product's registry keys. The two on/off settings go through
 * `Switch`, which holds a key and a value name and turns 16-bit flags into stored booleans. Search
 * paths are looked up below the user's current profile, which has to be found first.
 */
#include "platform/base/settings.h"

#include <fmt/printf.h>
#include <fmt/xchar.h>

#include <algorithm>

#include "datashortcut/utils.h"
#include "platform/host/application.h"

using VrelOs::RegistryKey;
using VrelOs::RegistryRoot;

namespace VrelDataSharing {
namespace {

constexpr std::uint32_t kDefaultMaximumThreads = 32;

/// A switch in the user's settings that is on until it is set.
struct Switch {
    // The result is true in every case, so it says nothing about whether a value was stored; the
    // answer is in `on`, as exactly 1 or 0.
    bool read(std::int16_t& on, bool passThrough) const {
        on = VrelRegistryKey::openRoot().readBool(subKey, name, /*fallback=*/true, passThrough) ? 1 : 0;
        return true;
    }

    // Any non-zero flag is stored as on, so -1 written here is read back as 1.
    bool write(std::int16_t on) const { return VrelRegistryKey::openRoot().writeBool(subKey, name, on != 0); }

    std::wstring subKey;
    std::wstring name;
};

Switch associateSwitch() {
    return {L"Terrova\\DataShortcut\\AssociateShortcutProject", L"ShortcutAssociateEnable"};
}

Switch nodeShownSwitch() {
    return {fmt::sprintf(L"Preferences\\%s", L"VrelUiBase130"), L"DataShortcutNodeShown"};
}

}  // namespace

std::uint32_t VrelDataSharingUtils::getMaximumThreads4ReadingShortcuts(bool passThrough) {
    const std::uint32_t limit = VrelRegistryKey::openRoot().readDword(
        L"Terrova\\DataShortcut", L"MaximumThreads4ReadingShortcuts", kDefaultMaximumThreads, passThrough);
    // A stored 0 becomes 1, so that there is always a thread to do the reading. No upper bound is
    // set here; `Throttle` caps its own tasks.
    return std::max<std::uint32_t>(limit, 1);
}

bool VrelDataSharingUtils::getShortcutAssociateEnable(std::int16_t& on, bool passThrough) {
    return associateSwitch().read(on, passThrough);
}

bool VrelDataSharingUtils::setShortcutAssociateEnable(std::int16_t on, bool /*passThrough*/) {
    return associateSwitch().write(on);
}

bool VrelDataSharingUtils::getDataShortcutNodeShown(std::int16_t& shown, bool passThrough) {
    return nodeShownSwitch().read(shown, passThrough);
}

bool VrelDataSharingUtils::setDataShortcutNodeShown(std::int16_t shown) {
    return nodeShownSwitch().write(shown);
}

VrelFilename VrelDataSharingUtils::getProjDir() {
    const std::wstring key =
        zkdbHostApplicationServices()->getMachineRegistryProductRootKey() + L"\\QEL\\Directories";
    return VrelFilename(QelRegistryReader(RegistryRoot::LocalMachine, key).readString(L"ProjDir"));
}

std::optional<RegistryKey> VrelDataSharingUtils::openCurrentProfileKey() {
    const RegistryKey product(RegistryRoot::CurrentUser,
                              zkdbHostApplicationServices()->getUserRegistryProductRootKey());
    // Without the product's key there is no profile to look for, and no profile key is created
    // below it.
    if (!product.exists())
        return std::nullopt;
    const RegistryKey profiles = product.subKey(L"Profiles");
    // The unnamed value of the Profiles key names the current profile. If it is missing or empty,
    // the host's name for an unnamed profile is used.
    const std::wstring name = profiles.read(L"").value_or(L"");
    const RegistryKey profile = profiles.subKey(name.empty() ? L"<<Unnamed Profile>>" : name);
    return profile.create() ? std::optional(profile) : std::nullopt;
}

void VrelDataSharingUtils::getRefSearchPaths(std::vector<std::wstring>& paths) {
    const std::optional<RegistryKey> profile = openCurrentProfileKey();
    if (!profile)
        return;
    const RegistryKey settings = profile->subKey(L"Project Settings");
    // Paths are appended, so what the caller already has in the vector stays in front. A list
    // "C:\A;D:\B" adds two entries, and a path named by two projects appears twice.
    for (const std::wstring& name : settings.subKeyNames()) {
        const std::wstring list = settings.subKey(name).read(L"RefSearchPath").value_or(L"");
        for (const std::wstring_view path : VrelOs::splitFields(list, L";"))
            paths.emplace_back(path);
    }
}

}  // namespace VrelDataSharing
