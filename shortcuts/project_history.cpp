/*
 * Keeps the small XML history in a project's shortcuts folder, which holds the project's id, its
 * description and its two drawing folders. Creation writes only where no history stands, updating
 * changes the drawing folders of a history that loads, and reading takes the first record.
 * Examination sorts a history into one of four states, and replacement is meant for one that was
 * found unusable. Colleagues may write the same file at any moment, so creation and replacement
 * look at it again instead of relying on their first finding.
 */
#include <fmt/printf.h>
#include <fmt/xchar.h>

#include "datashortcut/utils.h"
#include "platform/base/settings.h"
#include "platform/os/files.h"
#include "platform/os/uuid.h"
#include "platform/utility/file_operations.h"
#include "shortcuts/project_file.h"
#include "shortcuts/project_history.h"

using namespace VrelWin32Utils;

namespace VrelDataSharing {
namespace {

constexpr const char* kRecords = "//History/ShortProjectID";

VrelFilename historyFileOf(const std::wstring& projectFolder) {
    return shortcutsFolderOf(VrelFilename(projectFolder)) + kHistoryFileName;
}

/// Empty when the record could not be made.
VrelXmlNode beginHistory(VrelXmlDocument& document, const std::wstring& id, const std::wstring& description) {
    document.appendDeclaration();
    const VrelXmlNode record =
        appendXmlElement(appendXmlElement(document.node(), "History"), "ShortProjectID");
    setXmlStringAttribute(record, "uuid", id);
    setXmlStringAttribute(record, "desc", description);
    return record;
}

/// The folders that creating `folder` with its parents would make, innermost first.
std::vector<VrelFilename> missingFoldersOf(VrelFilename folder) {
    std::vector<VrelFilename> missing;
    // Climbs until a folder exists, or until a root that is its own parent, which would otherwise
    // loop for ever on a missing drive. If only C:\W exists, C:\W\P\_Shortcuts gives _Shortcuts
    // and then P.
    while (!folder.empty() && !folder.exists() && folder.folder() != folder) {
        missing.push_back(folder);
        folder = folder.folder();
    }
    return missing;
}

/// Folders that a failed creation made, and that are still empty, go again.
void removeFoldersMadeInVain(const std::vector<VrelFilename>& made) {
    // The innermost folder has to go first, since its parent is not empty before that. One that
    // cannot be removed ends the loop, because the folders above still contain it.
    for (const VrelFilename& folder : made) {
        if (!VrelOs::removeEmptyFolder(folder.text()))
            return;
    }
}

}  // namespace

bool VrelDataSharingUtils::createProjectHistory(const std::wstring& projectFolder, const std::wstring& id,
                                                const std::wstring& description) {
    const VrelFilename file = historyFileOf(projectFolder);
    // A file that is already there counts as success whatever it holds, and the given id is then
    // not written. A caller who needs the id in force has to read the history back.
    if (fileExists(file))
        return true;

    VrelXmlDocument document;
    if (!beginHistory(document, id, description))
        return false;
    // Must be listed before the folders are created, for afterwards none of them would be missing
    // and a failure could not be undone.
    const std::vector<VrelFilename> made = missingFoldersOf(file.folder());
    createFolder(file.folder());
    // Never over a history that a colleague has written meanwhile: theirs stands.
    if (document.saveAsNew(file) == VrelOs::SaveResult::Saved || fileExists(file))
        return true;
    removeFoldersMadeInVain(made);
    return false;
}

bool VrelDataSharingUtils::updateProjectHistory(const std::wstring& projectFolder,
                                                const std::wstring& serverDwgPath,
                                                const std::wstring& userDwgPath) {
    const VrelFilename file = historyFileOf(projectFolder);
    VrelXmlDocument document;
    if (!file.isAccessible() || !document.load(file))
        return false;

    // Every record gets both folders, an empty text included, so an update can also clear them.
    for (const VrelXmlNode record : document.node().selectNodes(kRecords)) {
        setXmlStringAttribute(record, "serverDwgPath", serverDwgPath);
        setXmlStringAttribute(record, "userDwgPath", userDwgPath);
    }
    // The base module hears of the folders only once the file holds them; a failed save leaves it
    // with what it knew.
    if (document.saveReplacing(file) != VrelOs::SaveResult::Saved)
        return false;
    announceDrawingFolders(serverDwgPath, userDwgPath);
    return true;
}

std::wstring VrelDataSharingUtils::readProjectHistory(const std::wstring& projectFolder,
                                                      std::wstring& description, std::wstring& serverDwgPath,
                                                      std::wstring& userDwgPath) {
    VrelXmlDocument document;
    if (projectFolder.empty() || !document.load(historyFileOf(projectFolder)))
        return {};
    // A record without an id still fills the three texts although the answer is empty;
    // `readProjectIdentity` uses them to carry the drawing folders into a repaired history.
    // Without any record the texts stay as they were.
    const VrelXmlNode record = document.node().selectSingleNode(kRecords);
    if (!record)
        return {};

    description = getXmlStringAttribute(record, "./@desc");
    serverDwgPath = getXmlStringAttribute(record, "./@serverDwgPath");
    userDwgPath = getXmlStringAttribute(record, "./@userDwgPath");
    return getXmlStringAttribute(record, "./@uuid");
}

std::wstring VrelDataSharingUtils::makeProjectId(const std::wstring& prefix) {
    const std::optional<VrelOs::Uuid> uuid = VrelOs::createUuid();
    if (!uuid)
        return {};
    const auto tail = [&](std::size_t i) -> unsigned { return uuid->tail[i]; };
    // The fourth group, timeHigh, is in lower case and the others are in upper case: a timeMid of
    // 0x0ABC gives "0ABC", a timeHigh of 0x4ABC gives "4abc". Whoever compares ids as text depends
    // on this form.
    return fmt::sprintf(L"%s-%08lX-%04X-%04x-%02X%02X-%02X%02X%02X%02X%02X%02X", prefix, uuid->timeLow,
                        uuid->timeMid, uuid->timeHigh, tail(0), tail(1), tail(2), tail(3), tail(4), tail(5),
                        tail(6), tail(7));
}

// The order of the tests makes the distinction: a failed load alone could not tell a history that
// is out of reach from one that is malformed, and only the malformed one may be replaced.
ProjectHistoryState examineProjectHistory(const std::wstring& projectFolder) {
    const VrelFilename file = historyFileOf(projectFolder);
    if (VrelOs::fileStatus(file.text()).kind == VrelOs::FileKind::Missing)
        return ProjectHistoryState::Missing;
    if (!VrelOs::readFile(file.text()))
        return ProjectHistoryState::Unopenable;
    VrelXmlDocument document;
    const bool hasId = document.load(file) &&
                       !getXmlStringAttribute(document.node().selectSingleNode(kRecords), "./@uuid").empty();
    return hasId ? ProjectHistoryState::Usable : ProjectHistoryState::Unusable;
}

bool replaceUnusableProjectHistory(const std::wstring& projectFolder, const std::wstring& id,
                                   const std::wstring& description, const std::wstring& serverDwgPath,
                                   const std::wstring& userDwgPath) {
    const VrelFilename file = historyFileOf(projectFolder);
    // Without a backup nothing is overwritten. The second examination comes after the copying,
    // close to the save, so that a history mended in the meantime is noticed; the backup then
    // simply remains.
    if (!keepBackupOf(file))
        return false;
    if (examineProjectHistory(projectFolder) == ProjectHistoryState::Usable)
        return true;

    VrelXmlDocument document;
    const VrelXmlNode record = beginHistory(document, id, description);
    // Attributes are written only if at least one folder is known, and then both are, so one of
    // them may be empty.
    if (!serverDwgPath.empty() || !userDwgPath.empty()) {
        setXmlStringAttribute(record, "serverDwgPath", serverDwgPath);
        setXmlStringAttribute(record, "userDwgPath", userDwgPath);
    }
    return record && document.saveReplacing(file) == VrelOs::SaveResult::Saved;
}

void announceDrawingFolders(const std::wstring& serverDwgPath, const std::wstring& userDwgPath) {
    // The flag is true only when both texts are non-empty; the texts are handed over in either
    // case.
    setProjectDrawingFolders(/*bothGiven=*/!serverDwgPath.empty() && !userDwgPath.empty(), serverDwgPath,
                             userDwgPath);
}

}  // namespace VrelDataSharing
