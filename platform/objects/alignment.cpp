/*
 * Names an alignment after its kind and files the fields of both classes after those of their
 * base.
 */
#include "platform/objects/alignment.h"

#include "platform/host/filer.h"

ZK_DEFINE_CLASS(VrelDbAlignment);
ZK_DEFINE_CLASS(VrelDbVAlignment);

std::wstring VrelDbAlignment::getClassName() const {
    switch (m_kind) {
        case kOffset: return L"VrelDbAlignmentOffset";
        case kCurbReturn: return L"VrelDbAlignmentCurbReturn";
        case kRail: return L"VrelDbAlignmentRail";
        case kMiscellaneous: return L"VrelDbAlignmentMisc";
        // A centre line, like a value outside the enum, goes by the runtime class's own name.
        default: return desc()->name();
    }
}

bool VrelDbAlignment::copyContentFrom(const VrelDbEntityBase& source) {
    // A source of another class makes this cast throw `std::bad_cast`. `m_shareRestricted` keeps
    // its own value.
    change(m_kind, dynamic_cast<const VrelDbAlignment&>(source).m_kind);
    return VrelDbEntityBase::copyContentFrom(source);
}

void VrelDbAlignment::transfer(ZkDbFiler& filer) {
    VrelDbEntityBase::transfer(filer);
    filer.field("kind", m_kind);
    filer.field("restricted", m_shareRestricted);
}

void VrelDbVAlignment::transfer(ZkDbFiler& filer) {
    VrelDbEntityBase::transfer(filer);
    filer.field("alignment", m_alignmentId);
}
