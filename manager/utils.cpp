/*
 * Answers look-ups among object types, alignment types, class names and numeric ids, and makes the
 * helpers that create, file, validate and repair shared objects. The tables live in a data object
 * held by shared pointer, so other holders of that object see the same entries. The constructor
 * fills three of them, and the table look-ups call the matching fill step again, which does
 * nothing once its table has entries. Creators and fixers receive a pointer to the manager, while
 * filers and validators are made without one.
 */
#include "datashortcut/utils.h"

#include "datashortcut/fixer.h"
#include "datashortcut/object_creator.h"
#include "datashortcut/validator.h"
#include "manager/access.h"

namespace VrelDataSharing {
namespace {

// Shared by the object-type table and the alignment-type table, so that both give an alignment the
// same id.
constexpr std::uint32_t kAlignmentPrimaryId = 1062;

}  // namespace

VrelDataSharingUtils::VrelDataSharingUtils(std::shared_ptr<VrelDataSharingUtilsData> data)
    : m_data(std::move(data)) {
    // A derived class is not yet built at this point, so an override of a fill step would not run
    // from here; the qualified names say so openly.
    VrelDataSharingUtils::fillAlignTypePrimaryIds();
    fillAlignTypeByClassName();
    VrelDataSharingUtils::fillTypePrimaryIds();
}

VrelDataSharingUtils::~VrelDataSharingUtils() = default;

bool VrelDataSharingUtils::reservedQuery0() { return false; }

// Records nothing and answers true whatever it is given.
bool VrelDataSharingUtils::addReference(const std::wstring&, const ZkDbObjectId&) { return true; }

bool VrelDataSharingUtils::reservedQuery2(const ZkDbObjectId&) { return false; }

bool VrelDataSharingUtils::reservedQuery3() { return false; }

bool VrelDataSharingUtils::reservedQuery4() { return false; }

bool VrelDataSharingUtils::reloadProjectOfDrawing(ZkDbDatabase* drawing) {
    return theManager().reloadProjectOfDrawing(drawing);
}

void VrelDataSharingUtils::drawingProjectChanged(std::int32_t, bool, std::int32_t) {}

// The creator gets the manager's address, not ownership, so the manager must outlive it. The same
// holds for the fixer below.
std::unique_ptr<VrelDataObjectCreator> VrelDataSharingUtils::createDataObjectCreator(ZkDbDatabase* drawing) {
    return std::make_unique<VrelDataObjectCreator>(&theManager(), drawing);
}

std::unique_ptr<VrelDataObjectFiler> VrelDataSharingUtils::createDataObjectFiler() {
    return std::make_unique<VrelDataObjectFiler>();
}

std::unique_ptr<VrelDataObjectValidator> VrelDataSharingUtils::createDataObjectValidator() {
    return std::make_unique<VrelDataObjectValidator>();
}

std::unique_ptr<VrelDataReferenceFixer> VrelDataSharingUtils::createDataReferenceFixer() {
    return std::make_unique<VrelDataReferenceFixer>(&theManager());
}

// Fills the table as a whole or not at all: a single entry already present makes it return, so
// entries must not be added elsewhere before this has run.
void VrelDataSharingUtils::fillTypePrimaryIds() {
    if (!m_data->m_typePrimaryIds.empty())
        return;
    m_data->m_typePrimaryIds = {
        {kTypeSurfaceTin, 1697},
        {kTypeSurfaceGrid, 1687},
        {kTypeAlignment, kAlignmentPrimaryId},
        {kTypeProfile, 1563},
        {kTypeSampleLineGroup, 1935},
        {kTypePipeNetwork, 1445},
        {kTypePressurePipeNetwork, 1918},
        {kTypeViewFrameGroup, 1790},
        {kTypeCorridor, 1925},
    };
}

void VrelDataSharingUtils::fillAlignTypePrimaryIds() {
    if (!m_data->m_alignTypePrimaryIds.empty())
        return;
    // Covers the consecutive numbers from centre line to miscellaneous, both included. An
    // alignment type numbered outside that range would get no entry here.
    for (std::uint32_t alignType = kAlignTypeCenterLine; alignType <= kAlignTypeMiscellaneous; ++alignType)
        m_data->m_alignTypePrimaryIds[alignType] = kAlignmentPrimaryId;
}

void VrelDataSharingUtils::fillAlignTypeByClassName() {
    if (!m_data->m_alignTypeByClassName.empty())
        return;
    // The class name alone tells the alignment types apart; in the object-type table they share
    // one entry.
    m_data->m_alignTypeByClassName = {
        {std::wstring(kVrelDbAlignment), kAlignTypeCenterLine},
        {std::wstring(kVrelDbAlignmentCurbReturn), kAlignTypeCurbReturn},
        {std::wstring(kVrelDbAlignmentOffset), kAlignTypeOffset},
        {std::wstring(kVrelDbAlignmentMisc), kAlignTypeMiscellaneous},
        {std::wstring(kVrelDbAlignmentRail), kAlignTypeRail},
    };
}

// Filling first means that the answer doesn't depend on who made or emptied the shared data:
// `kTypeProfile`, for example, gives 1563.
std::uint32_t VrelDataSharingUtils::getTypePrimaryId(std::uint32_t type) {
    fillTypePrimaryIds();
    return m_data->m_typePrimaryIds[type];
}

std::uint32_t VrelDataSharingUtils::getTypeSecondaryId(std::uint32_t type) {
    fillTypePrimaryIds();
    return m_data->m_typeSecondaryIds[type];
}

std::uint32_t VrelDataSharingUtils::getAlignTypePrimaryId(std::uint32_t alignType) {
    fillAlignTypePrimaryIds();
    return m_data->m_alignTypePrimaryIds[alignType];
}

std::uint32_t VrelDataSharingUtils::getAlignTypeSecondaryId(std::uint32_t alignType) {
    fillAlignTypePrimaryIds();
    return m_data->m_alignTypeSecondaryIds[alignType];
}

// Uses `find`, so asking about an unknown class gives `kAlignTypeNone` and adds no entry to the
// table.
VrelAlignType VrelDataSharingUtils::getAlignTypeOfClass(const std::wstring& className) {
    fillAlignTypeByClassName();
    const auto found = m_data->m_alignTypeByClassName.find(className);
    return found == m_data->m_alignTypeByClassName.end() ? kAlignTypeNone
                                                         : static_cast<VrelAlignType>(found->second);
}

std::int32_t VrelDataSharingUtils::getValueTypeOfClass(const std::wstring& className) {
    return VrelDataShortcutValue::typeOfClass(className);
}

// On false both outputs keep the values they had. On true `alignType` may still be
// `kAlignTypeNone`, as for a pair whose class is not one of the five in the table.
bool VrelDataSharingUtils::getShortcutTypes(const VrelShortcutPair& pair, std::int32_t& type,
                                            std::int32_t& alignType) {
    // Validity is tested first because the value is dereferenced below.
    if (!pair.isValid() || pair.getType() == kTypeNone)
        return false;
    type = pair.getType();
    alignType = getAlignTypeOfClass(pair.getValue()->getClassName());
    return true;
}

}  // namespace VrelDataSharing
