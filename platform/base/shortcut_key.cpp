#include "platform/base/shortcut_key.h"

#include "platform/base/shortcut_value.h"
#include "platform/os/path_text.h"
#include "platform/os/text.h"

std::wstring_view VrelDataShortcutKey::getObjectName() const {
    const bool startsWithSource = m_shortcutId.starts_with(m_sourceDrawingPath + L':');
    const std::size_t colon = startsWithSource ? m_sourceDrawingPath.size() : m_shortcutId.rfind(L':');
    return std::wstring_view(m_shortcutId).substr(colon + 1);
}

void VrelDataShortcutKey::refresh() { m_sourceDrawingPath = VrelOs::normalizePath(m_sourceDrawingPath); }

int VrelDataShortcutKey::getRegistryCode() const { return VrelDataShortcutValue::typeOfClass(m_className); }

bool VrelDataShortcutKey::sharesPublicationWith(const VrelDataShortcutKey& other) const {
    return m_handle == other.m_handle && !m_recordedPath.empty() &&
           VrelOs::equalsNoCase(m_recordedPath, other.m_recordedPath);
}

std::weak_ordering VrelDataShortcutKey::operator<=>(const VrelDataShortcutKey& other) const {
    if (m_handle != other.m_handle)
        return m_handle <=> other.m_handle;
    if (const int order = m_className.compare(other.m_className); order != 0)
        return order <=> 0;
    const int order = VrelOs::compareNoCase(m_sourceDrawingPath, other.m_sourceDrawingPath);
    return order != 0 || m_handle != 0 ? order <=> 0 : getObjectName() <=> other.getObjectName();
}
