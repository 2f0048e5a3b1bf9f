#include "platform/base/shortcut_element.h"

#include <algorithm>

#include "platform/os/path_text.h"
#include "platform/os/text.h"

using namespace VrelWin32Utils;

namespace {

using Options = VrelDataShortcutValue::Options;

/// Each is written only where it differs from its default.
constexpr std::pair<const char*, bool Options::*> kOptionAttributes[] = {
    {"matchByHandle", &Options::matchByHandle},
    {"matchByName", &Options::matchByName},
    {"matchSourcePath", &Options::matchSourcePath},
    {"matchClassName", &Options::matchClassName},
    {"shared", &Options::shared},
    {"ownReferenceName", &Options::ownReferenceName},
    {"storeDependencyCheck", &Options::storeDependencyCheck},
};

void setUnlessEmpty(VrelXmlNode element, const char* name, const std::wstring& text) {
    if (!text.empty())
        setXmlStringAttribute(element, name, text);
}

void setUnlessNull(VrelXmlNode element, const char* name, ZkDbHandle handle) {
    if (handle != 0)
        setXmlStringAttribute(element, name, std::to_wstring(handle));
}

std::optional<ZkDbHandle> getHandle(VrelXmlNode element, const char* name) {
    return VrelOs::parseNumber<ZkDbHandle>(getXmlStringAttribute(element, name));
}

Options readOptions(VrelXmlNode element) {
    Options options;
    for (const auto& [name, option] : kOptionAttributes) {
        if (!getXmlStringAttribute(element, name).empty())
            options.*option = getXmlBoolAttribute(element, name);
    }
    return options;
}

bool isForbiddenInFileName(wchar_t c) {
    const bool isControl = c < 0x20 || (c >= 0x7F && c < 0xA0);
    const bool isSurrogate = c >= 0xD800 && c < 0xE000;
    return isControl || isSurrogate || std::wstring_view(L"<>:\"/\\|?*").find(c) != std::wstring_view::npos;
}

/// Windows takes such a name for the device, whatever follows it after a dot, and with the blanks that end
/// it dropped.
bool isDeviceName(std::wstring_view name) {
    name = name.substr(0, name.find(L'.'));
    name = name.substr(0, name.find_last_not_of(L' ') + 1);
    const std::wstring folded = VrelOs::foldCase(name);
    // Windows reserves the ports numbered with the superscript digits as well.
    constexpr std::wstring_view kPortDigits = L"0123456789\u00B9\u00B2\u00B3";
    const bool isPort = folded.size() == 4 && (folded.starts_with(L"com") || folded.starts_with(L"lpt")) &&
                        kPortDigits.find(folded[3]) != std::wstring_view::npos;
    return isPort || folded == L"con" || folded == L"prn" || folded == L"aux" || folded == L"nul";
}

}  // namespace

void writeShortcutElement(VrelXmlNode parent, const VrelDataShortcutKey& key,
                          const VrelDataShortcutValue& value) {
    const VrelXmlNode element = appendXmlElement(parent, "Shortcut");
    setXmlStringAttribute(element, "name", value.getName());
    setUnlessEmpty(element, "desc", value.getDescription());
    setXmlStringAttribute(element, "class", key.getClassName());
    setXmlStringAttribute(element, "handle", std::to_wstring(key.getHandle()));
    setXmlStringAttribute(element, "source", key.getSourceDrawingPath());
    setUnlessEmpty(element, "relativeSource", key.getRelativeSourcePath());
    setUnlessEmpty(element, "id", key.getShortcutId());
    setUnlessEmpty(element, "recordedPath", key.getRecordedPath());
    setXmlBoolAttribute(element, "current", value.isCurrent());
    setUnlessEmpty(element, "parentId", value.getParentShortcutId());
    setUnlessEmpty(element, "parentSource", value.getParentDrawingPath());
    setUnlessNull(element, "parentHandle", value.getParentHandle());
    setUnlessNull(element, "localParentHandle", value.getSecondParentHandle());
    for (const auto& [name, option] : kOptionAttributes) {
        if (value.options().*option != Options().*option)
            setXmlBoolAttribute(element, name, value.options().*option);
    }
}

bool readShortcutElement(VrelXmlNode element, const std::wstring& workingFolder,
                         const std::wstring& projectDescription, const std::wstring& filePath,
                         VrelDataShortcutKey& key, VrelDataShortcutValue& value) {
    const auto text = [element](const char* name) { return getXmlStringAttribute(element, name); };
    const auto handle = getHandle(element, "handle");
    std::wstring className = text("class");
    if (!handle || className.empty())
        return false;

    key.setClassName(std::move(className));
    key.setHandle(*handle);
    key.setSourceDrawingPath(text("source"));
    key.setRelativeSourcePath(text("relativeSource"));
    if (key.getSourceDrawingPath().empty())
        key.setSourceDrawingPath(translatePathForWorkingFolder(workingFolder, key.getRelativeSourcePath()));
    key.setShortcutId(text("id"));
    key.setRecordedPath(text("recordedPath"));
    key.setCurrent(getXmlBoolAttribute(element, "current"));

    value.follow(key);
    value.setAvailable(key.isCurrent());
    value.setName(text("name"));
    value.setDescription(text("desc"));
    value.setParentShortcutId(text("parentId"));
    value.setParentDrawingPath(text("parentSource"));
    value.setParentHandle(getHandle(element, "parentHandle").value_or(0));
    value.setSecondParentHandle(getHandle(element, "localParentHandle").value_or(0));
    value.options() = readOptions(element);
    value.setProjectDescription(projectDescription);
    value.setShortcutFilePath(filePath);
    return true;
}

void sanitizeFileName(std::wstring& name) {
    constexpr std::size_t kMostBytes = 200;
    name.resize(std::min(name.size(), kMostBytes));
    std::ranges::replace_if(name, isForbiddenInFileName, L'_');
    if (name.starts_with(L'.'))
        name.front() = L'_';
    if (isDeviceName(name))
        name.insert(0, 1, L'_');
    while (VrelOs::toUtf8(name).size() > kMostBytes)
        name.pop_back();
}

std::wstring translatePathForWorkingFolder(const std::wstring& workingFolder, const std::wstring& path) {
    if (VrelOs::isAbsolutePath(path))
        return path;
    VrelFilename resolved(path);
    resolved.makeAbsolute(VrelFilename(workingFolder));
    return resolved.text();
}

std::wstring translateDrawingPath(const std::wstring& path) { return VrelOs::normalizePath(path); }
