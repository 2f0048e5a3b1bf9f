/*
 * Builds the drawings and the manager state on which the sharing tests run. A `Drawing` pairs a
 * database in memory with a file and saves after its changes, so that both agree. The fixtures
 * point the one manager of the process at a temporary working folder, and then add a project with
 * a source and a target drawing. Because the manager outlives each fixture, construction and
 * destruction also settle the state that would otherwise pass from test to test.
 */
#include "tests/support/project_fixture.h"

#include "datashortcut/folder_linker.h"
#include "datashortcut/object_creator.h"
#include "platform/base/settings.h"
#include "platform/os/faults.h"
#include "product/product.h"

Texts namesOf(const VrelShortcutList& pairs) {
    Texts names;
    for (const VrelShortcutPair& pair : pairs)
        names.push_back(pair.getName());
    return names;
}

Texts namesOf(const ZkDbObjectIdArray& objects) {
    Texts names;
    // An invalid id gets a placeholder instead of being skipped, so names and ids keep the same
    // positions.
    for (const ZkDbObjectId id : objects)
        names.push_back(id.isValid() ? id.peek<VrelDbEntityBase>()->name() : L"(none)");
    return names;
}

void setThreadLimit(std::uint32_t limit) {
    VrelRegistryKey::openRoot().writeDword(L"Terrova\\DataShortcut", L"MaximumThreads4ReadingShortcuts",
                                           limit);
}

int statusCallsOn(const VrelFilename& file, const std::function<void()>& action) {
    // With `kNeverFails` no call is made to fail; the fault serves only to count the calls that
    // match. Only the leaf name is compared, so a file of that name in another folder counts too.
    const VrelOs::ScopedFault counting(
        {.call = VrelOs::FileCall::Status, .nth = VrelOs::kNeverFails, .pathContains = file.leafName()});
    action();
    // Evaluated before `counting` is destroyed, so the count is read while the fault is still in
    // place.
    return VrelOs::injectedMatches();
}

int opensForReadingOf(const VrelFilename& file, const std::function<void()>& action) {
    const VrelOs::ScopedFault counting(
        {.call = VrelOs::FileCall::OpenForRead, .nth = VrelOs::kNeverFails, .pathContains = file.leafName()});
    action();
    return VrelOs::injectedMatches();
}

// Exceptions of other types pass through to the test.
int codeThrownBy(const std::function<void()>& action) {
    try {
        action();
        return 0;
    } catch (const DataShortcutAPIException& error) {
        return error.m_code;
    }
}

Drawing::Drawing(VrelFilename path) : file(std::move(path)) { save(); }

// `m_database` starts as a new database and is replaced only after a successful read, so `get` is
// not null even when the file is unreadable.
Drawing::Drawing(VrelFilename path, OnDisk) : file(std::move(path)) {
    if (std::unique_ptr<ZkDbDatabase> read = ZkDbDatabase::readFile(file)) {
        m_database = std::move(read);
        m_read = true;
    }
}

void Drawing::save() const {
    VrelOs::createFolders(file.folder().text());
    // A failed `ASSERT_EQ` leaves only this function: the test is marked as failed, but the caller
    // carries on.
    ASSERT_EQ(m_database->saveAs(file), Tolv::eOk);
}

ZkDbObjectId Drawing::addCorridor(const std::wstring& name, std::vector<VrelCorridorBaseline> baselines) {
    const ZkDbObjectId id = add<VrelDbCorridor>(name);
    // `add` has already saved the corridor without baselines, hence the second save. The temporary
    // pointer ends with this statement, so the object is no longer held for writing when the file
    // is written.
    VrelDbObjectPtr<VrelDbCorridor>(id, kForWrite)->setBaselines(std::move(baselines));
    save();
    return id;
}

void Drawing::edit(const std::wstring& name, const VrelPoints& points) {
    Entity(find(name), kForWrite)->setPoints(points);
    save();
}

void Drawing::rename(const std::wstring& name, const std::wstring& newName) {
    Entity(find(name), kForWrite)->setName(newName);
    save();
}

void Drawing::erase(const std::wstring& name) {
    Entity(find(name), kForWrite)->erase();
    save();
}

void Drawing::moveTo(const VrelFilename& path) {
    // `std::exchange` stores the new path and returns the old one, so the old file is removed and
    // `save` then writes the new one from memory.
    fs::remove(native(std::exchange(file, path)));
    save();
}

void Drawing::reopen() {
    // Must be asked before the database is replaced, since the comparison is by pointer. A closed
    // drawing counts as not working.
    const bool wasWorking = m_database && zkdbHostApplicationServices()->workingDatabase() == get();
    if (m_database)
        save();
    m_database = ZkDbDatabase::readFile(file);
    if (!m_database)
        throw std::runtime_error("the drawing does not open again");
    if (wasWorking)
        makeWorking();
}

void Drawing::readAgain(const VrelFilename& path) {
    const bool wasWorking = m_database && zkdbHostApplicationServices()->workingDatabase() == get();
    // Unlike `reopen`, nothing is saved first, so the content on disk wins over changes in memory.
    file = path;
    m_database = ZkDbDatabase::readFile(file);
    if (!m_database)
        throw std::runtime_error("the drawing does not open again");
    if (wasWorking)
        makeWorking();
}

void Drawing::close() {
    save();
    m_database.reset();
}

// Throws instead of returning a null id, so callers can open the result without a check.
ZkDbObjectId Drawing::find(const std::wstring& name) const {
    const ZkDbObjectId id = VrelDbEntityBase::findObjectIdByName(VrelDbEntityBase::desc(), name, get());
    if (id.isNull())
        throw std::runtime_error("no object is named " + VrelOs::toUtf8(name));
    return id;
}

VrelPoints Drawing::pointsOf(const std::wstring& name) const { return Entity(find(name))->points(); }

VrelDataShortcutKey Drawing::keyOf(const std::wstring& name) const {
    const Entity entity(find(name));
    return entity->isDataReference() ? *entity->getReferenceKey() : VrelDataShortcutKey();
}

ZkDbObjectIdArray Drawing::references() const {
    ZkDbObjectIdArray ids;
    return Utils::collectDataReferences(ids, get(), /*sharedClassesOnly=*/true);
}

ManagerFixture::ManagerFixture() {
    VrelProduct::registerOperations();
    // Creates one level only; the sandbox folder above it exists because the base class is
    // constructed first.
    fs::create_directory(native(work));
    manager.setWorkingFolderConfig();
    manager.setWorkingFolder(work, /*rescan=*/true);
    manager.publishDataShortcuts(nullptr);  // Settles what an earlier test of this process left reconciled.
}

ManagerFixture::~ManagerFixture() {
    std::unique_ptr<VrelDataSharingManagerContextual> none;
    // Done here because `user` is destroyed after this body, while the manager lives on and may
    // have been given utilities that refer to it. The holder is passed by reference, hence the
    // named variable.
    manager.setUserEnvironment(none, nullptr);
    if (!manager.isAssociateEnabled())
        manager.setShortcutAssociateEnable(true);
    tree.clear();
}

MockManagerCallbacks& ManagerFixture::installCallbacks() {
    std::unique_ptr<VrelDataSharingManagerContextual> holder =
        std::make_unique<NiceMock<MockManagerCallbacks>>();
    // Taken before the call below, which may move the object out of `holder`.
    auto& callbacks = static_cast<MockManagerCallbacks&>(*holder);
    manager.setUserEnvironment(holder, utilsFor(user));
    manager.setUseAlternative(true);
    return callbacks;
}

VrelFilename ManagerFixture::makeProject(const VrelFilename& folder) {
    Utils::createProjectHistory(folder.text(), L"id-" + folder.leafName(), L"About " + folder.leafName());
    return folder;
}

ProjectFixture::ProjectFixture() {
    // The base class scanned the folder while it was empty. The member initializers have since
    // created the project and both drawings, so a second scan is needed to find them.
    EXPECT_TRUE(manager.setWorkingFolder(work, /*rescan=*/true));
    target.makeWorking();
}

bool ProjectFixture::publishAll(const Drawing& drawing) {
    VrelDataObjectCreator creator(&manager, drawing.get());
    creator.prepare();
    // One flag for each candidate, all set: three candidates give {1, 1, 1}. `prepare` has to run
    // before the candidates are counted.
    return manager.publishDataShortcuts(&creator, std::vector<std::uint8_t>(creator.m_candidates.size(), 1));
}

void ProjectFixture::drawCorridor() {
    const ZkDbObjectId road = source.add<VrelDbAlignment>(L"Road");
    // The profile is added while the arguments are evaluated, so it is in the drawing before the
    // corridor whose baseline names it.
    source.addCorridor(L"Corridor", {{road, source.add<VrelDbVAlignment>(L"Grade", road)}});
}

void ProjectFixture::publishAndReference() {
    ASSERT_TRUE(publishAll(source));
    ASSERT_TRUE(manager.createReferences(shortcuts()));
    // Leaves a test only the lines printed after this setup.
    printed.clear();
}

VrelShortcutList ProjectFixture::shortcuts() const {
    VrelShortcutList all;
    manager.getDataShortcuts(all, /*missingFilesOnly=*/false);
    return all;
}

VrelShortcutPair ProjectFixture::shortcut(const std::wstring& name) const {
    for (const VrelShortcutPair& pair : shortcuts()) {
        if (pair.getName() == name)
            return pair;
    }
    throw std::runtime_error("no shortcut is named " + VrelOs::toUtf8(name));
}

VrelFilename ProjectFixture::fileOf(const std::wstring& name) const {
    return VrelFilename(shortcut(name).getValue()->getShortcutFilePath());
}

Folder* ProjectFixture::fileIn(const std::wstring& folder, const std::wstring& name) {
    Folder* const root = VrelFolderLinker().getShortcutRootFolder(shortcut(name));
    tree.addFolder(root, folder);
    EXPECT_TRUE(tree.moveShortcut(shortcut(name), tree.findSubFolder(root, folder)));
    return tree.findSubFolder(root, folder);
}

std::wstring ProjectFixture::folderOf(const std::wstring& name) const {
    const VrelShortcutPair pair = shortcut(name);
    std::wstring path;
    const Folder* folder =
        tree.findFolderOfShortcut(pair.getKey(), VrelFolderLinker().getShortcutRootFolder(pair));
    // Climbs towards the root and puts each name in front: for B inside A the path grows from "B"
    // to "A/B". The root has no parent, so its name is left out.
    for (; folder && folder->m_parent; folder = folder->m_parent)
        path = folder->m_name + (path.empty() ? L"" : L"/") + path;
    return path;
}

std::wstring ProjectFixture::sourcePathSpelledOtherwise() const {
    std::wstring path = source.file.text();
    // Searching from the end finds the file name rather than a folder: "P1/source.drawing" becomes
    // "P1/Source.drawing". A path without "source" makes `replace` throw `std::out_of_range`.
    path.replace(path.rfind(L"source"), 1, L"S");
    return path;
}

void ProjectFixture::reopenAll() {
    source.reopen();
    target.reopen();
    manager.refreshActiveProject();
}

// Both drawings must be open, since `save` uses their databases, and must lie directly in the
// project folder, since only their leaf names are kept. The paths are changed before `reopenAll`,
// which saves to them again.
void ProjectFixture::moveWorkingFolder(const VrelFilename& to) {
    source.save();
    target.save();
    fs::rename(native(work), native(to));
    project = to + project.leafName();
    source.file = project + source.file.leafName();
    target.file = project + target.file.leafName();
    work = to;
    ASSERT_TRUE(manager.setWorkingFolder(work, /*rescan=*/true));
    reopenAll();
}
