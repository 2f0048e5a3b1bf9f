#include <algorithm>

#include "datashortcut/reference_modes.h"
#include "platform/base/reference_registry.h"
#include "references/objects.h"

namespace {

bool gDataReferencesActive = false;
bool gDataReferencesUseXRefDb = false;
bool gDataReferencesValidating = false;
bool gDataReferencesSwitch = true;

}  // namespace

bool isDataReferencesActive() { return gDataReferencesActive; }

void setDataReferencesActive(bool active) { gDataReferencesActive = active; }

bool isDataReferencesUseXRefDb() { return gDataReferencesUseXRefDb; }

bool isDataReferencesValidating() { return gDataReferencesValidating; }

void setDataReferencesValidating(bool validating) { gDataReferencesValidating = validating; }

bool isDataReferencesSwitchOn() { return gDataReferencesSwitch; }

void setDataReferencesSwitch(bool on) { gDataReferencesSwitch = on; }

VrelDataReferences::VrelDataReferences() : m_saved(std::exchange(gDataReferencesActive, true)) {}

VrelDataReferences::~VrelDataReferences() { gDataReferencesActive = m_saved; }

VrelDataReferencesUseXRefDb::VrelDataReferencesUseXRefDb(bool use)
    : m_saved(std::exchange(gDataReferencesUseXRefDb, use)) {}

VrelDataReferencesUseXRefDb::~VrelDataReferencesUseXRefDb() { gDataReferencesUseXRefDb = m_saved; }

VrelDataReferencesValidating::VrelDataReferencesValidating() { gDataReferencesValidating = true; }

VrelDataReferencesValidating::~VrelDataReferencesValidating() { gDataReferencesValidating = false; }

bool isObjectModifiable(const ZkDbObjectId& id) {
    const VrelDataSharing::EntityPtr entity(id);
    if (!entity || !entity->isDataReference() || entity->getSecondReferenceFlag())
        return true;
    const VrelReferenceRegistry* const registry = getReferenceRegistry(id.database());
    return !registry || registry->allowsReferenceChanges();
}

bool areObjectsModifiable(const ZkDbObjectIdArray& ids) { return areObjectVectorModifiable(ids); }

bool areObjectVectorModifiable(const std::vector<ZkDbObjectId>& ids) {
    return std::ranges::all_of(ids, isObjectModifiable);
}
