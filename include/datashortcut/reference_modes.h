#pragma once

#include "datashortcut/export.h"
#include "platform/host/object_id.h"

// Module-wide modes that the product's other modules switch and read. Main thread only.

VREL_EXPORT bool isDataReferencesActive();
VREL_EXPORT void setDataReferencesActive(bool active);
VREL_EXPORT bool isDataReferencesUseXRefDb();
VREL_EXPORT bool isDataReferencesValidating();
VREL_EXPORT void setDataReferencesValidating(bool validating);
/// The only one that is on at first.
VREL_EXPORT bool isDataReferencesSwitchOn();
VREL_EXPORT void setDataReferencesSwitch(bool on);

/// Marks reference work as active, and then puts back what was.
class VREL_EXPORT VrelDataReferences {
public:
    VrelDataReferences();
    VrelDataReferences(const VrelDataReferences&) = delete;
    VrelDataReferences& operator=(const VrelDataReferences&) = delete;
    virtual ~VrelDataReferences();

private:
    bool m_saved;
};

/// Sets whether external-reference databases are used, and then puts back what was.
class VREL_EXPORT VrelDataReferencesUseXRefDb {
public:
    explicit VrelDataReferencesUseXRefDb(bool use);
    VrelDataReferencesUseXRefDb(const VrelDataReferencesUseXRefDb&) = delete;
    VrelDataReferencesUseXRefDb& operator=(const VrelDataReferencesUseXRefDb&) = delete;
    virtual ~VrelDataReferencesUseXRefDb();

private:
    bool m_saved;
};

/// Switches the validating mode on, and then off, even inside another such guard.
class VREL_EXPORT VrelDataReferencesValidating {
public:
    VrelDataReferencesValidating();
    VrelDataReferencesValidating(const VrelDataReferencesValidating&) = delete;
    VrelDataReferencesValidating& operator=(const VrelDataReferencesValidating&) = delete;
    virtual ~VrelDataReferencesValidating();
};

/// False only for a data reference that is not marked editable, in a drawing that allows no reference
/// changes.
VREL_EXPORT bool isObjectModifiable(const ZkDbObjectId& id);
VREL_EXPORT bool areObjectsModifiable(const ZkDbObjectIdArray& ids);
VREL_EXPORT bool areObjectVectorModifiable(const std::vector<ZkDbObjectId>& ids);
