#include "platform/host/application.h"

#include <fmt/printf.h>
#include <fmt/xchar.h>

#include "platform/os/files.h"
#include "platform/os/immortal.h"
#include "platform/os/native_path.h"
#include "platform/os/path_text.h"
#include "platform/os/registry.h"

namespace {

constexpr const wchar_t* kProductKey = L"Software\\Tarvik\\Terrova\\13.0";

void installFolderValue(const VrelOs::RegistryKey& key, std::wstring_view name, const std::wstring& folder) {
    if (!key.read(name) && VrelOs::createFolders(folder) != VrelOs::FolderCreation::Failed)
        key.write(name, folder);
}

struct SystemVariables {
    std::mutex mutex;
    std::map<std::wstring, ZkVariableValue, VrelOs::LessNoCase> values;
};

SystemVariables& systemVariables() {
    static VrelOs::Immortal<SystemVariables> variables;
    return *variables;
}

}  // namespace

std::wstring ZkDbHostApplicationServices::getUserRegistryProductRootKey() const {
    installFolderValue({VrelOs::RegistryRoot::CurrentUser, kProductKey}, L"RoamableRootFolder",
                       VrelOs::joinPath(VrelOs::userConfigFolder(), L"terrova"));
    return kProductKey;
}

std::wstring ZkDbHostApplicationServices::getMachineRegistryProductRootKey() const {
    installFolderValue(
        VrelOs::RegistryKey(VrelOs::RegistryRoot::LocalMachine, kProductKey).subKey(L"QEL\\Directories"),
        L"ProjDir", VrelOs::joinPath(VrelOs::userDataFolder(), L"terrova/projects"));
    return kProductKey;
}

ZkDbHostApplicationServices* zkdbHostApplicationServices() {
    static ZkDbHostApplicationServices services;
    return &services;
}

VrelOs::Sink<std::wstring>& commandLineSink() {
    static VrelOs::Immortal<VrelOs::Sink<std::wstring>> sink(VrelOs::printLine);
    return *sink;
}

void zkutPrintf(const std::wstring& format, const std::wstring& argument) {
    commandLineSink().send(fmt::sprintf(format, argument));
}

std::optional<ZkVariableValue> zkedGetVar(const std::wstring& name) {
    const std::scoped_lock lock(systemVariables().mutex);
    const auto found = systemVariables().values.find(name);
    return found == systemVariables().values.end() ? std::nullopt : std::optional(found->second);
}

void zkedSetVar(const std::wstring& name, ZkVariableValue value) {
    const std::scoped_lock lock(systemVariables().mutex);
    systemVariables().values[name] = std::move(value);
}
