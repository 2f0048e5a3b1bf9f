/*
 * Holds the one installed tool behind a mutex and shares its ownership with callers, so a replaced
 * tool lives until they let go.
 */
#include "platform/utility/cloud_drive_tool.h"

#include <mutex>

#include "platform/os/immortal.h"

namespace {

struct Installation {
    std::mutex mutex;
    std::shared_ptr<VrelCloudDriveTool> tool;
};

Installation& installation() {
    static VrelOs::Immortal<Installation> instance;
    return *instance;
}

}  // namespace

void installCloudDriveTool(std::shared_ptr<VrelCloudDriveTool> tool) {
    const std::scoped_lock lock(installation().mutex);
    // The old tool moves into the parameter, which is released after the lock.
    installation().tool.swap(tool);
}

std::shared_ptr<VrelCloudDriveTool> installedCloudDriveTool() {
    const std::scoped_lock lock(installation().mutex);
    return installation().tool;
}
