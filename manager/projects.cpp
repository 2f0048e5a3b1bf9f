// The working folder and its projects.

#include <algorithm>

#include "datashortcut/manager_impl.h"
#include "platform/os/text.h"
#include "platform/utility/finders.h"
#include "shortcuts/project_file.h"
#include "shortcuts/throttle.h"

namespace VrelDataSharing {
namespace {

/// The listed projects that no scanned folder names in the list's own spelling.
std::vector<const VrelProjectMap::value_type*> listedOtherwise(const VrelProjectMap& known,
                                                               const VrelProjectMap& found) {
    std::vector<const VrelProjectMap::value_type*> otherwise;
    for (const VrelProjectMap::value_type& project : known) {
        if (!found.contains(project.first))
            otherwise.push_back(&project);
    }
    return otherwise;
}

/// A folder that the user's list knows is taken on trust; only the others are looked at. One that the list
/// spells otherwise (written so by an earlier version) is known all the same, and takes what the list holds.
VrelProjectMap findProjects(const std::vector<VrelFilename>& folders, const VrelProjectMap& known,
                            const VrelDataSharingUtils& utils, bool inParallel) {
    VrelProjectMap projects;
    std::vector<VrelFilename> unknown;
    for (const VrelFilename& folder : folders) {
        if (const auto entry = known.find(folder); entry != known.end()) {
            projects.insert(*entry);
        } else {
            unknown.push_back(folder);
        }
    }
    const auto otherwise = listedOtherwise(known, projects);
    std::erase_if(unknown, [&](const VrelFilename& folder) {
        const auto listed = std::ranges::find_if(otherwise, [&](const VrelProjectMap::value_type* project) {
            return isSameFolder(project->first, folder);
        });
        return listed != otherwise.end() && projects.try_emplace(folder, (*listed)->second).second;
    });

    std::vector<std::uint8_t> isProject(unknown.size());
    const auto projectFolderTestTask = [&](std::size_t i) {
        isProject[i] = utils.isProjectFolder(unknown[i]);
    };
    if (inParallel)
        Throttle().forEach(unknown.size(), projectFolderTestTask);
    for (std::size_t i = 0; i < unknown.size(); ++i) {
        if (!inParallel)
            projectFolderTestTask(i);
        if (isProject[i])
            projects.try_emplace(unknown[i]);
    }
    return projects;
}

/// Empty when no project below the reference search paths has that id.
VrelFilename searchForProject(const std::wstring& uuid) {
    std::vector<std::wstring> roots;
    VrelDataSharingUtils::getRefSearchPaths(roots);
    for (const std::wstring& root : roots) {
        for (const VrelFilename& file :
             VrelRecursiveFileFinder().find(VrelFilename(root), kHistoryFileName, kFindFiles)) {
            VrelFilename project = VrelDataSharingUtils::getParentFolder(file.folder());
            std::wstring unused;
            const std::wstring id =
                VrelDataSharingUtils::readProjectHistory(project.text(), unused, unused, unused);
            if (!id.empty() && VrelOs::equalsNoCase(id, uuid))
                return project;
        }
    }
    return {};
}

}  // namespace

VrelDataSharingManagerImpl::VrelDataSharingManagerImpl(VrelDataSharingManagerContextual* contextual,
                                                       std::shared_ptr<VrelDataSharingUtils> utils)
    : m_utils(std::move(utils)), m_contextual(contextual) {
    m_associateEnabled = readAssociateSetting(/*passThrough=*/false);
}

VrelDataSharingManagerImpl::~VrelDataSharingManagerImpl() = default;

void VrelDataSharingManagerImpl::setWorkingFolderConfig() {
    m_workingFolderConfig = std::make_shared<VrelWorkingFolderConfig>();
}

VrelFilename VrelDataSharingManagerImpl::getWorkingFolder() {
    if (std::exchange(m_workingFolderResolved, true))
        return m_workingFolder;
    if (!m_workingFolder.exists())
        m_workingFolder = m_workingFolderConfig->getCurrentWorkingFolder();
    if (!m_workingFolder.exists())
        m_workingFolder = m_utils->getDefaultWorkingFolder();
    return m_workingFolder;
}

bool VrelDataSharingManagerImpl::setWorkingFolder(const VrelFilename& folder, bool rescan) {
    if (!folder.exists())
        return false;
    m_workingFolder = folder;
    m_workingFolder.normalize();
    m_workingFolderConfig->setCurrentWorkingFolder(m_workingFolder);
    return refreshProjects(rescan);
}

VrelProjectMap VrelDataSharingManagerImpl::listedProjects() {
    std::vector<VrelFilename> folders;
    std::vector<std::wstring> descriptions;
    std::vector<std::wstring> uuids;
    m_workingFolderConfig->getShortcutFolders(folders, descriptions, uuids);
    if (!isAssociateEnabled())
        uuids.clear();
    uuids.resize(folders.size());

    VrelProjectMap projects;
    for (std::size_t i = 0; i < folders.size(); ++i)
        projects[folders[i]] = {descriptions[i], uuids[i]};
    return projects;
}

void VrelDataSharingManagerImpl::adoptListedCurrentProject() {
    // Where the list keeps no id, the previous project's must not pass for this one's.
    VrelFilename folder;
    std::wstring uuid;
    if (m_workingFolderConfig->getCurrentShortcutFolder(folder, m_activeProjectDescription, uuid)) {
        m_activeProjectFolder = knownSpellingOf(folder);
        m_activeProjectUuid = uuid;
    }
}

void VrelDataSharingManagerImpl::enumerateProjectsFromConfig() {
    m_projects = listedProjects();
    adoptListedCurrentProject();
}

bool VrelDataSharingManagerImpl::enumerateProjects() {
    const std::vector<VrelFilename> folders =
        m_contextual->useAlternateFolderFinder()
            ? VrelAlternateFileFinder().find(m_workingFolder, L"*", kFindFolders)
            : VrelFileFinder().find(m_workingFolder, L"*", kFindFolders);
    m_projects = findProjects(folders, listedProjects(), *m_utils, mayScanInParallel(m_workingFolder));
    adoptListedCurrentProject();
    m_workingFolderConfig->setShortcutFoldersAsSpelled(getProjectFolders());
    m_workingFolderConfig->load();  // Reads the ids of the new projects, so that they can be found by them.
    return !m_projects.empty();
}

bool VrelDataSharingManagerImpl::refreshProjects(bool rescan) {
    constexpr int kPasses = 2;
    bool scanning = rescan;
    for (int pass = 0; pass < kPasses; ++pass) {
        if (!scanning) {
            enumerateProjectsFromConfig();
        } else if (!enumerateProjects()) {
            closeActiveProject();
            return false;
        }

        if (m_activeProjectFolder.exists()) {
            if (const auto project = m_projects.find(m_activeProjectFolder); project != m_projects.end())
                return activate(*project);
        } else if (std::exchange(scanning, true)) {
            break;
        }
    }
    return activateListedOrFirstProject();
}

void VrelDataSharingManagerImpl::closeActiveProject() {
    m_filer->clear();
    m_activeProjectFolder = {};
    m_activeProjectUuid.clear();
    getShortcutFolderManager().load(m_activeProjectFolder, /*createIfMissing=*/false);
    setShortcutsLoaded(/*loaded=*/true, /*force=*/true);
}

bool VrelDataSharingManagerImpl::activateListedOrFirstProject() {
    VrelFilename folder;
    VrelProjectInfo info;
    m_workingFolderConfig->getCurrentShortcutFolder(folder, info.description, info.uuid);
    return m_projects.empty() || m_projects.contains(folder) ? activate({folder, info})
                                                             : activate(*m_projects.begin());
}

bool VrelDataSharingManagerImpl::setProjectFolders(const std::vector<VrelFilename>& folders) {
    if (folders.empty())
        return false;
    std::vector<VrelFilename> known;
    std::ranges::transform(folders, std::back_inserter(known),
                           [this](const VrelFilename& folder) { return knownSpellingOf(folder); });
    m_projects.clear();
    for (const VrelFilename& folder : known)
        m_projects.try_emplace(folder);
    const bool keepsActive = m_activeProjectFolder.exists() && m_projects.contains(m_activeProjectFolder);
    return keepsActive ? refreshActiveProject() : activateListedOrFirstProject();
}

std::vector<VrelFilename> VrelDataSharingManagerImpl::getProjectFolders() {
    std::vector<VrelFilename> folders;
    for (const auto& [folder, info] : m_projects)
        folders.push_back(folder);
    return folders;
}

std::vector<VrelFilename> VrelDataSharingManagerImpl::getProjectFoldersOfAllWorkingFolders() {
    std::vector<VrelFilename> folders;
    m_workingFolderConfig->getAllShortcutFolders(folders);
    return folders;
}

bool VrelDataSharingManagerImpl::getProjectsOfWorkingFolder(std::vector<VrelFilename>& folders,
                                                            std::vector<std::wstring>& descriptions,
                                                            std::vector<std::wstring>& uuids) {
    return m_workingFolderConfig->getShortcutFolders(folders, descriptions, uuids);
}

std::uint64_t VrelDataSharingManagerImpl::getNumberOfProjects() const { return m_projects.size(); }

std::wstring VrelDataSharingManagerImpl::getShortcutProjectUuidByFolder(const std::wstring& folder) {
    const std::wstring uuid = m_workingFolderConfig->getShortcutFolderUuid(folder);
    const VrelFilename known = knownSpellingOf(VrelFilename(folder));
    return uuid.empty() && known.text() != folder ? m_workingFolderConfig->getShortcutFolderUuid(known.text())
                                                  : uuid;
}

VrelProjectMap::const_iterator VrelDataSharingManagerImpl::findProject(const std::wstring& uuid) const {
    return std::ranges::find_if(
        m_projects, [&](const auto& project) { return VrelOs::equalsNoCase(project.second.uuid, uuid); });
}

std::wstring VrelDataSharingManagerImpl::getShortcutFolder(const std::wstring& uuid) {
    if (const auto project = findProject(uuid); project != m_projects.end())
        return project->first.text();
    std::wstring folder;
    std::wstring description;
    m_workingFolderConfig->findShortcutFolderByUuid(uuid, folder, description);
    return folder;
}

bool VrelDataSharingManagerImpl::getShortcutFolderFromHistory(const std::wstring& uuid,
                                                              std::wstring& folder) {
    const VrelFilename project = searchForProject(uuid);
    if (project.empty())
        return false;
    setWorkingFolder(VrelDataSharingUtils::getParentFolder(project), /*rescan=*/true);
    folder = project.text();
    reloadWorkingFolder();
    return true;
}

std::wstring VrelDataSharingManagerImpl::getShortcutsConfigFile() {
    return m_workingFolderConfig->getFilePath();
}

}  // namespace VrelDataSharing
