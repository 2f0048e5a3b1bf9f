// The active project, and the association of drawings with projects.

#include <algorithm>
#include <optional>
#include <utility>

#include "datashortcut/file_checks.h"
#include "datashortcut/manager_impl.h"
#include "manager/stopwatch.h"
#include "platform/base/drawing_settings.h"
#include "platform/host/application.h"
#include "platform/host/database.h"
#include "platform/os/native_path.h"
#include "platform/os/scope_exit.h"
#include "shortcuts/project_file.h"

namespace VrelDataSharing {
namespace {

bool canReach(VrelFilename folder) {
    folder.normalizeFolder();
    const bool isRemote = folder.isUNC() || VrelOs::isOnRemoteDrive(folder.text());
    return isRemote ? isPathAccessible(folder.text()) : folder.isAccessible();
}

/// Answers the project's id, and tells the base module the project's drawing folders.
std::wstring announceHistory(const VrelFilename& project) {
    std::wstring description;
    std::wstring serverDwgPath;
    std::wstring userDwgPath;
    std::wstring id =
        VrelDataSharingUtils::readProjectHistory(project.text(), description, serverDwgPath, userDwgPath);
    if (!id.empty())
        announceDrawingFolders(serverDwgPath, userDwgPath);
    return id;
}

/// Of the listed projects that carry the id, the one whose folder holds the drawing. A project folder copied
/// whole keeps its history file, and with it the original's id, so the id alone cannot tell them apart.
std::optional<VrelFilename> listedProjectHolding(VrelWorkingFolderConfig& list, const std::wstring& uuid,
                                                 const ZkDbDatabase& drawing) {
    const VrelFilename file(drawing.originalFileName());
    std::vector<VrelFilename> folders;
    list.getAllShortcutFolders(folders);
    const auto holder = std::ranges::find_if(folders, [&](const VrelFilename& folder) {
        return folderHolds(folder, file) && list.getShortcutFolderUuid(folder.text()) == uuid;
    });
    return holder == folders.end() ? std::nullopt : std::optional(*holder);
}

bool isWorkingDrawing(const ZkDbDatabase* drawing) {
    return drawing == zkdbHostApplicationServices()->workingDatabase();
}

}  // namespace

bool VrelDataSharingManagerImpl::setActiveProject(const VrelFilename& given, const std::wstring& description,
                                                  const std::wstring& uuid, bool /*reserved*/) {
    const VrelTraceScope trace(L"VrelDataSharing::VrelDataSharingManagerImpl::setActiveProject");
    const bool refreshing = std::exchange(m_refreshing, false);
    if (!given.exists() || !canReach(given))
        return false;

    const VrelFilename folder = knownSpellingOf(given);
    VrelProjectInfo& known = m_projects[folder];
    const std::wstring recordedId = announceHistory(folder);
    known = {description, uuid.empty() ? known.uuid : uuid};
    if (known.uuid.empty() && isAssociateEnabled())
        known.uuid = recordedId;
    m_activeProjectFolder = folder;
    m_activeProjectDescription = known.description;
    m_activeProjectUuid = known.uuid;

    // On a refresh the trees may stay as they stand, unless the store is read anew: then they let go of its
    // pairs first, as before any load.
    VrelDataShortcutFolderManager& tree = getShortcutFolderManager();
    bool treesStay = refreshing && tree.isAsLoaded(m_activeProjectFolder, m_filer->getChangeCount());
    if (!treesStay)
        tree.forgetSavedTrees();
    const auto beforeReading = [&] {
        if (std::exchange(treesStay, false))
            tree.forgetSavedTrees();
    };
    const bool writable =
        refreshing ? m_filer->refresh(m_activeProjectFolder, m_activeProjectDescription, beforeReading)
                   : m_filer->open(m_activeProjectFolder, m_activeProjectDescription);
    if (!treesStay)
        tree.load(m_activeProjectFolder, /*createIfMissing=*/true);
    if (uuid.empty()) {
        m_workingFolderConfig->addShortcutFolder(m_activeProjectFolder, m_activeProjectDescription,
                                                 m_activeProjectUuid);
    } else {
        m_workingFolderConfig->addShortcutFolderUnderId(m_activeProjectFolder, m_activeProjectDescription,
                                                        m_activeProjectUuid);
    }
    return writable;
}

VrelFilename VrelDataSharingManagerImpl::knownSpellingOf(const VrelFilename& folder) const {
    if (m_projects.contains(folder))
        return folder;
    const auto known = std::ranges::find_if(m_projects, [&](const VrelProjectMap::value_type& project) {
        return isSameFolder(project.first, folder);
    });
    if (known != m_projects.end())
        return known->first;
    VrelFilename plain = folder;
    plain.normalize();
    return m_workingFolderConfig->listedSpellingOf(folder).value_or(plain);
}

bool VrelDataSharingManagerImpl::activate(const VrelProjectMap::value_type& project) {
    return setActiveProject(project.first, project.second.description, project.second.uuid,
                            /*reserved=*/true);
}

bool VrelDataSharingManagerImpl::refreshActiveProject() {
    if (!m_activeProjectFolder.exists())
        return false;
    // The store may stay as it is where reading the project anew would rebuild it so.
    m_refreshing = true;
    const VrelOs::ScopeExit endRefresh([this] { m_refreshing = false; });
    return activate({m_activeProjectFolder, {m_activeProjectDescription, m_activeProjectUuid}});
}

const VrelFilename& VrelDataSharingManagerImpl::getActiveProjectFolder() { return m_activeProjectFolder; }

std::wstring VrelDataSharingManagerImpl::getShortcutProjectUuid() { return m_activeProjectUuid; }

void VrelDataSharingManagerImpl::setStateFlag(bool flag) { m_stateFlag = flag; }

void VrelDataSharingManagerImpl::reloadWorkingFolder() {
    m_workingFolder = {};
    m_workingFolderResolved = false;
    getWorkingFolder();

    VrelFilename folder;
    VrelProjectInfo info;
    if (setWorkingFolder(m_workingFolderConfig->getCurrentWorkingFolder(), /*rescan=*/true) &&
        m_workingFolderConfig->getCurrentShortcutFolder(folder, info.description, info.uuid))
        activate({folder, info});
}

bool VrelDataSharingManagerImpl::setShortcutProject(const std::wstring& uuid) {
    if (findProject(uuid) == m_projects.end()) {
        std::wstring folder;
        std::wstring description;
        if (!m_workingFolderConfig->findShortcutFolderByUuid(uuid, folder, description)) {
            getShortcutFolderFromHistory(uuid, folder);
        } else if (setWorkingFolder(VrelDataSharingUtils::getParentFolder(VrelFilename(folder)),
                                    /*rescan=*/false)) {
            return activate({VrelFilename(folder), {description, uuid}});
        }
    }
    if (const auto project = findProject(uuid); project != m_projects.end())
        return activate(*project);
    m_contextual->setShortcutProject(uuid);
    return false;
}

void VrelDataSharingManagerImpl::getSourceDrawingPaths(const VrelShortcutPair& pair, VrelFilename& recorded,
                                                       std::wstring& resolved) {
    if (!pair.isValid())
        return;
    recorded = VrelFilename(pair.getSourceDrawingPath());
    VrelFilename relative(pair.getKey()->getRelativeSourcePath());
    // Only a key with a relative path asks for the working folder, whose first resolving may create one.
    const bool leadsElsewhere = !relative.empty() && relative.makeAbsolute(getWorkingFolder()) &&
                                !VrelOs::equalsNoCase(relative.text(), recorded.text());
    resolved = leadsElsewhere ? relative.text() : L"";
}

bool VrelDataSharingManagerImpl::reloadProjectOfDrawing(ZkDbDatabase* drawing) {
    const std::wstring uuid = getAssociatedProjectUuid(drawing);
    if (uuid.empty())
        return false;
    const std::optional<VrelFilename> holder = listedProjectHolding(*m_workingFolderConfig, uuid, *drawing);
    if (VrelOs::equalsNoCase(uuid, m_activeProjectUuid) &&
        (!holder || isSameFolder(*holder, m_activeProjectFolder)))
        return false;

    const Stopwatch stopwatch;
    std::wstring folder;
    std::wstring description;
    bool found = m_workingFolderConfig->findShortcutFolderByUuid(uuid, folder, description);
    if (holder)
        folder = holder->text();  // The description is the original's, which its copy's history file holds.
    if (found) {
        const VrelFilename workingFolder = VrelDataSharingUtils::getParentFolder(VrelFilename(folder));
        if (!VrelOs::equalsNoCase(workingFolder.text(), getWorkingFolder().text()) &&
            !setWorkingFolder(workingFolder, /*rescan=*/false))
            return false;
    } else {
        found = getShortcutFolderFromHistory(uuid, folder) &&
                m_workingFolderConfig->findShortcutFolderByUuid(uuid, folder, description);
    }

    const bool activated = found && activate({VrelFilename(folder), {description, uuid}});
    if (activated && isWorkingDrawing(drawing))
        m_utils->drawingProjectChanged(0, /*associated=*/false, 0);
    m_contextual->reloadProjectOfDrawing(stopwatch.elapsedMs(), folder);
    return activated;
}

VrelAssociationStatus VrelDataSharingManagerImpl::associateDrawing(ZkDbDatabase* drawing,
                                                                   bool onlyIfUnassociated, bool silent) {
    const VrelDbTreeOid record = findDrawingDataRecord(drawing);
    const std::wstring stored = record.getString(kDrawingProjectUuidAttribute);
    if (!record || (!stored.empty() && onlyIfUnassociated))
        return kAssociationUnavailable;
    if (stored == getShortcutProjectUuid())
        return kAssociationUnchanged;
    if (!record.setString(kDrawingProjectUuidAttribute, getShortcutProjectUuid()))
        return kAssociationUnavailable;

    if (!silent) {
        m_contextual->associateDrawing(m_activeProjectFolder.leafName());
        if (isWorkingDrawing(drawing))
            m_utils->drawingProjectChanged(0, /*associated=*/true, 0);
    }
    return kAssociationWritten;
}

VrelAssociationStatus VrelDataSharingManagerImpl::removeDrawingAssociation(ZkDbDatabase* drawing) {
    const VrelDbTreeOid record = findDrawingDataRecord(drawing);
    if (record && record.getString(kDrawingProjectUuidAttribute).empty())
        return kAssociationUnchanged;
    return record.setString(kDrawingProjectUuidAttribute, L"") ? kAssociationWritten
                                                               : kAssociationUnavailable;
}

std::wstring VrelDataSharingManagerImpl::getAssociatedProjectUuid(ZkDbDatabase* drawing) {
    return findDrawingDataRecord(drawing).getString(kDrawingProjectUuidAttribute);
}

bool VrelDataSharingManagerImpl::readAssociateSetting(bool passThrough) {
    std::int16_t on = -1;
    m_utils->getShortcutAssociateEnable(on, passThrough);
    return on == 1;
}

bool VrelDataSharingManagerImpl::isAssociateEnabled() { return m_associateEnabled; }

bool VrelDataSharingManagerImpl::getShortcutAssociateEnable() {
    return readAssociateSetting(/*passThrough=*/true);
}

void VrelDataSharingManagerImpl::setShortcutAssociateEnable(bool on) {
    m_associateEnabled = on;
    m_utils->setShortcutAssociateEnable(on ? 1 : 0, /*passThrough=*/true);
    if (on)
        reloadWorkingFolder();
}

}  // namespace VrelDataSharing
