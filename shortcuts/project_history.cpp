#include <fmt/printf.h>
#include <fmt/xchar.h>

#include "datashortcut/utils.h"
#include "platform/base/settings.h"
#include "platform/os/uuid.h"
#include "platform/utility/file_operations.h"
#include "shortcuts/project_file.h"

using namespace VrelWin32Utils;

namespace VrelDataSharing {
namespace {

constexpr const char* kRecords = "//History/ShortProjectID";

VrelFilename historyFileOf(const std::wstring& projectFolder) {
    return shortcutsFolderOf(VrelFilename(projectFolder)) + kHistoryFileName;
}

}  // namespace

bool VrelDataSharingUtils::createProjectHistory(const std::wstring& projectFolder, const std::wstring& id,
                                                const std::wstring& description) {
    const VrelFilename file = historyFileOf(projectFolder);
    if (fileExists(file))
        return true;

    VrelXmlDocument document;
    document.appendDeclaration();
    const VrelXmlNode record =
        appendXmlElement(appendXmlElement(document.node(), "History"), "ShortProjectID");
    if (!record)
        return false;
    setXmlStringAttribute(record, "uuid", id);
    setXmlStringAttribute(record, "desc", description);
    createFolder(file.folder());
    return document.save(file) == VrelOs::SaveResult::Saved;
}

bool VrelDataSharingUtils::updateProjectHistory(const std::wstring& projectFolder,
                                                const std::wstring& serverDwgPath,
                                                const std::wstring& userDwgPath) {
    const VrelFilename file = historyFileOf(projectFolder);
    VrelXmlDocument document;
    if (!file.isAccessible() || !document.load(file))
        return false;

    for (const VrelXmlNode record : document.node().selectNodes(kRecords)) {
        setXmlStringAttribute(record, "serverDwgPath", serverDwgPath);
        setXmlStringAttribute(record, "userDwgPath", userDwgPath);
    }
    if (document.save(file) != VrelOs::SaveResult::Saved)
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
    return fmt::sprintf(L"%s-%08lX-%04X-%04x-%02X%02X-%02X%02X%02X%02X%02X%02X", prefix, uuid->timeLow,
                        uuid->timeMid, uuid->timeHigh, tail(0), tail(1), tail(2), tail(3), tail(4), tail(5),
                        tail(6), tail(7));
}

void announceDrawingFolders(const std::wstring& serverDwgPath, const std::wstring& userDwgPath) {
    setProjectDrawingFolders(/*bothGiven=*/!serverDwgPath.empty() && !userDwgPath.empty(), serverDwgPath,
                             userDwgPath);
}

}  // namespace VrelDataSharing
