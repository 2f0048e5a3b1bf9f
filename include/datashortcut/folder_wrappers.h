#pragma once

#include "datashortcut/export.h"
#include "datashortcut/folder.h"

enum VrelFolderItemKind : std::uint8_t { kItemDrawingObject = 0, kItemShortcut = 1 };

/// What is filed: an object into a drawing's folder, or a shortcut into the project's.
struct VrelFolderItem {
    VrelFolderItemKind kind = kItemDrawingObject;
    ZkDbObjectId object;
    const VrelDataSharing::VrelShortcutPair* shortcut = nullptr;
};

/// A folder of the project tree or of a drawing, so that one walk serves both. It owns nothing.
class VREL_EXPORT VrelFolderWrapperImp {
public:
    using Ptr = std::shared_ptr<VrelFolderWrapperImp>;

    virtual ~VrelFolderWrapperImp();

    virtual bool isValid() const = 0;
    virtual bool isRoot() const = 0;
    /// Null on failure.
    virtual Ptr getOrCreateChild(const std::wstring& name) = 0;
    /// Not valid for the top of a tree.
    virtual Ptr parent() const = 0;
    virtual std::wstring name() const = 0;
    /// False for an item of the other kind.
    virtual bool addItem(const VrelFolderItem& item) = 0;
};

class VREL_EXPORT VrelDataShortcutFolderWrapperImp : public VrelFolderWrapperImp {
public:
    explicit VrelDataShortcutFolderWrapperImp(VrelDataShortcutFolder* folder) : m_folder(folder) {}

    bool isValid() const override;
    bool isRoot() const override;
    Ptr getOrCreateChild(const std::wstring& name) override;
    Ptr parent() const override;
    std::wstring name() const override;
    bool addItem(const VrelFolderItem& item) override;

private:
    VrelDataShortcutFolder* m_folder;
};

class VREL_EXPORT VrelObjectFolderWrapperImp : public VrelFolderWrapperImp {
public:
    explicit VrelObjectFolderWrapperImp(ZkDbObjectId folderId) : m_folderId(folderId) {}

    bool isValid() const override;
    bool isRoot() const override;
    Ptr getOrCreateChild(const std::wstring& name) override;
    Ptr parent() const override;
    std::wstring name() const override;
    bool addItem(const VrelFolderItem& item) override;

private:
    ZkDbObjectId m_folderId;
};

inline VrelFolderWrapperImp::Ptr makeDataShortcutFolderWrapper(VrelDataShortcutFolder* folder) {
    return std::make_shared<VrelDataShortcutFolderWrapperImp>(folder);
}

inline VrelFolderWrapperImp::Ptr makeObjectFolderWrapper(ZkDbObjectId folderId) {
    return std::make_shared<VrelObjectFolderWrapperImp>(folderId);
}
