#pragma once

#include "datashortcut/manager.h"

namespace VrelDataSharing {

inline VrelDataSharingManager& theManager() { return *VrelDataSharingManager::getInstance(); }

inline std::shared_ptr<VrelDataSharingUtils> activeUtils() { return theManager().getUtils(); }

}  // namespace VrelDataSharing
