#pragma once

#include "platform/objects/drawings.h"
#include "platform/objects/land.h"
#include "platform/objects/networks.h"
#include "platform/objects/plan_production.h"
#include "platform/objects/roadway.h"
#include "tests/support/callbacks.h"
#include "tests/support/sandbox.h"

using Entity = VrelDbObjectPtr<VrelDbEntityBase>;
using Utils = VrelDataSharingUtils;
using Folder = VrelDataShortcutFolder;

inline const VrelPoints kDrawn{{1, 2, 3}, {0.1, -5e300, 6}};
inline const VrelPoints kEdited{{7, 8, 9}};

Texts namesOf(const VrelShortcutList& pairs);
Texts namesOf(const ZkDbObjectIdArray& objects);
void setThreadLimit(std::uint32_t limit);
const VrelDataObjectFiler& storeOf(VrelDataSharingManager& manager);

/// The code of the `DataShortcutAPIException` that an action throws; 0 when it throws none.
int codeThrownBy(const std::function<void()>& action);
/// How often the action looked at the status of the file, as the file seam counts.
int statusCallsOn(const VrelFilename& file, const std::function<void()>& action);
/// How often the action opens the file, or a file whose name holds its name, for reading.
int opensForReadingOf(const VrelFilename& file, const std::function<void()>& action);

/// A drawing with a file of its own.
class Drawing {
public:
    explicit Drawing(VrelFilename path);
    /// One that is on disk already, read from there; where it cannot be read, it stays empty and unsaved, and
    /// `wasRead` answers false.
    struct OnDisk {};
    Drawing(VrelFilename path, OnDisk);
    bool wasRead() const { return m_read; }

    ZkDbDatabase* get() const { return m_database.get(); }
    ZkDbDatabase* operator->() const { return get(); }

    /// These change the drawing and save it.
    template <class Object, class... Arguments>
    ZkDbObjectId add(const std::wstring& name, Arguments... arguments) {
        const ZkDbObjectId id =
            VrelDrawings::add(*m_database, std::make_unique<Object>(arguments...), name, kDrawn);
        save();
        return id;
    }
    ZkDbObjectId addCorridor(const std::wstring& name, std::vector<VrelCorridorBaseline> baselines);
    void edit(const std::wstring& name, const VrelPoints& points = kEdited);
    void rename(const std::wstring& name, const std::wstring& newName);
    void erase(const std::wstring& name);
    /// Moves the file, and leaves none at the old place.
    void moveTo(const VrelFilename& path);

    void save() const;
    /// Saves, closes and reads it again; a closed one is only read. A working drawing stays the working one.
    void reopen();
    /// Saves and closes it, until `reopen`.
    void close();
    /// Drops what is in memory, unsaved, and reads the file, wherever it was moved on disk.
    void readAgain(const VrelFilename& path);
    void makeWorking() const { zkdbHostApplicationServices()->setWorkingDatabase(get()); }

    ZkDbObjectId find(const std::wstring& name) const;
    VrelPoints pointsOf(const std::wstring& name) const;
    VrelDataShortcutKey keyOf(const std::wstring& name) const;
    ZkDbObjectIdArray references() const;

    VrelFilename file;

private:
    std::unique_ptr<ZkDbDatabase> m_database = VrelDrawings::create();
    bool m_read = false;
};

/// The manager as a new user finds it: default callbacks, and an empty working folder.
class ManagerFixture : public Sandbox {
protected:
    ManagerFixture();
    ~ManagerFixture() override;

    /// Switches to a mock callback object, and to utilities behind which `user` stands.
    MockManagerCallbacks& installCallbacks();
    /// Its id is "id-" and its name.
    static VrelFilename makeProject(const VrelFilename& folder);

    VrelDataSharingManager& manager = *VrelDataSharingManager::getInstance();
    VrelDataShortcutFolderManager& tree = manager.getShortcutFolderManager();
    VrelFilename work = at(L"work");
    User user;
};

/// An active project with a source drawing and a second drawing, which is the working one.
class ProjectFixture : public ManagerFixture {
protected:
    ProjectFixture();

    /// Everything that the drawing has, with its dependencies.
    bool publishAll(const Drawing& drawing);
    /// Adds "Road" with the profile "Grade" and the corridor "Corridor" on them.
    void drawCorridor();
    /// Publishes the source drawing and references all of it.
    void publishAndReference();

    VrelShortcutList shortcuts() const;
    VrelShortcutPair shortcut(const std::wstring& name) const;
    VrelFilename fileOf(const std::wstring& name) const;
    /// The shortcut files, by their path.
    std::map<std::string, std::string> shortcutFiles() const { return filesIn(project + L"_Shortcuts"); }
    /// Into a folder directly below the root of the shortcut's tree.
    Folder* fileIn(const std::wstring& folder, const std::wstring& name);
    /// As "A/B"; empty when the shortcut is in no folder.
    std::wstring folderOf(const std::wstring& name) const;
    /// The source drawing's path with one letter in the other case: the same file, spelled otherwise.
    std::wstring sourcePathSpelledOtherwise() const;
    /// Reloads the project and reopens both drawings.
    void reopenAll();
    /// Moves the whole working folder, with the project and both drawings, makes it the working folder
    /// there, and reopens everything from the new place.
    void moveWorkingFolder(const VrelFilename& to);

    VrelFilename project = makeProject(work + L"P1");
    Drawing source{project + L"source.drawing"};
    Drawing target{project + L"target.drawing"};
};
