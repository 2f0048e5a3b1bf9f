// Compiled without access control: the manager hands its store to nobody.

#include "datashortcut/manager.h"
#include "datashortcut/manager_impl.h"

const VrelDataSharing::VrelDataObjectFiler& storeOf(VrelDataSharing::VrelDataSharingManager& manager) {
    return *manager.m_impl->m_filer;
}
