#include <algorithm>

#include "datashortcut/manager_impl.h"
#include "datashortcut/object_creator.h"
#include "platform/host/database.h"
#include "references/objects.h"
#include "shortcuts/pairs.h"

namespace VrelDataSharing {
namespace {

bool holds(const ZkDbDatabase& drawing, const VrelShortcutPair& pair) {
    return registeredTypeOf(drawing.getZkDbObjectId(pair.getHandle())) == pair.getType();
}

/// Whether the drawing that holds the object also holds the one that the stored shortcut was published from.
/// Handles are never given twice, so that one is still there. A copy of the drawing as it was saved, which
/// may be open beside it, is not asked unless it holds the object too.
bool isStillDrawn(const VrelShortcutPair& stored, const VrelShortcutPair& object) {
    return std::ranges::any_of(ZkDbDatabase::all(), [&](const ZkDbDatabase* drawing) {
        return isSameDrawingPath(drawing->originalFileName(), object.getSourceDrawingPath()) &&
               holds(*drawing, object) && holds(*drawing, stored);
    });
}

/// Namesakes along different alignments are different objects, and so is a namesake of an object that is
/// still there.
bool couldBeRecreated(const VrelShortcutPair& stored, const VrelShortcutPair& object) {
    return stored.getType() == object.getType() &&
           (!hasParentAlignment(object.getType()) || stored.getParentHandle() == object.getParentHandle()) &&
           !isStillDrawn(stored, object);
}

}  // namespace

bool VrelDataSharingManagerImpl::publishDataShortcuts(ZkDbDatabase* drawing,
                                                      const ZkDbObjectIdArray& objects) {
    const VrelFilename project = getActiveProjectFolder();
    if (project.empty()) {
        m_contextual->handleNoActiveProject();
        return false;
    }
    const bool onCloud = VrelDataSharingUtils::isOnCloudDrive(project.text());
    if (!m_utils->createShortcutFolders(project) && !onCloud) {
        m_contextual->handleReadOnlyProject(project);
        return false;
    }
    const auto creator = m_utils->createDataObjectCreator(drawing);
    std::size_t written = 0;
    return publish(
               *creator, [&] { return creator->selectByObjectIds(objects); }, written) &&
           written > 0;
}

bool VrelDataSharingManagerImpl::publishDataShortcuts(VrelDataObjectCreator* creator,
                                                      const std::vector<std::uint8_t>& mask) {
    std::size_t written = 0;
    return creator && publish(
                          *creator,
                          [&] {
                              const bool selected = creator->selectByMask(mask);
                              return std::exchange(m_shortcutsDirty, false) || selected;
                          },
                          written);
}

bool VrelDataSharingManagerImpl::publishDataShortcuts(ZkDbDatabase* drawing) {
    return publishDataShortcuts(m_utils->createDataObjectCreator(drawing).get(), {});
}

bool VrelDataSharingManagerImpl::publish(VrelDataObjectCreator& creator, const std::function<bool()>& select,
                                         std::size_t& written) {
    try {
        if (!select())
            return false;
        written = creator.sendSelection();
    } catch (...) {
        // The store must learn of the files that were written, or a second attempt would write them again.
        refreshActiveProject();
        throw;
    }
    refreshActiveProject();
    m_contextual->updateView();
    return true;
}

bool VrelDataSharingManagerImpl::hasShortcut(const VrelShortcutPair& pair, bool reconcile) {
    if (!reconcile)
        return m_filer->contains(pair);
    if (!pair.isValid())
        return false;

    // The intersection sorts both lists in pair order, but only when neither is empty, and before either is
    // narrowed to the drawing: that order decides which of several namesakes is taken below.
    VrelShortcutList byHandle = m_filer->findByHandle(pair.getHandle());
    VrelShortcutList byName = m_filer->findByName(pair.getName());
    VrelShortcutList both = VrelDataObjectFiler::intersectShortcuts(byHandle, byName);
    filterBySourceDrawing(both, pair.getSourceDrawingPath());
    if (!both.empty())
        return true;

    filterBySourceDrawing(byHandle, pair.getSourceDrawingPath());
    if (!byHandle.empty() && byHandle.front().getType() == pair.getType()) {
        reconcileShortcut(byHandle.front(), [&](const VrelShortcutPair& renamed) {
            renamed.getValue()->setName(pair.getName());
            renamed.getKey()->setShortcutId(pair.getKey()->getShortcutId());
        });
        return true;
    }

    filterBySourceDrawing(byName, pair.getSourceDrawingPath());
    const auto namesake = std::ranges::find_if(
        byName, [&](const VrelShortcutPair& stored) { return couldBeRecreated(stored, pair); });
    if (namesake == byName.end())
        return false;
    reconcileShortcut(*namesake,
                      [&](const VrelShortcutPair& recreated) { setPairHandle(recreated, pair.getHandle()); });
    return true;
}

void VrelDataSharingManagerImpl::reconcileShortcut(const VrelShortcutPair& stored,
                                                   const VrelDataObjectFiler::Change& change) {
    const auto changeAndMarkCurrent = [&](const VrelShortcutPair& pair) {
        change(pair);
        setPairCurrent(pair, true);
    };
    m_shortcutsDirty = true;
    changeStoredShortcut(stored, [&](const VrelShortcutPair& pair) {
        return m_filer->modifyShortcut(pair, changeAndMarkCurrent) && m_filer->writeShortcut(pair);
    });
}

}  // namespace VrelDataSharing
