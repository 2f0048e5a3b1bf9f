#include "platform/base/shortcut_key.h"

#include "platform/base/shortcut_value.h"
#include "platform/os/path_text.h"
#include "platform/os/text.h"

std::wstring_view VrelDataShortcutKey::getObjectName() const {
    const std::wstring& source = getSourceDrawingPath();
    const bool startsWithSource = m_shortcutId.starts_with(source + L':');
    const std::size_t colon = startsWithSource ? source.size() : m_shortcutId.rfind(L':');
    return std::wstring_view(m_shortcutId).substr(colon + 1);
}

void VrelDataShortcutKey::setClassName(std::wstring name) {
    m_className = VrelDataShortcutValue::shareClassName(std::move(name));
}

void VrelDataShortcutKey::refresh() { setSourceDrawingPath(VrelOs::normalizePath(getSourceDrawingPath())); }

int VrelDataShortcutKey::getRegistryCode() const {
    return VrelDataShortcutValue::typeOfClass(getClassName());
}

bool VrelDataShortcutKey::sharesPublicationWith(const VrelDataShortcutKey& other) const {
    return m_handle == other.m_handle && !m_recordedPath.empty() &&
           VrelOs::equalsNoCase(m_recordedPath, other.m_recordedPath);
}

std::weak_ordering VrelDataShortcutKey::operator<=>(const VrelDataShortcutKey& other) const {
    if (m_handle != other.m_handle)
        return m_handle <=> other.m_handle;
    // Keys of one class, and of one drawing, mostly share the text.
    const std::wstring& className = getClassName();
    if (const int order = &className == &other.getClassName() ? 0 : className.compare(other.getClassName());
        order != 0)
        return order <=> 0;
    const int order = VrelOs::compareNoCase(getSourceDrawingPath(), other.getSourceDrawingPath());
    return order != 0 || m_handle != 0 ? order <=> 0 : getObjectName() <=> other.getObjectName();
}
