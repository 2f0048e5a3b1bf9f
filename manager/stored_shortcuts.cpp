// The shortcuts of the active project, kept in step between the store and the folder tree.

#include <optional>

#include "datashortcut/manager_impl.h"
#include "platform/base/shortcut_element.h"
#include "platform/os/scope_exit.h"
#include "platform/os/text.h"
#include "shortcuts/pairs.h"

namespace VrelDataSharing {
namespace {

/// Whether an entry that the tree's file holds for `before` would still be resolved to `after`.
bool isFoundAlike(const VrelShortcutPair& before, const VrelShortcutPair& after) {
    return before == after && before.getName() == after.getName() &&
           before.getKey()->getRelativeSourcePath() == after.getKey()->getRelativeSourcePath();
}

/// The key with its drawing's path in the spelling a load keeps, the one a query by drawing asks for.
VrelDataShortcutKey withPlainDrawingPath(VrelDataShortcutKey key) {
    key.refresh();
    return key;
}

}  // namespace

void VrelDataSharingManagerImpl::startDataObjectFiler() {
    if (!m_filer)
        m_filer = m_utils->createDataObjectFiler();
    m_filer->setContextual(std::make_unique<VrelDataObjectFilerContextual>());
}

VrelDataShortcutFolderManager& VrelDataSharingManagerImpl::getShortcutFolderManager() {
    static VrelDataShortcutFolderManager tree;
    return tree;
}

void VrelDataSharingManagerImpl::updateView() { m_contextual->updateView(); }

bool VrelDataSharingManagerImpl::isShortcutsLoaded() { return m_filer->isLoaded(); }

bool VrelDataSharingManagerImpl::setShortcutsLoaded(bool loaded, bool force) {
    if (!force && !isShortcutsLoaded())
        return false;
    m_filer->setLoaded(loaded);
    return true;
}

std::uint64_t VrelDataSharingManagerImpl::getNumberOfDataShortcuts() const { return m_filer->getCount(); }

bool VrelDataSharingManagerImpl::getDataShortcuts(VrelShortcutList& found, const std::wstring& drawingPath,
                                                  std::int32_t type) {
    if (drawingPath.empty())
        return false;
    // The spelling in which a load keeps a drawing's path, so that every other finds it too.
    const std::wstring plain = translateDrawingPath(drawingPath);
    if (type == kTypeNone)
        return m_filer->findBySourceDrawing(plain, found) > 0;
    found = m_filer->findByTypeAndSourceDrawing(type, plain);
    return !found.empty();
}

bool VrelDataSharingManagerImpl::getDataShortcuts(VrelShortcutList& found, std::int32_t type,
                                                  const VrelShortcutFolderFilter* filter) {
    found = m_filer->findByType(type, filter);
    return !found.empty();
}

bool VrelDataSharingManagerImpl::getDataShortcuts(VrelShortcutList& found, bool missingFilesOnly) {
    found = m_filer->getShortcuts(missingFilesOnly);
    return !found.empty();
}

bool VrelDataSharingManagerImpl::getDataShortcutsOfKey(VrelShortcutList& found,
                                                       const VrelDataShortcutKey& key,
                                                       const std::wstring& name) {
    const std::int32_t type = VrelDataSharingUtils::getValueTypeOfClass(key.getClassName());
    // Each search of the key's shortcut asks for its handle or for the name, but one: by recorded path
    // alone, for a key without a handle.
    if (key.getHandle() == 0 && !key.getRecordedPath().empty())
        return getDataShortcuts(found, type, /*filter=*/nullptr);
    // The search by recorded path and handle asks for the one, those by handle and by name for the other.
    const std::wstring drawing = sourceDrawingPathOf(key);
    const std::wstring recorded =
        key.getRecordedPath().empty()
            ? L""
            : translatePathForWorkingFolder(getWorkingFolder().text(), key.getRecordedPath());
    found = m_filer->findByTypeWithHandleOrName(type, key.getHandle(), name, drawing, recorded);
    return !found.empty();
}

std::uint64_t VrelDataSharingManagerImpl::getStoreChangeCount() const { return m_filer->getChangeCount(); }

void VrelDataSharingManagerImpl::filterBySourceDrawing(VrelShortcutList& pairs,
                                                       const std::wstring& drawingPath) {
    const std::wstring plain = translateDrawingPath(drawingPath);
    std::erase_if(pairs, [&](const VrelShortcutPair& pair) {
        return !isSameDrawingPath(pair.getSourceDrawingPath(), plain);
    });
}

std::size_t VrelDataSharingManagerImpl::saveShortcuts(const VrelShortcutList& pairs,
                                                      VrelShortcutList& saved) {
    saved.clear();
    saved.reserve(pairs.size());
    return m_filer->writeShortcuts(pairs, saved);
}

bool VrelDataSharingManagerImpl::saveValidShortcuts(const VrelShortcutList& pairs) {
    return m_filer->writeAllShortcuts(pairs);
}

bool VrelDataSharingManagerImpl::removeShortcuts(const VrelShortcutList& pairs) {
    bool all = true;
    for (const VrelShortcutPair& pair : pairs) {
        if (m_filer->deleteShortcut(pair)) {
            forgetShortcut(pair);
        } else {
            all = false;
        }
    }
    return all;
}

bool VrelDataSharingManagerImpl::removeDrawingShortcuts(const std::wstring& drawingPath) {
    VrelShortcutList pairs;
    m_filer->findBySourceDrawing(translateDrawingPath(drawingPath), pairs);
    return removeShortcuts(pairs);
}

void VrelDataSharingManagerImpl::forgetShortcut(const VrelShortcutPair& pair) {
    m_filer->forgetShortcut(pair);
    // Else its entry stays in the tree file, and a later publication of the object lands in its folder.
    VrelDataShortcutFolderManager& tree = getShortcutFolderManager();
    VrelDataShortcutFolder* former = nullptr;
    if (tree.removeShortcut(pair, &former) && former)
        tree.markDirty();
    m_contextual->removeShortcuts(pair);
}

bool VrelDataSharingManagerImpl::changeStoredShortcut(
    const VrelShortcutPair& pair, const std::function<bool(const VrelShortcutPair&)>& action) {
    const VrelShortcutPair stored = m_filer->findStored(pair);
    if (!pair.isValid() || !stored.isValid())
        return false;
    const VrelShortcutPair before = cloneShortcutPair(stored);

    VrelDataShortcutFolderManager& tree = getShortcutFolderManager();
    const std::vector<VrelDataShortcutFolder*> folders = tree.takeOut(stored);
    const VrelOs::ScopeExit putBack([&] {
        for (VrelDataShortcutFolder* const folder : folders)
            folder->m_shortcuts.insert(stored);
    });
    const bool written = action(stored);
    if (written && !folders.empty() && !isFoundAlike(before, stored))
        tree.markDirty();
    return written;
}

bool VrelDataSharingManagerImpl::updateDataShortcut(const VrelShortcutPair& pair,
                                                    const VrelDataShortcutKey* newKey,
                                                    const VrelDataShortcutValue* newValue) {
    const std::optional<VrelDataShortcutKey> key =
        newKey ? std::optional(withPlainDrawingPath(*newKey)) : std::nullopt;
    return changeStoredShortcut(pair, [&](const VrelShortcutPair& stored) {
        return m_filer->replaceShortcut(stored, key ? &*key : nullptr, newValue);
    });
}

void VrelDataSharingManagerImpl::setShortcutCurrent(const VrelShortcutPair& pair, bool current) {
    const auto setFlags = [current](const VrelShortcutPair& changed) { setPairCurrent(changed, current); };
    const VrelShortcutPair stored = m_filer->findStored(pair);
    if (stored.isKeyCurrent() != current || stored.isValueCurrent() != current) {
        changeStoredShortcut(stored, [&](const VrelShortcutPair&) {
            m_filer->modifyShortcut(stored, setFlags);
            return false;
        });
    }
    setFlags(pair);
}

}  // namespace VrelDataSharing
