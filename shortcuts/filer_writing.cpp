#include <map>

#include "manager/access.h"
#include "platform/base/cloud_drive.h"
#include "platform/os/scope_exit.h"
#include "platform/os/text.h"
#include "shortcuts/pair_container.h"
#include "shortcuts/pairs.h"

namespace VrelDataSharing {
namespace {

/// The cloud-drive tool hears of the file whether or not the save went through.
bool saveShortcut(const VrelDataObjectFiler& store, const VrelFilename& file, const VrelShortcutPair& pair) {
    pair.getValue()->setShortcutFilePath(file.text());
    const bool written = store.writeShortcutFile(file, pair);
    if (written)
        pair.getValue()->setAvailable(pair.isValueCurrent());  // What the file now records.
    if (VrelDataSharingUtils::isOnCloudDrive(file.text()))
        VrelWqAPIWrapper().FileClosedWithinRunningProcess(file.text());
    return written;
}

/// The folder below "_Shortcuts" that a load reads the shortcuts of the type from; empty for a type that has
/// none. A load reads nothing else, and passes over a file that it finds in the folder of another type.
std::wstring typeFolderOf(std::int32_t type) {
    const std::map<std::int32_t, std::wstring> folders = activeUtils()->getTypeFolderNames();
    const auto folder = folders.find(type);
    return folder == folders.end() ? std::wstring() : folder->second;
}

/// Whether the shortcut, changed so, would be read from the type folder its file lies in: the file records
/// the key's class, and the store files the pair by its value's.
bool keepsTypeFolder(const VrelShortcutPair& stored, const VrelDataShortcutKey* newKey,
                     const VrelDataShortcutValue* newValue) {
    const std::wstring folder = typeFolderOf(stored.getType());
    const auto keeps = [&](std::int32_t type) { return typeFolderOf(type) == folder; };
    return (!newKey || keeps(VrelDataShortcutValue::typeOfClass(newKey->getClassName()))) &&
           (!newValue || keeps(newValue->getType()));
}

}  // namespace

bool VrelDataObjectFiler::writeShortcut(const VrelShortcutPair& pair) {
    const std::wstring typeFolder = pair.isValid() ? typeFolderOf(pair.getType()) : std::wstring();
    if (typeFolder.empty())
        return false;
    // An old place counts only where a load would read the shortcut from.
    VrelFilename file(pair.getValue()->getShortcutFilePath());
    if (!rebaseShortcutFile(file) || !VrelOs::equalsNoCase(file.folder().leafName(), typeFolder))
        file = makeShortcutFilePath(pair);
    return saveShortcut(*this, file, pair);
}

std::size_t VrelDataObjectFiler::writeShortcuts(const VrelShortcutList& pairs, VrelShortcutList& written) {
    for (const VrelShortcutPair& pair : pairs) {
        if (writeShortcut(pair))
            written.push_back(pair);
    }
    return written.size();
}

bool VrelDataObjectFiler::writeAllShortcuts(const VrelShortcutList& pairs) {
    VrelShortcutList written;
    return writeShortcuts(pairs, written) == pairs.size();
}

bool VrelDataObjectFiler::modifyShortcut(const VrelShortcutPair& pair, const Change& change) {
    const auto stored = m_shortcuts->find(pair);
    return stored != m_shortcuts->end() &&
           m_shortcuts->change(stored, change, VrelShortcutContentRestorer(*stored));
}

bool VrelDataObjectFiler::replaceShortcut(const VrelShortcutPair& pair, const VrelDataShortcutKey* newKey,
                                          const VrelDataShortcutValue* newValue) {
    const VrelShortcutPair stored = findStored(pair);
    if (!pair.isValid() || !stored.isValid() || (!newKey && !newValue))
        return false;
    // A replacement never moves a shortcut to another file, nor leaves it in a folder where it is not read.
    const std::wstring file = stored.getValue()->getShortcutFilePath();
    if ((newValue && !VrelOs::equalsNoCase(newValue->getShortcutFilePath(), file)) ||
        !keepsTypeFolder(stored, newKey, newValue))
        return false;

    const Change restore = VrelShortcutContentRestorer(stored);
    if (!modifyShortcut(stored, VrelShortcutContentSetter{newKey, newValue}))
        return false;
    bool written = false;
    const VrelOs::ScopeExit restoreUnlessWritten([&] {
        if (!written)
            modifyShortcut(stored, restore);
    });
    // Its own file, spelled as it is: a new name, or another spelling of this one, would leave the old file
    // behind to come back at the next load. Only a file that is neither in this project nor on disk is new.
    VrelFilename own(file);
    if (!own.empty() && (rebaseShortcutFile(own) || own.exists()))
        written = saveShortcut(*this, own, stored);
    else
        written = writeShortcut(stored);
    return written;
}

bool VrelDataObjectFiler::deleteShortcut(const VrelShortcutPair& pair) {
    if (!pair.isValid())
        return false;
    const VrelFilename file(pair.getValue()->getShortcutFilePath());
    if (!file.exists() || !activeUtils()->deletePath(file.text(), /*permanent=*/false))
        return false;
    forgetShortcut(pair);
    return true;
}

void VrelDataObjectFiler::forgetShortcut(const VrelShortcutPair& pair) { m_shortcuts->remove(pair); }

}  // namespace VrelDataSharing
