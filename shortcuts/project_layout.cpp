/*
 * Lays out a project's shortcuts folder, finds a default working folder and compares drawing
 * paths. Creating the layout makes one folder for each name in the type map and then proves the
 * right to write with a probe folder. A folder counts as a project as soon as it contains the
 * shortcuts folder, whether or not the type folders are there. Path comparison works on normalized
 * components, without regard to letter case.
 */
#include <algorithm>

#include "datashortcut/file_checks.h"
#include "manager/access.h"
#include "platform/os/native_path.h"
#include "platform/os/path_text.h"
#include "platform/os/text.h"
#include "shortcuts/project_file.h"

using VrelOs::FolderCreation;

namespace VrelDataSharing {
namespace {

constexpr int kProbeAttempts = 100;

/// The root in one style, then every name; doubled separators, "." and resolvable ".." leave nothing.
std::vector<std::wstring> normalComponentsOf(const std::wstring& path) {
    return VrelFilename(VrelOs::normalizePath(path)).splitComponents();
}

/// A file of that name is no folder, however the system answers for it.
bool makeFolder(const VrelFilename& folder) {
    return VrelOs::createFolders(folder.text()) != FolderCreation::Failed &&
           VrelOs::fileStatus(folder.text()).kind == VrelOs::FileKind::Folder;
}

/// Colleagues probe under the same name, so finding it taken says nothing about our right to write.
bool probeWriting(VrelDataSharingUtils& utils, const VrelFilename& probe) {
    for (int attempt = 0; attempt < kProbeAttempts; ++attempt) {
        // A probe left behind by an earlier run or a colleague has to go first; if it cannot be
        // deleted, the answer is no.
        if (probe.exists() && !utils.deletePath(probe.text(), /*permanent=*/true))
            return false;
        const FolderCreation result = VrelOs::createFolders(probe.text());
        // Someone made the probe between the deletion and our attempt, so this round proves
        // nothing and the next one starts over. After `kProbeAttempts` such rounds the answer is
        // no.
        if (result == FolderCreation::FolderExists)
            continue;
        // Cleans up after either outcome, but only a folder that this call itself created proves
        // the right to write.
        utils.deletePath(probe.text(), /*permanent=*/true);
        return result == FolderCreation::Created;
    }
    return false;
}

}  // namespace

std::map<std::int32_t, std::wstring> VrelDataSharingUtils::getTypeFolderNames() {
    // Filled on the first call and kept, so a folder name changed later does not reach the map.
    // Both surface types share one name, which makes at most eight folders for the nine types.
    if (m_data->m_typeFolderNames.empty()) {
        m_data->m_typeFolderNames = {
            {kTypeSurfaceTin, m_data->m_surfacesFolderName},
            {kTypeSurfaceGrid, m_data->m_surfacesFolderName},
            {kTypeAlignment, m_data->m_alignmentsFolderName},
            {kTypeProfile, m_data->m_profilesFolderName},
            {kTypePipeNetwork, m_data->m_pipeNetworksFolderName},
            {kTypePressurePipeNetwork, m_data->m_pressurePipeNetworksFolderName},
            {kTypeViewFrameGroup, m_data->m_viewframeGroupsFolderName},
            {kTypeCorridor, m_data->m_corridorsFolderName},
            {kTypeSampleLineGroup, m_data->m_sampleLineGroupsFolderName},
        };
    }
    return m_data->m_typeFolderNames;
}

std::wstring VrelDataSharingUtils::getShortcutsFolderName() const { return m_data->m_shortcutsFolderName; }

bool VrelDataSharingUtils::createShortcutFolders(const VrelFilename& projectFolder) {
    const VrelFilename shortcuts = shortcutsFolderOf(projectFolder);
    for (const auto& [type, name] : getTypeFolderNames()) {
        if (!makeFolder(shortcuts + name))
            return false;
    }
    // Needed because `makeFolder` is content with folders that already exist: in a complete
    // project the loop succeeds even for a user who may only read.
    return probeWriting(*this, shortcuts + m_data->m_probeFolderName);
}

bool VrelDataSharingUtils::isProjectFolder(const VrelFilename& folder) const {
    return VrelOs::fileStatus((folder + m_data->m_shortcutsFolderName).text()).kind ==
           VrelOs::FileKind::Folder;
}

VrelFilename VrelDataSharingUtils::getDefaultWorkingFolder() const {
    // The configured folder comes first, then a folder on drive C if none is configured. If the
    // chosen one cannot be made, the user's documents folder is tried, and an empty name means
    // that this failed too.
    VrelFilename folder = getProjDir();
    if (folder.empty())
        folder = VrelFilename(L"C:\\") + m_data->m_projectsFolderName;
    if (makeFolder(folder))
        return folder;
    folder = VrelFilename(VrelOs::userDocumentsFolder()) + m_data->m_projectsFolderName;
    return makeFolder(folder) ? folder : VrelFilename();
}

VrelFilename VrelDataSharingUtils::getParentFolder(const VrelFilename& path) {
    VrelFilename parent = path;
    parent.removeLastComponent();
    parent.normalize();
    return parent;
}

bool VrelDataSharingUtils::makeRelativeToWorkingFolder(std::wstring& path) {
    // When there is no relative path, the text is left as it was and the answer is false.
    const auto relative = VrelOs::relativePath(theManager().getWorkingFolder().text(), path);
    if (relative)
        path = *relative;
    return relative.has_value();
}

bool VrelDataSharingUtils::acceptsSourcePath(const std::wstring& candidate, const std::wstring& wanted) {
    const std::vector<std::wstring> ours = normalComponentsOf(candidate);
    const std::vector<std::wstring> theirs = normalComponentsOf(wanted);
    if (std::ranges::equal(ours, theirs, VrelOs::equalsNoCase))
        return true;
    // From here a candidate is refused only if it has as many components as the wanted path and
    // each differing one is the active project's name. With B active, C:\W\B\x.dwg is refused for
    // C:\W\A\x.dwg, while C:\W\D\x.dwg is accepted.
    const std::wstring project = theManager().getActiveProjectFolder().leafName();
    const auto differsAtMostByProject = [&](const std::wstring& our, const std::wstring& their) {
        return VrelOs::equalsNoCase(our, their) || VrelOs::equalsNoCase(our, project);
    };
    return !std::ranges::equal(ours, theirs, differsAtMostByProject);
}

}  // namespace VrelDataSharing

// Asks only whether the path's attributes can be read, which does not promise that its content can
// be opened.
bool isPathAccessible(const std::wstring& path) { return VrelFilename(path).getAttributeData().has_value(); }

bool canOpenExclusively(const std::wstring& path) { return VrelOs::canLockExclusively(path); }
