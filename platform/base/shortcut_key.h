#pragma once

#include <compare>
#include <string>
#include <string_view>

#include "platform/base/shared_text.h"
#include "platform/host/object_id.h"

/// The identity of a shortcut: which object of which drawing. A data reference carries a copy.
class VrelDataShortcutKey final {
public:
    /// Source drawing path, ":" and object name, as they were when the key was made.
    const std::wstring& getShortcutId() const { return m_shortcutId; }
    void setShortcutId(std::wstring id) { m_shortcutId = std::move(id); }
    /// The name in the identity text.
    std::wstring_view getObjectName() const;

    ZkDbHandle getHandle() const { return m_handle; }
    void setHandle(ZkDbHandle handle) { m_handle = handle; }
    /// The shortcuts of one class share its name.
    const std::wstring& getClassName() const { return m_className.text(); }
    const VrelSharedText& sharedClassName() const { return m_className; }
    void setClassName(std::wstring name);
    /// The shared forms let the shortcuts of one drawing hold one copy of its path.
    const std::wstring& getSourceDrawingPath() const { return m_sourceDrawingPath.text(); }
    const VrelSharedText& sharedSourceDrawingPath() const { return m_sourceDrawingPath; }
    void setSourceDrawingPath(std::wstring path) { m_sourceDrawingPath = VrelSharedText(std::move(path)); }
    void setSourceDrawingPath(VrelSharedText path) { m_sourceDrawingPath = std::move(path); }

    /// From the working folder; empty when there is no such way.
    const std::wstring& getRelativeSourcePath() const { return m_relativeSourcePath.text(); }
    const VrelSharedText& sharedRelativeSourcePath() const { return m_relativeSourcePath; }
    void setRelativeSourcePath(std::wstring path) { m_relativeSourcePath = VrelSharedText(std::move(path)); }
    void setRelativeSourcePath(VrelSharedText path) { m_relativeSourcePath = std::move(path); }

    /// Marks one publication. No move or repair changes it, so by it a stale key still finds its shortcut.
    const std::wstring& getRecordedPath() const { return m_recordedPath; }
    void setRecordedPath(std::wstring path) { m_recordedPath = std::move(path); }

    bool isCurrent() const { return m_current; }
    void setCurrent(bool current) { m_current = current; }

    /// Normalises the source drawing path.
    void refresh();

    /// What a drawing's reference registry files the key's references under.
    std::uint64_t getRegistryValue() const { return m_handle; }
    int getRegistryCode() const;

    /// Whether both keys stem from one publication and name the same handle, wherever the drawing is by now.
    bool sharesPublicationWith(const VrelDataShortcutKey& other) const;

    /// By handle, class name and source drawing path without case; where the handle is 0, by name too.
    std::weak_ordering operator<=>(const VrelDataShortcutKey& other) const;
    bool operator==(const VrelDataShortcutKey& other) const { return std::is_eq(*this <=> other); }

private:
    ZkDbHandle m_handle = 0;
    VrelSharedText m_className;
    VrelSharedText m_sourceDrawingPath;
    std::wstring m_shortcutId;
    VrelSharedText m_relativeSourcePath;
    std::wstring m_recordedPath;
    bool m_current = false;
};
