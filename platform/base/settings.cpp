#include "platform/base/settings.h"

#include <mutex>

#include "platform/os/immortal.h"
#include "platform/os/text.h"

using VrelOs::RegistryKey;
using VrelOs::RegistryRoot;

namespace {

RegistryKey familyKey(RegistryRoot root, const std::wstring& subKey) {
    return RegistryKey(root, L"Software\\Tarvik\\Settings").subKey(subKey);
}

RegistryKey optionsKey() { return familyKey(RegistryRoot::CurrentUser, L"Options"); }

struct ProjectState {
    std::mutex mutex;
    VrelProjectDrawingFolders folders;
};

ProjectState& projectState() {
    static VrelOs::Immortal<ProjectState> state;
    return *state;
}

}  // namespace

std::uint32_t VrelRegistryKey::readDword(const std::wstring& subKey, const std::wstring& name,
                                         std::uint32_t fallback, bool orMachineValue) const {
    auto text = familyKey(RegistryRoot::CurrentUser, subKey).read(name);
    if (!text && orMachineValue)
        text = familyKey(RegistryRoot::LocalMachine, subKey).read(name);
    return VrelOs::parseNumber<std::uint32_t>(text.value_or(L"")).value_or(fallback);
}

bool VrelRegistryKey::readBool(const std::wstring& subKey, const std::wstring& name, bool fallback,
                               bool orMachineValue) const {
    return readDword(subKey, name, fallback, orMachineValue) != 0;
}

bool VrelRegistryKey::writeDword(const std::wstring& subKey, const std::wstring& name,
                                 std::uint32_t value) const {
    return familyKey(RegistryRoot::CurrentUser, subKey).write(name, std::to_wstring(value));
}

bool VrelRegistryKey::writeBool(const std::wstring& subKey, const std::wstring& name, bool value) const {
    return writeDword(subKey, name, value);
}

std::wstring getUserSettingsKeyPath() { return L"Software\\Tarvik\\Settings\\Base"; }

bool readRegistryString(RegistryRoot root, const std::wstring& keyPath, const std::wstring& name,
                        std::wstring& text) {
    const auto value = RegistryKey(root, keyPath).read(name);
    text = value.value_or(text);
    return value.has_value();
}

void getIntegerOption(const std::wstring& name, int& value) {
    value = VrelOs::parseNumber<int>(optionsKey().read(name).value_or(L"")).value_or(value);
}

void getBooleanOption(const std::wstring& name, bool& value) {
    int number = value;
    getIntegerOption(name, number);
    value = number != 0;
}

bool setOption(const std::wstring& name, int value) {
    return optionsKey().write(name, std::to_wstring(value));
}

VrelProjectDrawingFolders getProjectDrawingFolders() {
    const std::scoped_lock lock(projectState().mutex);
    return projectState().folders;
}

void setProjectDrawingFolders(bool bothGiven, const std::wstring& server, const std::wstring& user) {
    const std::scoped_lock lock(projectState().mutex);
    projectState().folders = {bothGiven, server, user};
}

void noteCurrentProjectIdentity() { setProjectDrawingFolders(/*bothGiven=*/false, L"", L""); }

bool rereadKnownProjectIds() {
    bool reread = false;
    getBooleanOption(L"RereadKnownProjectIds", reread);
    return reread;
}
