/*
 * Loads and saves the user's list of working folders with their projects, and sees to it that
 * projects get an id that lasts. A registry override can put one working folder with one project
 * at the head of the list. The file path must be set before loading or saving. Loading also
 * records how the file was found, and saving uses this to decide whether the old file needs a
 * backup first. While project association is on, ids are read from the projects' histories, which
 * may create or repair a history, so loading can write to project folders.
 */
#include <fmt/printf.h>
#include <fmt/xchar.h>

#include <algorithm>

#include "datashortcut/working_folder_config.h"
#include "manager/access.h"
#include "platform/base/reporting.h"
#include "platform/base/settings.h"
#include "platform/host/application.h"
#include "platform/utility/file_operations.h"
#include "shortcuts/project_file.h"
#include "shortcuts/project_history.h"
#include "shortcuts/throttle.h"

using namespace VrelWin32Utils;
using VrelOs::RegistryRoot;

namespace VrelDataSharing {
namespace {

constexpr const char* kDocumentElement = "WorkingFolders";

struct VrelProjectIdentityResult {
    // Index of the project in the entry's parallel vectors, not in the list of results, which
    // skips projects whose id need not be read.
    std::size_t position = 0;
    std::wstring serverDwgPath;
    std::wstring userDwgPath;
};

/// The id that the project's history holds once it has one: the one written here, or a colleague's that came
/// first. A history that cannot be opened is left alone, and then the list keeps what it had.
std::wstring giveProjectIdentity(const VrelFilename& project, const std::wstring& listedUuid,
                                 const std::wstring& description, const std::wstring& serverDwgPath,
                                 const std::wstring& userDwgPath) {
    const std::wstring& folder = project.text();
    // An id that the list already has is offered again, so that a project whose history was lost
    // keeps its identity. Only an unlisted project gets a new one.
    const std::wstring uuid =
        listedUuid.empty() ? VrelDataSharingUtils::makeProjectId(project.leafName()) : listedUuid;
    switch (examineProjectHistory(folder)) {
        case ProjectHistoryState::Missing:
            VrelDataSharingUtils::createProjectHistory(folder, uuid, description);
            break;
        case ProjectHistoryState::Unusable:
            replaceUnusableProjectHistory(folder, uuid, description, serverDwgPath, userDwgPath);
            break;
        // Answering with a fresh id here would give the list one that differs from what the
        // unreadable history may hold.
        case ProjectHistoryState::Unopenable: return listedUuid;
        case ProjectHistoryState::Usable: break;
    }
    std::wstring unused;
    // Read back because creation and replacement also succeed when a colleague's history came
    // first, and then that id counts. The three texts are of no interest, so one variable takes
    // them all.
    const std::wstring written = VrelDataSharingUtils::readProjectHistory(folder, unused, unused, unused);
    // If no id can be read back, the list still gets the one chosen above, and once saved there it
    // is offered again at the next attempt.
    return written.empty() ? uuid : written;
}

bool isAssociationOn() {
    std::int16_t on = 0;
    activeUtils()->getShortcutAssociateEnable(on, /*passThrough=*/false);
    return on == 1;
}

void readProjectIdentityTask(VrelWorkingFolderEntry& entry, VrelProjectIdentityResult& result) {
    // Tasks may run at the same time without a lock because each touches only the vector elements
    // at its own position. The vectors must therefore not grow or shrink until all tasks have
    // ended.
    const std::size_t i = result.position;
    entry.uuids[i] = VrelWorkingFolderConfig::readProjectIdentity(entry.shortcutFolders[i], entry.uuids[i],
                                                                  entry.descriptions[i], result.serverDwgPath,
                                                                  result.userDwgPath);
}

void readIdentities(VrelWorkingFolderEntry& entry, const std::vector<bool>& markedCurrent, bool rereadKnown) {
    std::vector<VrelProjectIdentityResult> results;
    for (std::size_t i = 0; i < entry.uuids.size(); ++i) {
        // A listed id is trusted unless rereading is asked for; an empty one is always looked up.
        if (!entry.uuids[i].empty() && !rereadKnown)
            continue;
        if (entry.isCurrent && markedCurrent[i])
            noteCurrentProjectIdentity();
        results.push_back({i});
    }

    if (results.empty())
        return;
    // `forEach` returns only after its last call has ended, so the references captured here stay
    // valid. On a cloud drive, or with the option off, the projects are read one after another.
    if (mayScanInParallel(entry.path)) {
        Throttle().forEach(results.size(),
                           [&](std::size_t i) { readProjectIdentityTask(entry, results[i]); });
        for (const VrelProjectIdentityResult& result : results)
            announceDrawingFolders(result.serverDwgPath, result.userDwgPath);
    } else {
        for (VrelProjectIdentityResult& result : results)
            readProjectIdentityTask(entry, result);
    }
}

/// `rereadKnown` is the base module's answer, asked once for the whole list.
void readProjects(VrelXmlNode element, VrelWorkingFolderEntry& entry, bool withUuids, bool rereadKnown) {
    std::vector<bool> markedCurrent;
    for (const VrelXmlNode project : element.children("ShortcutFolder")) {
        // The index is taken before the project is added, so the third project gets 2. If several
        // are marked as current, the last one wins.
        markedCurrent.push_back(getXmlBoolAttribute(project, "./@current"));
        if (markedCurrent.back())
            entry.currentIndex = entry.shortcutFolders.size();
        entry.shortcutFolders.emplace_back(getXmlStringAttribute(project, "./@path"));
        entry.descriptions.push_back(getXmlStringAttribute(project, "./@desc"));
        // An empty id is added even when ids are not wanted, because the vectors must stay equally
        // long: one index serves them all.
        entry.uuids.push_back(withUuids ? getXmlStringAttribute(project, "./@uuid") : L"");
    }
    if (withUuids)
        readIdentities(entry, markedCurrent, rereadKnown);
}

void writeEntry(VrelXmlNode element, const VrelWorkingFolderEntry& entry, bool withUuids) {
    setXmlStringAttribute(element, "path", entry.path.text());
    setXmlBoolAttribute(element, "current", entry.isCurrent);
    for (std::size_t i = 0; i < entry.shortcutFolders.size(); ++i) {
        const VrelXmlNode project = appendXmlElement(element, "ShortcutFolder");
        setXmlStringAttribute(project, "path", entry.shortcutFolders[i].text());
        setXmlStringAttribute(project, "desc", entry.descriptions[i]);
        setXmlBoolAttribute(project, "current", i == entry.currentIndex);
        // An entry can have fewer ids than projects: the one made by the registry override has
        // none at all.
        if (withUuids && i < entry.uuids.size())
            setXmlStringAttribute(project, "uuid", entry.uuids[i]);
    }
}

}  // namespace

bool VrelWorkingFolderConfig::initFilePath() {
    const QelRegistryReader product(RegistryRoot::CurrentUser,
                                    zkdbHostApplicationServices()->getUserRegistryProductRootKey());
    VrelFilename folder(product.readString(L"RoamableRootFolder"));
    folder += L"Project Management";
    folder.normalizeFolder();
    // The folder has to be there before the file in it can be touched. The result tells only of
    // the file.
    createFolder(folder);
    m_filePath = (folder + L"ShortcutFolders.xml").text();
    return VrelOs::touchFile(m_filePath);
}

bool VrelWorkingFolderConfig::applyRegistryOverride() {
    const auto read = [](const wchar_t* name, std::wstring& text) {
        return readRegistryString(RegistryRoot::CurrentUser, getUserSettingsKeyPath(), name, text);
    };
    std::wstring enabled;
    std::wstring workingFolder;
    std::wstring project;
    // All three values must be readable and the first must be "true" in any letter case; otherwise
    // the entries stay untouched.
    if (!read(L"EnableDatashortRegistryUse", enabled) || !VrelOs::equalsNoCase(enabled, L"true") ||
        !read(L"WorkingFolder", workingFolder) || !read(L"ShortcutFolder", project))
        return false;

    // Cleared first so that the override is the sole entry and stays at the front, where `load`
    // compares the file's entries with it.
    m_entries.clear();
    insertEntry({.path = VrelFilename(workingFolder),
                 .shortcutFolders = {VrelFilename(project)},
                 .descriptions = {L""},
                 .isCurrent = true});
    return true;
}

bool VrelWorkingFolderConfig::load() {
    // Applied before the file is read, so the override holds even if the file cannot be loaded.
    // Without an override, a failed load leaves the earlier entries in place.
    const bool overridden = applyRegistryOverride();
    VrelXmlDocument document;
    VrelOs::FileStatus readFrom;
    m_fileUnreadable = !document.load(VrelFilename(m_filePath), &readFrom);
    m_fileKnownAt.reset();
    if (m_fileUnreadable)
        return false;
    // A file that loads but has another document element does not get a known status, so `save`
    // examines it and keeps a copy before writing over it.
    if (documentElementOf(document) == kDocumentElement)
        m_fileKnownAt = readFrom;

    if (!overridden)
        m_entries.clear();
    const bool withUuids = isAssociationOn();
    const bool rereadKnown = withUuids && rereadKnownProjectIds();
    for (const VrelXmlNode element : document.node().selectNodes("//WorkingFolders/WorkingFolder")) {
        // Under an override no entry from the file is current, which leaves the override as the
        // only current one.
        VrelWorkingFolderEntry entry{.path = VrelFilename(getXmlStringAttribute(element, "./@path")),
                                     .isCurrent = !overridden && getXmlBoolAttribute(element, "./@current")};
        // A working folder that is not there is left out before its projects are looked at, which
        // spares the reading and the creation of histories below it.
        if (!entry.path.exists())
            continue;
        readProjects(element, entry, withUuids, rereadKnown);
        // The override's own folder may be in the file as well; that entry is dropped so the
        // folder is not listed twice.
        if (!overridden || entry.path != m_entries.front().path)
            m_entries.push_back(std::move(entry));
    }
    // As if each had been inserted, in one pass however the flags alternate.
    std::stable_partition(m_entries.begin(), m_entries.end(),
                          [](const VrelWorkingFolderEntry& entry) { return entry.isCurrent; });
    return true;
}

bool VrelWorkingFolderConfig::save() {
    VrelXmlDocument document;
    document.appendDeclaration();
    const VrelXmlNode top = appendXmlElement(document.node(), kDocumentElement);
    const bool withUuids = isAssociationOn();
    for (const VrelWorkingFolderEntry& entry : m_entries) {
        if (entry.path.exists())
            writeEntry(appendXmlElement(top, "WorkingFolder"), entry, withUuids);
    }
    // A file that could not be read is copied aside before it is replaced; if that copy fails,
    // nothing is written and the save counts as failed.
    if (!saveKeepingUnreadable(document, VrelFilename(m_filePath), m_fileUnreadable, m_fileKnownAt)) {
        logMessage(fmt::sprintf(L"The list of working folders could not be saved: %s", m_filePath),
                   kLogError);
        return false;
    }
    // Cleared only after success, so a retry after a failed save still reports the file as
    // unreadable.
    m_fileUnreadable = false;
    return true;
}

std::wstring VrelWorkingFolderConfig::readProjectIdentity(const VrelFilename& project,
                                                          const std::wstring& listedUuid,
                                                          std::wstring& description,
                                                          std::wstring& serverDwgPath,
                                                          std::wstring& userDwgPath) {
    std::wstring recordedDescription;
    std::wstring uuid = VrelDataSharingUtils::readProjectHistory(project.text(), recordedDescription,
                                                                 serverDwgPath, userDwgPath);
    // Only an existing project folder gets a history, since creating one makes missing parent
    // folders and would bring a deleted project's folder back.
    if (uuid.empty() && project.exists())
        uuid =
            giveProjectIdentity(project, listedUuid, description.empty() ? recordedDescription : description,
                                serverDwgPath, userDwgPath);
    // The list's own description wins and the recorded one only fills a gap: listed "North" stays
    // against recorded "Old", while an empty one becomes "Old".
    if (description.empty())
        description = recordedDescription;
    return uuid;
}

}  // namespace VrelDataSharing
