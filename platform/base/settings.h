#pragma once

#include <cstdint>
#include <string>

#include "platform/os/registry.h"

// The user's settings. Nothing is cached, and everything is thread-safe.

/// The values below the settings key of the product family.
class VrelRegistryKey {
public:
    static VrelRegistryKey openRoot() { return {}; }

    /// With `orMachineValue`, a value that the user has not set is looked for among the machine's. One that
    /// is absent or no number gives the fallback.
    std::uint32_t readDword(const std::wstring& subKey, const std::wstring& name, std::uint32_t fallback,
                            bool orMachineValue) const;
    bool readBool(const std::wstring& subKey, const std::wstring& name, bool fallback,
                  bool orMachineValue) const;
    bool writeDword(const std::wstring& subKey, const std::wstring& name, std::uint32_t value) const;
    bool writeBool(const std::wstring& subKey, const std::wstring& name, bool value) const;
};

class QelRegistryReader {
public:
    QelRegistryReader(VrelOs::RegistryRoot root, const std::wstring& keyPath) : m_key(root, keyPath) {}

    /// Empty when absent.
    std::wstring readString(const std::wstring& name) const { return m_key.read(name).value_or(L""); }

private:
    VrelOs::RegistryKey m_key;
};

/// The base module's own key, below the current user's root.
std::wstring getUserSettingsKeyPath();
bool readRegistryString(VrelOs::RegistryRoot root, const std::wstring& keyPath, const std::wstring& name,
                        std::wstring& text);

/// The options of the settings store. The getters leave `value` alone when the option is absent.
void getIntegerOption(const std::wstring& name, int& value);
void getBooleanOption(const std::wstring& name, bool& value);
bool setOption(const std::wstring& name, int value);

/// The drawing folders of the project that was last opened or updated.
struct VrelProjectDrawingFolders {
    bool bothGiven = false;
    std::wstring server;
    std::wstring user;

    bool operator==(const VrelProjectDrawingFolders&) const = default;
};

VrelProjectDrawingFolders getProjectDrawingFolders();
void setProjectDrawingFolders(bool bothGiven, const std::wstring& server, const std::wstring& user);

/// The identity of the current project is about to be read: the drawing folders known so far are dropped.
void noteCurrentProjectIdentity();

/// The option "RereadKnownProjectIds": whether ids in the working-folder list are checked against the
/// projects.
bool rereadKnownProjectIds();
