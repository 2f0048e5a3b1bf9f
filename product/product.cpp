/*
 * Fills the operation registry with handlers for each object type, so that an operation is looked
 * up by type and kind instead of being called directly. Creation goes to the operations class
 * given as the template argument, synchronisation and promotion to functions that need just the
 * reference, with corridors as the exception. Switching drawings matters to creation, which falls
 * back on the working database.
 */
#include "product/product.h"

#include "datashortcut/alignment_ops.h"
#include "datashortcut/corridor_ops.h"
#include "datashortcut/pipe_network_ops.h"
#include "datashortcut/pressure_pipe_network_ops.h"
#include "datashortcut/profile_ops.h"
#include "datashortcut/sample_line_ops.h"
#include "datashortcut/surface_ops.h"
#include "datashortcut/view_frame_group_ops.h"
#include "platform/base/callbacks.h"
#include "platform/base/references.h"
#include "platform/base/registries.h"
#include "platform/host/application.h"

using namespace VrelDataSharing;

namespace VrelProduct {
namespace {

template <class Ops>
bool create(ZkDbDatabase* drawing, const VrelShortcutPair& shortcut, const ZkDbObjectId&,
            bool useCommandSettings) {
    // The handler answers with success or failure alone, so the ids collected here end with the
    // call.
    ZkDbObjectIdArray ids;
    ZkDbDatabase* const target = drawing ? drawing : zkdbHostApplicationServices()->workingDatabase();
    return Ops::createDataReference(/*enabled=*/1, shortcut, /*reserved=*/false, target, ids,
                                    useCommandSettings);
}

bool synchronize(ZkDbDatabase*, const VrelShortcutPair&, const ZkDbObjectId& reference, bool) {
    return synchronizeReference(reference);
}

// Corridors add a step of their own, which receives the source and its copy along with the command
// settings flag.
bool synchronizeCorridor(ZkDbDatabase*, const VrelShortcutPair&, const ZkDbObjectId& reference,
                         bool useCommandSettings) {
    return synchronizeReference(reference, [&](VrelDbEntityBase& source, VrelDbEntityBase& copy) {
        return VrelCorridorOps::synchronizeCorridorReference({useCommandSettings},
                                                             dynamic_cast<VrelDbCorridor*>(&source),
                                                             dynamic_cast<VrelDbCorridor*>(&copy));
    });
}

bool promote(ZkDbDatabase*, const VrelShortcutPair&, const ZkDbObjectId& reference, bool) {
    return promoteToObject(reference);
}

// The handlers share one signature, which lets the corridor choice below be a plain conditional;
// parameters a handler has no use for stay unnamed.
template <class Ops>
void registerType(std::int32_t type) {
    auto& registry = getOperationRegistry();
    registry.insert({type, {kCreateReference, create<Ops>}});
    registry.insert({type, {kCreateDataReference, create<Ops>}});
    registry.insert(
        {type, {kSynchronizeReference, type == kTypeCorridor ? synchronizeCorridor : synchronize}});
    registry.insert({type, {kPromoteReference, promote}});
}

}  // namespace

void registerOperations() {
    // Without this, entries of an earlier registration would remain beside the new ones.
    getOperationRegistry().clear();
    registerType<VrelSurfaceOps>(kTypeSurfaceTin);
    registerType<VrelSurfaceOps>(kTypeSurfaceGrid);
    registerType<VrelAlignmentOps>(kTypeAlignment);
    registerType<VrelProfileOps>(kTypeProfile);
    registerType<VrelPipeNetworkOps>(kTypePipeNetwork);
    registerType<VrelPressurePipeNetworkOps>(kTypePressurePipeNetwork);
    registerType<VrelViewFrameGroupOps>(kTypeViewFrameGroup);
    registerType<VrelCorridorOps>(kTypeCorridor);
    registerType<VrelSampleLineOps>(kTypeSampleLineGroup);
}

void switchToDrawing(ZkDbDatabase* drawing) {
    // The working database changes first, so the activator already runs with the new drawing
    // current. Where no activator is set, this is the whole switch.
    zkdbHostApplicationServices()->setWorkingDatabase(drawing);
    if (const auto& activate = shortcutCallbacks().drawingProjectActivator)
        activate(drawing);
}

}  // namespace VrelProduct
