#include "datashortcut/manager_impl.h"

namespace VrelDataSharing {
namespace {

bool isOnCloud(const VrelFilename& path) { return VrelDataSharingUtils::isOnCloudDrive(path.text()); }

bool checkProject(VrelDataSharingManagerImpl& manager, VrelDataSharingManagerContextual& contextual,
                  std::int32_t operation, bool pathOnCloud) {
    const VrelFilename folder = contextual.getCurrentDrawingFolder();
    if (folder.empty())
        return contextual.checkStorageUnsaved(operation, pathOnCloud, &manager);
    if (isOnCloud(folder) == pathOnCloud)
        return false;
    contextual.checkStorageProject(operation);
    return true;
}

bool checkTwoPaths(VrelDataSharingManagerContextual& contextual, const VrelFilename& path,
                   const VrelFilename& otherPath) {
    if (isOnCloud(path) == isOnCloud(otherPath))
        return false;
    contextual.checkStoragePaths();
    return true;
}

bool checkAgainstDrawing(VrelDataSharingManagerContextual& contextual, const VrelFilename& path) {
    const VrelFilename folder = contextual.getCurrentDrawingFolder();
    if (folder.empty())
        return false;
    const bool pathOnCloud = isOnCloud(path);
    const bool drawingOnCloud = isOnCloud(folder);
    if (drawingOnCloud == pathOnCloud)
        return false;
    contextual.checkStorageVsDrawing(drawingOnCloud, pathOnCloud);
    return true;
}

}  // namespace

bool VrelDataSharingManagerImpl::checkStorage(std::int32_t operation, const VrelFilename& path,
                                              const VrelFilename& otherPath) {
    switch (operation) {
        case kCheckProjectA:
        case kCheckProjectB:
        case kCheckProjectC: return checkProject(*this, *m_contextual, operation, isOnCloud(path));
        case kCheckTwoPaths: return checkTwoPaths(*m_contextual, path, otherPath);
        case kCheckAgainstDrawing: return checkAgainstDrawing(*m_contextual, path);
        default: return false;
    }
}

bool VrelDataSharingManagerImpl::hasTransmittalStorageMismatch(ZkDbDatabase* drawing, const wchar_t* path,
                                                               const VrelParsendFileFilter* filter) {
    if (!drawing)
        return false;
    VrelParsendFileCollector collector;
    collector.setFirstOption(/*listMissing=*/true);
    collector.setSecondOption(/*listDrawing=*/false);
    collector.setDatabase(drawing);
    constexpr VrelParsendFileCollector::FileType kTypes[] = {VrelParsendFileCollector::kSurfaceSources,
                                                             VrelParsendFileCollector::kOtherSources};
    std::vector<VrelParsendFile> files;
    if (!collector.collect(kTypes, files, filter) || files.empty())
        return false;

    const bool pathOnCloud = path && VrelDataSharingUtils::isOnCloudDrive(path);
    const bool dependencyOnCloud = VrelDataSharingUtils::isOnCloudDrive(files.front().path);
    if (pathOnCloud == dependencyOnCloud)
        return false;
    m_contextual->hasTransmittalStorageMismatch(files.front().name.empty(), dependencyOnCloud);
    return true;
}

bool VrelDataSharingManagerImpl::isUsablePath(const VrelFilename& path) {
    return !isOnCloud(path) || m_contextual->canUseCloudStorage();
}

bool VrelDataSharingManagerImpl::verifyWorkingFolderIsLocal() {
    return !isOnCloud(getWorkingFolder()) || m_contextual->handleWorkingFolderOnCloud();
}

}  // namespace VrelDataSharing
