#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace VrelOs {

enum class RegistryRoot { CurrentUser, LocalMachine };

/// Names a key of the registry, which is one file that every access reads anew. Names are compared without
/// case, and what the file does not hold in a whole, well-formed line is absent.
class RegistryKey {
public:
    RegistryKey(RegistryRoot root, std::wstring_view path);

    RegistryKey subKey(std::wstring_view path) const;
    bool exists() const;
    /// True when the key exists afterwards.
    bool create() const;
    /// In name order.
    std::vector<std::wstring> subKeyNames() const;

    /// The empty name is that of the key's default value.
    std::optional<std::wstring> read(std::wstring_view name) const;
    /// Creates the key where it is missing.
    bool write(std::wstring_view name, std::wstring_view value) const;

private:
    std::wstring m_path;
};

/// "terrova/registry" in the user's configuration folder.
std::wstring registryFilePath();

}  // namespace VrelOs
