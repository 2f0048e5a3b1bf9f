/*
 * Keeps the sample lines of a reference group in step with those of its source. Each copied line
 * carries a foreign id with the handle of its source line, and this handle is how `findCopyOf` and
 * `copyContentFrom` match the two sides. `addSampleLines` brings in chosen lines, while
 * `copyContentFrom` brings in all and erases those whose source is gone. Both go through
 * `copyLine`.
 */
#include "platform/objects/sample_lines.h"

#include <algorithm>

#include "platform/base/references.h"
#include "platform/base/source_object_access.h"
#include "platform/host/application.h"
#include "platform/host/filer.h"
#include "platform/objects/reference_creation.h"
#include "platform/objects/surface.h"

ZK_DEFINE_CLASS(VrelDbSampleLine);
ZK_DEFINE_CLASS(VrelDbSampleLineGroup);

namespace {

// The line must be a readable sample line, as the pointer is used unchecked; callers take their
// ids from `getSampleLineIds`.
ZkDbHandle sourceHandleOf(ZkDbObjectId line) {
    VrelAttribute source(kSourceSampleLineAttribute);
    line.peek<VrelDbSampleLine>()->readAttribute(source);
    return source.as<ZkDbObjectId>().handle();
}

void transferId(ZkDbFiler& filer, ZkDbObjectId& id) { filer.field("object", id); }

}  // namespace

void VrelSampledObjectInfoVector::fill(ZkDbObjectId anyObject) {
    ZkDbObjectIdArray surfaces;
    // Derived classes count too, so TIN and grid surfaces are found as well.
    QelBase::collectObjectIdsOfClass(
        anyObject.isNull() ? zkdbHostApplicationServices()->workingDatabase() : anyObject.database(),
        VrelDbSurface::desc(), surfaces, /*exactClass=*/false);
    clear();
    for (const ZkDbObjectId surface : surfaces)
        push_back({surface});
}

ZkDbObjectIdArray VrelDbSampleLineGroup::getSampleLineIds() const {
    ZkDbObjectIdArray lines = m_lineIds;
    // Filters a copy; `m_lineIds` itself keeps the ids that are dropped here.
    std::erase_if(lines, [](ZkDbObjectId id) { return !id.isKindOf(VrelDbSampleLine::desc()); });
    return lines;
}

ZkDbObjectId VrelDbSampleLineGroup::addSampleLine(const std::wstring& name, VrelPoints points) {
    markEdited();
    if (!database())
        return {};
    auto line = std::make_unique<VrelDbSampleLine>();
    line->setName(name);
    line->setPoints(std::move(points));
    line->setLayer(layer());
    return m_lineIds.emplace_back(QelBase::addToDatabase(std::move(line), *database())->objectId());
}

ZkDbObjectId VrelDbSampleLineGroup::findCopyOf(ZkDbObjectId sourceLine) const {
    const ZkDbObjectIdArray lines = getSampleLineIds();
    const auto found = std::ranges::find(lines, sourceLine.handle(), sourceHandleOf);
    return found == lines.end() ? ZkDbObjectId() : *found;
}

bool VrelDbSampleLineGroup::copyLine(ZkDbObjectId sourceLine) {
    const auto* const source = sourceLine.peek<VrelDbSampleLine>();
    if (!source)
        return false;
    const ZkDbObjectId existing = findCopyOf(sourceLine);
    // An existing copy is reused, so copying the same line twice updates it and makes no
    // duplicate. If the group is in no drawing, the new id is null and the copy fails.
    const VrelDbObjectPtr<VrelDbSampleLine> copy(
        existing.isNull() ? addSampleLine(source->name(), {}) : existing, kForWrite);
    if (!copy)
        return false;
    copy->setName(source->name());
    copy->writeAttribute({kSourceSampleLineAttribute, ZkDbObjectId::foreign(sourceLine.handle())});
    return copy->copyContentFrom(*source);
}

bool VrelDbSampleLineGroup::addSampleLines(const ZkDbObjectIdArray& sourceIds) {
    assertWriteEnabled();
    if (!isDataReference())
        return false;
    const VrelOpenSource<VrelDbSampleLineGroup> source(*getReferenceKey());
    return source && std::ranges::all_of(sourceIds, [&](ZkDbObjectId id) {
               // Only the handle of the given id is used; it is looked up again in the source's
               // drawing.
               return copyLine(source->database()->getZkDbObjectId(id.handle()));
           });
}

Tolv::ErrorStatus VrelDbSampleLineGroup::getChangeStamp(std::uint64_t& stamp) const {
    readOwnChangeStamp(stamp);
    // A reference answers with its own stamp alone, without its lines.
    if (isDataReference())
        return Tolv::eOk;
    // Zero is kept out of the result: an own stamp of 6 and a combined one of 6 cancel to 0, which
    // is reported as 1.
    stamp = std::max<std::uint64_t>(stamp ^ combinedStampOf(getSampleLineIds()), 1);
    return Tolv::eOk;
}

bool VrelDbSampleLineGroup::mayLackParts() const {
    if (!isDataReference())
        return false;
    const VrelOpenSource<VrelDbSampleLineGroup> source(*getReferenceKey());
    // With a single object the combined stamp is just that object's stamp, or 0 if it cannot be
    // read.
    return source && combinedStampOf({source->objectId()}) != combinedStampOf({objectId()});
}

bool VrelDbSampleLineGroup::copyContentFrom(const VrelDbEntityBase& source) {
    // A source of another class makes this cast throw `std::bad_cast`.
    const ZkDbObjectIdArray sourceLines =
        dynamic_cast<const VrelDbSampleLineGroup&>(source).getSampleLineIds();
    for (const ZkDbObjectId line : getSampleLineIds()) {
        if (std::ranges::count(sourceLines, sourceHandleOf(line), &ZkDbObjectId::handle) > 0)
            continue;
        const VrelDbObjectPtr<VrelDbSampleLine> obsolete(line, kForWrite);
        if (!obsolete)
            return false;
        obsolete->erase();
    }
    // Stops at the first line that fails, and the group's own content is then not copied. Lines
    // already copied or erased stay so.
    return std::ranges::all_of(sourceLines, [this](ZkDbObjectId line) { return copyLine(line); }) &&
           VrelDbEntityBase::copyContentFrom(source);
}

void VrelDbSampleLineGroup::transfer(ZkDbFiler& filer) {
    VrelDbEntityBase::transfer(filer);
    filer.field("alignment", m_alignmentId);
    // Files the raw list, including ids that `getSampleLineIds` would leave out.
    filer.list("Line", m_lineIds, transferId);
    filer.list("Sampled", m_sampledIds, transferId);
}
