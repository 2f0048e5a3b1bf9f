#pragma once

#include <string>
#include <vector>

#include "platform/base/shared_text.h"
#include "platform/host/object_id.h"

class VrelDataShortcutKey;

/// An object that a shortcut's object is built on.
struct VrelShortcutDependence {
    std::wstring name;
    ZkDbHandle handle = 0;

    bool operator==(const VrelShortcutDependence&) const = default;
};

/// What a shortcut knows of its object.
class VrelDataShortcutValue final {
public:
    enum VrelDataShortcutValueTypes : std::int32_t {
        kTypeNone = 0,
        kTypeSurfaceTin = 1,
        kTypeSurfaceGrid = 2,
        kTypeAlignment = 3,
        kTypeProfile = 4,
        kTypePipeNetwork = 5,
        kTypePressurePipeNetwork = 6,
        kTypeViewFrameGroup = 7,
        kTypeCorridor = 8,
        kTypeSampleLineGroup = 10,
    };

    static VrelDataShortcutValueTypes typeOfClass(const std::wstring& className);
    /// The one copy of a known class name; a new text for any other.
    static VrelSharedText shareClassName(std::wstring className);

    VrelDataShortcutValue() = default;
    /// As much as a key tells.
    explicit VrelDataShortcutValue(const VrelDataShortcutKey& key);
    /// Takes over the key's drawing, handle, class and current flag.
    void follow(const VrelDataShortcutKey& key);

    const std::wstring& getName() const { return m_name; }
    void setName(std::wstring name) { m_name = std::move(name); }
    const std::wstring& getDescription() const { return m_description; }
    void setDescription(std::wstring description) { m_description = std::move(description); }
    /// The class decides the type.
    const std::wstring& getClassName() const { return m_className.text(); }
    void setClassName(std::wstring name);
    VrelDataShortcutValueTypes getType() const { return m_type; }
    const std::wstring& getSourceDrawingPath() const { return m_sourceDrawingPath.text(); }
    void setSourceDrawingPath(std::wstring path) { m_sourceDrawingPath = VrelSharedText(std::move(path)); }
    void setSourceDrawingPath(VrelSharedText path) { m_sourceDrawingPath = std::move(path); }
    ZkDbHandle getHandle() const { return m_handle; }
    void setHandle(ZkDbHandle handle) { m_handle = handle; }

    /// The file the shortcut was read from or written to, and the project description found in it.
    const std::wstring& getShortcutFilePath() const { return m_shortcutFilePath; }
    void setShortcutFilePath(std::wstring path) { m_shortcutFilePath = std::move(path); }
    const std::wstring& getProjectDescription() const { return m_projectDescription; }
    void setProjectDescription(std::wstring description) { m_projectDescription = std::move(description); }

    bool isCurrent() const { return m_current; }
    void setCurrent(bool current) { m_current = current; }
    /// The current flag as the file last recorded it.
    bool isAvailable() const { return m_available; }
    void setAvailable(bool available) { m_available = available; }

    /// How the source object may be found without asking the user.
    struct Options {
        bool matchByHandle = true;
        bool matchByName = false;
        bool matchSourcePath = true;
        bool matchClassName = true;
        bool shared = true;
        bool ownReferenceName = false;
        bool storeDependencyCheck = false;
    };
    Options& options() { return m_options; }
    const Options& options() const { return m_options; }
    bool matchesByHandle() const { return m_options.matchByHandle; }
    void setMatchByHandle(bool match) { m_options.matchByHandle = match; }
    bool matchesByName() const { return m_options.matchByName; }
    void setNameFlag(bool match) { m_options.matchByName = match; }
    void setSourcePathFlag(bool match) { m_options.matchSourcePath = match; }
    void setClassNameFlag(bool match) { m_options.matchClassName = match; }
    void setShareFlag(bool shared) { m_options.shared = shared; }
    /// Whether references may go by other names than their source.
    bool hasOwnReferenceName() const { return m_options.ownReferenceName; }
    bool usesStoreDependencyCheck() const { return m_options.storeDependencyCheck; }

    /// The alignment of a profile or sample-line group: its shortcut's identity text, the drawing it comes
    /// from when that is another one, its handle there, and its (or its reference's) handle in the own
    /// drawing.
    const std::wstring& getParentShortcutId() const { return m_parentShortcutId; }
    void setParentShortcutId(std::wstring id) { m_parentShortcutId = std::move(id); }
    const std::wstring& getParentDrawingPath() const { return m_parentDrawingPath.text(); }
    const VrelSharedText& sharedParentDrawingPath() const { return m_parentDrawingPath; }
    void setParentDrawingPath(std::wstring path) { m_parentDrawingPath = VrelSharedText(std::move(path)); }
    void setParentDrawingPath(VrelSharedText path) { m_parentDrawingPath = std::move(path); }
    ZkDbHandle getParentHandle() const { return m_parentHandle; }
    void setParentHandle(ZkDbHandle handle) { m_parentHandle = handle; }
    ZkDbHandle getSecondParentHandle() const { return m_secondParentHandle; }
    void setSecondParentHandle(ZkDbHandle handle) { m_secondParentHandle = handle; }

    const std::vector<VrelShortcutDependence>& getDependences() const { return m_dependences; }
    void addDependence(VrelShortcutDependence dependence) { m_dependences.push_back(std::move(dependence)); }
    void clearDependences() { m_dependences.clear(); }

private:
    std::wstring m_name;
    VrelDataShortcutValueTypes m_type = kTypeNone;
    bool m_current = false;
    bool m_available = true;
    Options m_options;
    ZkDbHandle m_handle = 0;
    ZkDbHandle m_parentHandle = 0;
    ZkDbHandle m_secondParentHandle = 0;
    std::wstring m_description;
    VrelSharedText m_className;
    VrelSharedText m_sourceDrawingPath;
    std::wstring m_shortcutFilePath;
    std::wstring m_projectDescription;
    std::wstring m_parentShortcutId;
    VrelSharedText m_parentDrawingPath;
    std::vector<VrelShortcutDependence> m_dependences;
};

using enum VrelDataShortcutValue::VrelDataShortcutValueTypes;
