/*
 * Keeps a list of working folders, each with its shortcut folders, descriptions and ids, and works
 * mostly on the entry at the front. Entries flagged isCurrent stand before the others;
 * insertEntry() and the two demote methods keep that order. Within an entry the three lists run
 * parallel by index, though uuids may be shorter. The non-const getters call load() before they
 * answer, while the const lookups use the entries as they are. Changes are made in memory first
 * and then written by save().
 */
#include <algorithm>
#include <set>

#include "datashortcut/utils.h"
#include "datashortcut/working_folder_config.h"
#include "platform/os/text.h"
#include "shortcuts/project_file.h"

namespace VrelDataSharing {
namespace {

template <class Items>
std::size_t positionIn(const Items& items, const typename Items::value_type& item) {
    return static_cast<std::size_t>(std::ranges::find(items, item) - items.begin());
}

}  // namespace

// An empty list gets one entry, the project directory or else a fixed default, so that front() has
// something to refer to. The flag set last is not saved here.
VrelWorkingFolderConfig::VrelWorkingFolderConfig() {
    initFilePath();
    load();
    if (m_entries.empty()) {
        const VrelFilename projDir = VrelDataSharingUtils::getProjDir();
        insertEntry(
            {.path = projDir.empty() ? VrelFilename(L"C:\\Terrova Projects") : projDir, .isCurrent = true});
        save();
    }
    m_entries.front().isCurrent = true;
}

// A current entry goes behind those already flagged, any other to the end: D* put into A*, B*, C
// gives A*, B*, D*, C. partition_point() searches by halving, so the flagged entries must stand
// together at the front.
void VrelWorkingFolderConfig::insertEntry(VrelWorkingFolderEntry entry) {
    const auto place = entry.isCurrent
                           ? std::ranges::partition_point(m_entries, &VrelWorkingFolderEntry::isCurrent)
                           : m_entries.end();
    m_entries.insert(place, std::move(entry));
}

VrelFilename VrelWorkingFolderConfig::getCurrentWorkingFolder() {
    load();
    return m_entries.empty() ? VrelFilename() : m_entries.front().path;
}

bool VrelWorkingFolderConfig::getCurrentShortcutFolder(VrelFilename& path, std::wstring& description,
                                                       std::wstring& uuid) {
    load();
    if (m_entries.empty() || m_entries.front().shortcutFolders.empty())
        return false;
    const VrelWorkingFolderEntry& entry = m_entries.front();
    path = entry.shortcutFolders[entry.currentIndex];
    description = entry.descriptions[entry.currentIndex];
    // When uuids is shorter than the folder list, uuid keeps what the caller had in it.
    if (entry.currentIndex < entry.uuids.size())
        uuid = entry.uuids[entry.currentIndex];
    return true;
}

bool VrelWorkingFolderConfig::getShortcutFolders(std::vector<VrelFilename>& paths,
                                                 std::vector<std::wstring>& descriptions,
                                                 std::vector<std::wstring>& uuids) {
    load();
    if (m_entries.empty())
        return false;
    paths = m_entries.front().shortcutFolders;
    descriptions = m_entries.front().descriptions;
    uuids = m_entries.front().uuids;
    return true;
}

// Appends to paths without clearing it, and answers true once there is an entry, even one without
// shortcut folders.
bool VrelWorkingFolderConfig::getAllShortcutFolders(std::vector<VrelFilename>& paths) {
    load();
    for (const VrelWorkingFolderEntry& entry : m_entries)
        std::ranges::copy(entry.shortcutFolders, std::back_inserter(paths));
    return !m_entries.empty();
}

bool VrelWorkingFolderConfig::findShortcutFolderByUuid(const std::wstring& uuid, std::wstring& path,
                                                       std::wstring& description) const {
    for (const VrelWorkingFolderEntry& entry : m_entries) {
        const std::size_t position = positionIn(entry.uuids, uuid);
        if (position == entry.uuids.size())
            continue;
        path = entry.shortcutFolders[position].text();
        description = entry.descriptions[position];
        return true;
    }
    return false;
}

std::wstring VrelWorkingFolderConfig::getShortcutFolderUuid(const std::wstring& path) const {
    for (const VrelWorkingFolderEntry& entry : m_entries) {
        const std::size_t position = positionIn(entry.shortcutFolders, VrelFilename(path));
        // One comparison covers both a folder that is not listed and one past the end of a shorter
        // uuids list; either way the next entry is tried.
        if (position < entry.uuids.size())
            return entry.uuids[position];
    }
    return {};
}

std::wstring VrelWorkingFolderConfig::getFilePath() const { return m_filePath; }

// Fills id and description only where the id is still empty, so a folder listed with an id keeps
// both and merely becomes current. With folders a, b and no ids, adding c gives position 2, lists
// padded to length 3 and currentIndex 2; adding b instead changes nothing, but still saves.
bool VrelWorkingFolderConfig::addShortcutFolder(const VrelFilename& path, const std::wstring& description,
                                                const std::wstring& uuid) {
    if (m_entries.empty())
        return false;
    VrelWorkingFolderEntry& entry = m_entries.front();
    const std::size_t position = positionIn(entry.shortcutFolders, path);
    const bool isNew = position == entry.shortcutFolders.size();
    if (isNew)
        entry.shortcutFolders.push_back(path);
    if (isNew || !entry.uuids.empty()) {
        entry.descriptions.resize(entry.shortcutFolders.size());
        entry.uuids.resize(entry.shortcutFolders.size());
        entry.currentIndex = position;
        if (entry.uuids[position].empty()) {
            entry.uuids[position] = uuid;
            entry.descriptions[position] = description;
        }
    }
    return save();
}

std::optional<VrelFilename> VrelWorkingFolderConfig::listedSpellingOf(const VrelFilename& path) const {
    if (m_entries.empty())
        return std::nullopt;
    const std::vector<VrelFilename>& listed = m_entries.front().shortcutFolders;
    const auto found =
        std::ranges::find_if(listed, [&](const VrelFilename& folder) { return isSameFolder(folder, path); });
    return found == listed.end() ? std::nullopt : std::optional(*found);
}

// Replaces a non-empty id first, because addShortcutFolder() would leave it as it is. The
// description stays, and an empty uuid replaces nothing.
bool VrelWorkingFolderConfig::addShortcutFolderUnderId(const VrelFilename& path,
                                                       const std::wstring& description,
                                                       const std::wstring& uuid) {
    if (!m_entries.empty() && !uuid.empty()) {
        VrelWorkingFolderEntry& entry = m_entries.front();
        // An empty id is filled, description and all, by the ordinary rule.
        if (const std::size_t position = positionIn(entry.shortcutFolders, path);
            position < entry.uuids.size() && !entry.uuids[position].empty())
            entry.uuids[position] = uuid;
    }
    return addShortcutFolder(path, description, uuid);
}

// Rebuilds the entry in the order of paths, carrying over what was known of each folder. With a,
// b, c listed and c current, the paths c, d give currentIndex 0, c's old id and an empty id for d.
bool VrelWorkingFolderConfig::setShortcutFolders(const std::vector<VrelFilename>& paths) {
    if (m_entries.empty())
        return false;
    VrelWorkingFolderEntry& old = m_entries.front();
    VrelWorkingFolderEntry entry{.path = old.path, .shortcutFolders = paths, .isCurrent = old.isCurrent};
    entry.descriptions.resize(paths.size());
    entry.uuids.resize(paths.size());
    for (std::size_t i = 0; i < paths.size(); ++i) {
        const std::size_t was = positionIn(old.shortcutFolders, paths[i]);
        if (was == old.shortcutFolders.size())
            continue;
        if (VrelOs::equalsNoCase(paths[i].text(), old.shortcutFolders[old.currentIndex].text()))
            entry.currentIndex = i;
        entry.descriptions[i] = old.descriptions[was];
        if (was < old.uuids.size())
            entry.uuids[i] = old.uuids[was];
    }
    old = std::move(entry);
    return save();
}

// Respells the listed folders as the caller does before the replacement, since
// setShortcutFolders() finds old entries by equality and would otherwise lose their ids and
// descriptions.
bool VrelWorkingFolderConfig::setShortcutFoldersAsSpelled(const std::vector<VrelFilename>& paths) {
    if (!m_entries.empty()) {
        const std::set<VrelFilename> given(paths.begin(), paths.end());
        for (VrelFilename& listed : m_entries.front().shortcutFolders) {
            if (given.contains(listed))
                continue;
            const auto same = std::ranges::find_if(
                given, [&](const VrelFilename& path) { return isSameFolder(path, listed); });
            if (same != given.end())
                listed = *same;
        }
    }
    return setShortcutFolders(paths);
}

// Choosing C from A*, B, C takes C out, demotes A to give B, A, and ends with C*, B, A. Choosing A
// there leaves the order as it was.
void VrelWorkingFolderConfig::setCurrentWorkingFolder(const VrelFilename& path) {
    VrelWorkingFolderEntry chosen{.path = path};
    chosen.path.normalize();
    const auto found = std::ranges::find_if(m_entries, [&](const VrelWorkingFolderEntry& entry) {
        return VrelOs::equalsNoCase(entry.path.text(), chosen.path.text());
    });
    // Also true for an empty list, where begin() equals end(), so that demoteFirstEntry(), which
    // needs an entry, is skipped.
    const bool wasFirst = found == m_entries.begin();
    if (found != m_entries.end()) {
        chosen = std::move(*found);
        m_entries.erase(found);
    }
    if (!wasFirst)
        demoteFirstEntry();
    // After this no entry is flagged, so insertEntry() puts the chosen one at the very front.
    demoteCurrentEntries();
    chosen.isCurrent = true;
    insertEntry(std::move(chosen));
    save();
}

void VrelWorkingFolderConfig::demoteFirstEntry() {
    m_entries.front().isCurrent = false;
    std::rotate(m_entries.begin(), m_entries.begin() + 1, m_entries.end());
}

void VrelWorkingFolderConfig::demoteCurrentEntries() {
    const auto firstNotCurrent = std::ranges::partition_point(m_entries, &VrelWorkingFolderEntry::isCurrent);
    for (auto entry = m_entries.begin(); entry != firstNotCurrent; ++entry)
        entry->isCurrent = false;
    std::rotate(m_entries.begin(), firstNotCurrent, m_entries.end());
}

}  // namespace VrelDataSharing
