#include <fmt/printf.h>
#include <fmt/xchar.h>

#include "manager/access.h"
#include "platform/base/shortcut_element.h"
#include "platform/os/text.h"
#include "platform/os/uuid.h"
#include "shortcuts/project_file.h"

using namespace VrelWin32Utils;

namespace VrelDataSharing {
namespace {

void writeDependences(VrelXmlNode parent, const VrelDataShortcutValue& value) {
    for (const VrelShortcutDependence& dependence : value.getDependences()) {
        const VrelXmlNode element = appendXmlElement(parent, "Dependence");
        setXmlStringAttribute(element, "name", dependence.name);
        setXmlUIntAttribute(element, "handleLow", lowHalf(dependence.handle));
        setXmlUIntAttribute(element, "handleHigh", highHalf(dependence.handle));
    }
}

void readDependences(VrelXmlNode document, VrelDataShortcutValue& value) {
    for (const VrelXmlNode element : document.selectNodes("//ProjectInfo/Dependencies/Dependence")) {
        value.addDependence({getXmlStringAttribute(element, "./@name"),
                             joinHalves(getXmlUIntAttribute(element, "./@handleLow"),
                                        getXmlUIntAttribute(element, "./@handleHigh"))});
    }
}

VrelXmlNode findShortcutElement(VrelXmlNode document) {
    const VrelXmlNode element = document.selectSingleNode("//ProjectInfo/Shortcuts/Shortcut");
    return element ? element : document.selectSingleNode("//Shortcuts/Shortcut");
}

}  // namespace

std::wstring VrelDataSharingUtils::makeShortcutFileName(const std::wstring& objectName) {
    std::wstring digits = VrelOs::newUuidText();
    std::erase(digits, L'-');
    std::wstring stem = objectName;
    sanitizeFileName(stem);
    return fmt::sprintf(L"%s_%s.xml", stem, digits);
}

VrelFilename VrelDataObjectFiler::makeShortcutFilePath(const VrelShortcutPair& pair) const {
    return shortcutsFolderOf(m_projectPath) + activeUtils()->getTypeFolderNames()[pair.getType()] +
           VrelDataSharingUtils::makeShortcutFileName(pair.getName());
}

bool VrelDataObjectFiler::rebaseShortcutFile(VrelFilename& file) const {
    const std::wstring extension = file.extension();
    const std::vector<std::wstring> components = file.splitComponents();
    if ((extension != L".xml" && extension != L".XML") || components.size() < 3)
        return false;

    const std::wstring& shortcutsFolder = components.rbegin()[2];
    const std::wstring& typeFolder = components.rbegin()[1];
    if (!VrelOs::equalsNoCase(shortcutsFolder, activeUtils()->getShortcutsFolderName()) ||
        typeFolder == L"." || typeFolder == L"..")
        return false;
    file = m_projectPath + shortcutsFolder + typeFolder + components.back();
    return true;
}

bool VrelDataObjectFiler::writeShortcutFile(const VrelFilename& file, const VrelShortcutPair& pair) const {
    if (!pair.isValid() || file.empty())
        return false;
    VrelXmlDocument document;
    const VrelXmlNode root = beginSharedDocument(document, "ProjectInfo");
    const VrelXmlNode description = appendXmlElement(root, "ProjectDesc");
    if (!description)
        return false;
    description.setText(m_description);
    writeShortcutElement(appendXmlElement(root, "Shortcuts"), *pair.getKey(), *pair.getValue());
    writeDependences(appendXmlElement(root, "Dependencies"), *pair.getValue());

    switch (document.save(file)) {
        case VrelOs::SaveResult::Saved: return true;
        case VrelOs::SaveResult::AccessDenied: m_contextual->onWriteAccessDenied(file); break;
        case VrelOs::SaveResult::Failed: m_contextual->onWriteFailed(file); break;
    }
    return false;
}

bool VrelDataObjectFiler::readShortcutFile(const VrelFilename& file, VrelShortcutPair& pair,
                                           VrelOs::FileStatus* readFrom) const {
    VrelXmlDocument document;
    if (!document.load(file, readFrom))
        return false;
    if (!pair.isValid())
        pair = VrelShortcutPair(VrelDataShortcutKey(), VrelDataShortcutValue());
    pair.getValue()->setShortcutFilePath(file.text());

    const VrelXmlNode element = findShortcutElement(document.node());
    if (!element)
        return false;
    const std::wstring description = document.node().selectSingleNode("//ProjectInfo/ProjectDesc").text();
    const bool parsed =
        readShortcutElement(element, VrelDataSharingUtils::getParentFolder(m_projectPath).text(), description,
                            file.text(), *pair.getKey(), *pair.getValue());
    readDependences(document.node(), *pair.getValue());
    return parsed;
}

}  // namespace VrelDataSharing
