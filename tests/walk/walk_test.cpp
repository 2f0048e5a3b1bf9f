// A seeded random walk of user actions over three projects and those the user adds or copies, checked after
// every step against a model of what must be true. Each project has two source drawings and a consuming
// drawing, and the user works in any consuming drawing, whichever project is active. `WALK_SEEDS` and
// `WALK_STEPS` widen it beyond the fixed seeds; `WALK_FIRST_SEED` moves it; `WALK_TRACE` shows what each step
// does.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <fstream>
#include <random>
#include <regex>
#include <sstream>

#include "datashortcut/folder_linker.h"
#include "datashortcut/object_creator.h"
#include "platform/os/faults.h"
#include "tests/support/project_fixture.h"
#include "tests/walk/model.h"

namespace {

using namespace Walk;

enum class Action {
    Make,
    Edit,
    Rename,
    Erase,
    PublishByMask,
    PublishByList,
    Reference,
    Synchronize,
    Validate,
    RepairReference,
    RepairShortcut,
    Promote,
    Move,
    TakeOffline,
    BringBack,
    FileInFolder,
    Remove,
    SwitchProject,
    NewProcess,
    OpenDrawing,
    Rescan,
    RemoveDrawing,
    Retype,
    NewProject,
    Associate,
};

constexpr const char* kActionNames[] = {
    "make",
    "edit",
    "rename",
    "erase",
    "publish by mask",
    "publish by list",
    "reference",
    "synchronise",
    "validate",
    "repair reference",
    "repair shortcut",
    "promote",
    "move",
    "take offline",
    "bring back",
    "file in folder",
    "remove",
    "switch project",
    "new process",
    "open drawing",
    "rescan",
    "remove drawing",
    "retype",
    "new project",
    "associate",
};
constexpr int kWeights[] = {14, 6, 4, 4, 5, 4, 7, 5, 7, 3, 3, 1, 2, 3, 3, 2, 2, 2, 2, 3, 2, 1, 1, 1, 1};

struct Step {
    Action action;
    std::uint32_t a, b, c;
};

std::vector<Step> stepsOf(std::uint32_t seed, int count) {
    std::mt19937 random(seed);
    const auto next = [&] { return static_cast<std::uint32_t>(random()); };
    std::discrete_distribution<int> action(std::begin(kWeights), std::end(kWeights));
    std::vector<Step> steps;
    for (int i = 0; i < count; ++i) {
        const auto kind = static_cast<Action>(action(random));
        const std::uint32_t a = next(), b = next(), c = next();
        steps.push_back({kind, a, b, c});
    }
    return steps;
}

/// What a seed's walk does beyond the plain actions. Each comes in about half the seeds, so that the seeds
/// without one still walk where the module is wrong about it.
struct Features {
    bool spellings = false;     ///< Folders and drawings are given in varied spellings.
    bool twins = false;         ///< Drawings move into folders whose names differ only in letter case.
    bool retypes = false;       ///< Updates try to give shortcuts another type.
    bool remakes = false;       ///< Erased objects are drawn again under their names.
    bool newProcesses = false;  ///< A new process is one of this program, started again.

    std::uint32_t bits() const {
        return spellings | twins << 1 | retypes << 2 | remakes << 3 | newProcesses << 4;
    }
    static Features of(std::uint32_t bits) {
        return {.spellings = (bits & 1) != 0,
                .twins = (bits >> 1 & 1) != 0,
                .retypes = (bits >> 2 & 1) != 0,
                .remakes = (bits >> 3 & 1) != 0,
                .newProcesses = (bits >> 4 & 1) != 0};
    }
};

Features featuresOf(std::uint32_t seed) {
    // Drawn apart from the steps; a new process of its own in one seed of three.
    constexpr std::uint32_t kNewProcessOneIn = 3;
    Features features = Features::of(std::mt19937(~seed)());
    features.newProcesses = seed % kNewProcessOneIn == 0;
    return features;
}

std::string describe(const Step& step) {
    std::ostringstream out;
    out << kActionNames[static_cast<int>(step.action)] << ' ' << step.a % 100 << ' ' << step.b % 100 << ' '
        << step.c % 100;
    return out.str();
}

std::string text(const std::wstring& wide) { return VrelOs::toUtf8(wide); }

/// The current flag that a shortcut's file records; none when the file is gone or records none.
std::optional<bool> currentInFile(const VrelShortcutPair& pair) {
    static const std::regex currentAttribute(R"re(current="(true|false)")re");
    const VrelFilename file(pair.getValue()->getShortcutFilePath());
    const std::string content = file.exists() ? contentOf(file) : "";
    std::smatch flag;
    if (!std::regex_search(content, flag, currentAttribute))
        return std::nullopt;
    return flag[1] == "true";
}

/// Where the module records a shortcut's verdict before a validation: in memory, in its file, and in the
/// keys of the working drawing's references that equal the shortcut's.
struct RecordedVerdicts {
    bool inMemory = false;
    std::optional<bool> inFile;
    std::set<bool> inReferences;
};

/// The same folder or drawing as users and other programs spell it: with a doubled separator, `/./`, a detour
/// through `..`, a backslash, or, for a folder, a separator at the end. Choice 0 keeps the plain spelling.
std::wstring spelled(const std::wstring& path, std::uint32_t choice, bool folder) {
    const std::size_t cut = path.rfind(L'/');
    const std::wstring head = path.substr(0, cut);
    const std::wstring leaf = path.substr(cut + 1);
    const std::wstring headLeaf = head.substr(head.rfind(L'/') + 1);
    switch (choice % (folder ? 6 : 5)) {
        case 1: return head + L"//" + leaf;
        case 2: return head + L"/./" + leaf;
        case 3: return head + L"/../" + headLeaf + L"/" + leaf;
        case 4: return head + L"\\" + leaf;
        case 5: return path + L"/";
        default: return path;
    }
}

constexpr int kProjects = 3;
constexpr int kSourcesPerProject = 2;
const wchar_t* const kFolders[] = {L"F0", L"F1", L"F2"};

/// A difference between what the module shows and what the model says it must.
struct Divergence {
    std::string kind;
    std::string detail;
};

/// What a reference was last seen to follow: the publication its key records, the object that the key led to,
/// and where it found that object.
struct Followed {
    std::wstring recorded;
    int object = 0;
    std::wstring sourcePath;
    ZkDbHandle handle = 0;
};

/// One walk: its folders, drawings and model, built afresh under a folder of its own.
class World {
public:
    World(VrelFilename root, Features features, User& user)
        : m_features(features),
          m_manager(*VrelDataSharingManager::getInstance()),
          m_tree(m_manager.getShortcutFolderManager()),
          m_user(user),
          m_work(root + L"work") {
        fs::create_directories(native(m_work));
        for (int project = 0; project < kProjects; ++project)
            addProject(L"P" + std::to_wstring(project + 1), kSourcesPerProject);
        m_manager.setWorkingFolder(m_work, /*rescan=*/true);
        for (int project = kProjects - 1; project >= 0; --project) {
            activate(project, /*spelling=*/0);
            openDrawing(consumerOf(project));
            m_manager.associateDrawing(working().get(), /*onlyIfUnassociated=*/false, /*silent=*/true);
            m_associated.insert(m_working);
            working().save();
        }
    }

    /// The world that an earlier process of the walk left on disk, as a new process of the same user finds
    /// it.
    World(const std::vector<std::vector<std::wstring>>& state, User& user);

    ~World() {
        m_fault.reset();
        m_tree.clear();
    }

    void run(const Step& step);
    std::vector<Divergence> check();
    /// Saves everything as a new process would find it, and what the model knows, with the steps and where
    /// they go on, into a file in `folder`.
    void saveState(const fs::path& folder, const std::vector<Step>& steps, int resumeAt);
    VrelFilename root() const { return m_work.folder(); }
    /// With `WALK_TRACE` set, what the steps do goes to the error stream.
    static void trace(const std::string& line) {
        if (std::getenv("WALK_TRACE"))
            std::cerr << line << '\n';
    }

private:
    /// A project folder with its history, its source drawings and one consuming drawing.
    int addProject(const std::wstring& leaf, int sourceCount) {
        const VrelFilename folder = m_work + leaf;
        Utils::createProjectHistory(folder.text(), L"id-" + leaf, L"History of " + leaf);
        m_projects.push_back(folder);
        m_descriptions.push_back(L"History of " + leaf);
        const int project = static_cast<int>(m_projects.size()) - 1;
        for (int i = 0; i < sourceCount; ++i)
            addDrawing(project, L"source" + std::to_wstring(i), /*consumer=*/false);
        addDrawing(project, L"consumer", /*consumer=*/true);
        return project;
    }

    void addDrawing(int project, const std::wstring& leaf, bool consumer) {
        // The same leaves in every project, so that a drawing of one lies where a copy of another's would.
        m_drawings.push_back(std::make_unique<Drawing>(m_projects[project] + (leaf + L".drawing")));
        m_pathsUsed.insert(m_drawings.back()->file.text());
        m_model.addDrawing(
            {.path = m_drawings.back()->file.text(), .project = project, .consumer = consumer});
    }

    /// The path in one of its spellings, where the seed's walk spells them.
    std::wstring spell(const std::wstring& path, std::uint32_t choice, bool folder) const {
        return m_features.spellings ? spelled(path, choice, folder) : path;
    }

    /// Activates the project under one of the spellings of its folder, with a description of the user's, and
    /// opens its consuming drawing.
    void activate(int project, std::uint32_t spelling) {
        const std::wstring description = L"About " + m_projects[project].leafName();
        if (!m_manager.setActiveProject(VrelFilename(spell(m_projects[project].text(), spelling,
                                                           /*folder=*/true)),
                                        description, L""))
            diverge("project not activated", text(m_projects[project].text()));
        m_active = project;
        m_inStep.clear();
    }
    void openDrawing(int drawing) {
        m_working = drawing;
        m_inStep.clear();
        working().makeWorking();
    }

    Drawing& working() { return *m_drawings[m_working]; }
    /// The drawing as the user has it open, read again where it was moved on disk.
    Drawing& inMemory(int drawing) {
        if (m_stale.erase(drawing))
            m_drawings[drawing]->readAgain(VrelFilename(m_model.drawing(drawing).path));
        return *m_drawings[drawing];
    }
    std::vector<int> consumers() const {
        std::vector<int> found;
        for (int i = 0; i < static_cast<int>(m_model.drawings().size()); ++i) {
            if (m_model.drawings()[i].consumer)
                found.push_back(i);
        }
        return found;
    }
    int consumerOf(int project) const {
        for (int i = 0; i < static_cast<int>(m_model.drawings().size()); ++i) {
            if (m_model.drawings()[i].consumer && m_model.drawings()[i].project == project)
                return i;
        }
        return 0;
    }

    std::vector<int> sources(bool onlineOnly) const {
        std::vector<int> found;
        for (int i = 0; i < static_cast<int>(m_model.drawings().size()); ++i) {
            if (!m_model.drawings()[i].consumer && (!onlineOnly || m_model.isReadable(i)))
                found.push_back(i);
        }
        return found;
    }
    /// Those of online drawings; with `readableOnly`, of drawings that the module can read and the user save.
    std::vector<int> liveObjects(std::optional<int> drawing, std::optional<ObjectKind> kind = {},
                                 bool readableOnly = false) const {
        std::vector<int> found;
        for (int i = 0; i < static_cast<int>(m_model.objects().size()); ++i) {
            const ModelObject& object = m_model.objects()[i];
            if (!object.erased && (!drawing || object.drawing == *drawing) &&
                (!kind || object.kind == *kind) &&
                m_model.drawings()[object.drawing].reach == Reachability::Online &&
                (!readableOnly || m_model.isReadable(object.drawing)))
                found.push_back(i);
        }
        return found;
    }
    template <class T>
    static std::optional<T> pick(const std::vector<T>& from, std::uint32_t choice) {
        return from.empty() ? std::nullopt : std::optional<T>(from[choice % from.size()]);
    }

    VrelShortcutList stored() const {
        VrelShortcutList all;
        m_manager.getDataShortcuts(all, /*missingFilesOnly=*/false);
        return all;
    }
    /// The model's shortcut of a publication: the active project's, or another's.
    const ModelShortcut* publication(const std::wstring& recorded) {
        const int count = static_cast<int>(m_projects.size());
        for (int i = 0; i < count; ++i) {
            const auto& shortcuts = m_model.shortcuts((m_active + i) % count);
            if (const auto found = shortcuts.find(recorded); found != shortcuts.end())
                return &found->second;
        }
        return nullptr;
    }
    std::optional<VrelShortcutPair> storedByRecordedPath(const std::wstring& recorded) const {
        for (const VrelShortcutPair& pair : stored()) {
            if (pair.getKey()->getRecordedPath() == recorded)
                return pair;
        }
        return std::nullopt;
    }

    void act(const Step& step);
    void make(const Step& step);
    int makeObject(int drawing, ObjectKind kind, std::uint32_t choice, std::wstring name = {});
    void publish(const Step& step, bool byMask);
    void learnPublished(int drawing, const std::vector<ZkDbHandle>& chosen, bool answered);
    void learnReconciled(int drawing, const VrelShortcutPair& pair, ModelShortcut& shortcut);
    void reference(const Step& step);
    void synchronize(const Step& step);
    void validate(const Step& step);
    void repairReference(const Step& step);
    void repairShortcut(const Step& step);
    void learnRepairs(const std::string& what);
    std::map<std::wstring, RecordedVerdicts> recordedVerdicts();
    void learnHandedOn(const std::map<std::wstring, RecordedVerdicts>& before,
                       const std::set<std::wstring>& renamed);
    void checkRelinks(const std::string& what, const std::map<std::wstring, ModelShortcut>& before);
    bool mayBeHandedTo(const Followed& followed, const ModelShortcut& shortcut) const;
    void learnTakenAlong(const std::map<ZkDbHandle, VrelDataShortcutKey>& before);
    void learnBaselinesMade(const std::set<ZkDbHandle>& before);
    std::set<int> corridorsWithProfilesHungElsewhere();
    static bool sameSource(const VrelDataShortcutKey& a, const VrelDataShortcutKey& b) {
        return a.getSourceDrawingPath() == b.getSourceDrawingPath() && a.getHandle() == b.getHandle();
    }
    bool isIntoTheCopy(const std::wstring& from, const std::wstring& to) const;
    bool isAtTheSamePlaceInTheActiveProject(const std::wstring& from, const std::wstring& to,
                                            bool ofTheSameId) const;
    void forgetInStep(const std::wstring& recorded);
    void promote(const Step& step);
    void move(const Step& step);
    void takeOffline(const Step& step);
    void bringBack(const Step& step);
    void fileInFolder(const Step& step);
    void remove(const Step& step);
    void switchProject(const Step& step);
    void copyProject(int project);
    void newProcess();
    void rescan();
    void removeDrawing(const Step& step);
    void retype(const Step& step);
    void newProject(const Step& step);
    void eraseAndRemake(const Step& step);
    void associate();

    bool isReachable(const std::wstring& path, ZkDbHandle handle) const;
    void diverge(std::string kind, std::string detail) {
        m_found.push_back({std::move(kind), std::move(detail)});
    }
    void checkStore();
    void checkQueries();
    void checkReferences();
    void learnFollowed();
    void checkProjects();
    std::wstring folderOf(const VrelShortcutPair& pair) const;

    Features m_features;
    VrelDataSharingManager& m_manager;
    VrelDataShortcutFolderManager& m_tree;
    User& m_user;
    VrelFilename m_work;
    std::vector<VrelFilename> m_projects;
    std::vector<std::unique_ptr<Drawing>> m_drawings;
    Model m_model;
    int m_active = 0;
    int m_working = 0;  ///< The drawing the user works in: a consuming drawing of any project.
    /// The descriptions that the projects' entries of the user's list must carry: those that the entries were
    /// made with, by a scan (the history's) or by the first activation (the user's).
    std::vector<std::wstring> m_descriptions;
    /// The working drawing's references whose keys have been seen to agree with their shortcuts since the
    /// drawing or the project was last changed: these must go on agreeing. Opened in another project, a
    /// drawing's references may follow another project's shortcuts until they are relinked.
    std::set<ZkDbHandle> m_inStep;
    /// By drawing and handle, what the references of the drawings worked in were last seen to follow.
    std::map<std::pair<int, ZkDbHandle>, Followed> m_followed;
    std::uint32_t m_spellings = 0;  ///< Turns through the spellings of the checks.
    /// Whether drawings record their project, so that opening one activates it. While it is off, no
    /// project has an id: the user's list keeps none.
    bool m_associating = true;
    /// An entry of the list without an id takes the description of each activation, and after association
    /// was off the entries lack their ids for a time: the descriptions are then left unchecked.
    bool m_descriptionsHold = true;
    std::set<int> m_associated;       ///< The consuming drawings that record their project.
    std::set<int> m_copied;           ///< The projects whose folder was copied.
    std::map<int, int> m_originalOf;  ///< Of each copy, the project it was copied from.
    /// References, by drawing and handle, that follow another source than their shortcut's: taken along by a
    /// repair through the drawing's memory, or made by a synchronisation for a corridor.
    std::set<std::pair<int, ZkDbHandle>> m_apart;
    std::set<int> m_stale;               ///< Drawings moved on disk while the user had them open.
    std::set<std::wstring> m_pathsUsed;  ///< Where drawings have been, such as shortcuts may still name.
    int m_names = 0;
    std::map<int, std::string> m_damagedBytes;
    std::unique_ptr<VrelOs::ScopedFault> m_fault;
    std::vector<Divergence> m_found;
};

void World::run(const Step& step) {
    trace(describe(step) + " in " + text(working().file.text()) + ", " +
          text(m_projects[m_active].leafName()) + " active");
    m_model.forgetVerdicts(m_active);  // A verdict holds only until the next step.
    act(step);
    // A drawing moved, taken offline or brought back may leave another to be read where a shortcut records
    // its source.
    m_model.followSourcePaths();
}

void World::act(const Step& step) {
    switch (step.action) {
        case Action::Make: return make(step);
        case Action::Edit:
            if (const auto object = pick(liveObjects({}, {}, /*readableOnly=*/true), step.a)) {
                const ModelObject& model = m_model.object(*object);
                const double x = step.b % 1000;
                inMemory(model.drawing).edit(model.name, {{x, x, x}});
            }
            return;
        case Action::Rename:
            if (const auto object = pick(liveObjects({}, {}, /*readableOnly=*/true), step.a)) {
                ModelObject& model = m_model.object(*object);
                const std::wstring name = L"N" + std::to_wstring(++m_names);
                inMemory(model.drawing).rename(model.name, name);
                model.name = name;
            }
            return;
        case Action::Erase: return eraseAndRemake(step);
        case Action::PublishByMask: return publish(step, /*byMask=*/true);
        case Action::PublishByList: return publish(step, /*byMask=*/false);
        case Action::Reference: return reference(step);
        case Action::Synchronize: return synchronize(step);
        case Action::Validate: return validate(step);
        case Action::RepairReference: return repairReference(step);
        case Action::RepairShortcut: return repairShortcut(step);
        case Action::Promote: return promote(step);
        case Action::Move: return move(step);
        case Action::TakeOffline: return takeOffline(step);
        case Action::BringBack: return bringBack(step);
        case Action::FileInFolder: return fileInFolder(step);
        case Action::Remove: return remove(step);
        case Action::SwitchProject: return switchProject(step);
        case Action::NewProcess: return newProcess();
        case Action::OpenDrawing: return openDrawing(consumers()[step.a % consumers().size()]);
        case Action::Rescan: return rescan();
        case Action::RemoveDrawing: return removeDrawing(step);
        case Action::Retype: return retype(step);
        case Action::NewProject: return newProject(step);
        case Action::Associate: return associate();
    }
}

void World::make(const Step& step) {
    if (const auto drawing = pick(sources(/*onlineOnly=*/true), step.a))
        makeObject(*drawing, static_cast<ObjectKind>(step.b % kObjectKinds), step.c);
}

int World::makeObject(int drawingIndex, ObjectKind kind, std::uint32_t choice, std::wstring name) {
    Drawing& drawing = inMemory(drawingIndex);
    if (name.empty())
        name = L"O" + std::to_wstring(++m_names);
    ModelObject object{.drawing = drawingIndex, .kind = kind, .name = name};
    const auto idOf = [&](int index) { return drawing.find(m_model.object(index).name); };
    ZkDbObjectId id;
    switch (kind) {
        case ObjectKind::Alignment: id = drawing.add<VrelDbAlignment>(name); break;
        case ObjectKind::Surface: id = drawing.add<VrelDbSurfaceTin>(name); break;
        case ObjectKind::Network: id = drawing.add<VrelDbNetwork>(name); break;
        case ObjectKind::PressureNetwork: id = drawing.add<VrelDbPressurePipeNetwork>(name); break;
        case ObjectKind::ViewFrameGroup: id = drawing.add<VrelDbViewFrameGroup>(name); break;
        case ObjectKind::Profile:
        case ObjectKind::SampleLines: {
            const auto alignment = pick(liveObjects(drawingIndex, ObjectKind::Alignment), choice);
            if (!alignment)
                return makeObject(drawingIndex, ObjectKind::Alignment, choice, name);
            object.parents = {*alignment};
            id = kind == ObjectKind::Profile ? drawing.add<VrelDbVAlignment>(name, idOf(*alignment))
                                             : drawing.add<VrelDbSampleLineGroup>(name, idOf(*alignment));
            break;
        }
        case ObjectKind::Corridor: {
            const auto profile = pick(liveObjects(drawingIndex, ObjectKind::Profile), choice);
            if (!profile)
                return makeObject(drawingIndex, ObjectKind::Profile, choice, name);
            const int alignment = m_model.object(*profile).parents.front();
            object.parents = {alignment, *profile};
            id = drawing.addCorridor(name, {{idOf(alignment), idOf(*profile)}});
            break;
        }
    }
    object.handle = id.handle();
    return m_model.addObject(std::move(object));
}

/// Now and then the user draws the erased object again under its name: a new object with a handle of its own,
/// which the shortcut of the erased one is reconciled with when the drawing is published again.
void World::eraseAndRemake(const Step& step) {
    std::vector<int> leaves = liveObjects({}, {}, /*readableOnly=*/true);
    std::erase_if(leaves, [&](int object) { return m_model.isParent(object); });
    const auto object = pick(leaves, step.a);
    if (!object)
        return;
    const ModelObject erased = m_model.object(*object);
    inMemory(erased.drawing).erase(erased.name);
    m_model.object(*object).erased = true;
    if (m_features.remakes && step.b % 2 == 0)
        makeObject(erased.drawing, erased.kind, step.c, erased.name);
}

void World::publish(const Step& step, bool byMask) {
    std::vector<int> online = sources(/*onlineOnly=*/false);
    std::erase_if(online,
                  [&](int drawing) { return m_model.drawing(drawing).reach != Reachability::Online; });
    const auto drawingIndex = pick(online, step.a);
    if (!drawingIndex)
        return;
    // A drawing moved on disk to where it has a twin is not in memory: the host cannot read it.
    if (m_stale.contains(*drawingIndex) && !m_model.isReadable(*drawingIndex))
        return;
    Drawing& drawing = inMemory(*drawingIndex);
    trace("publish from " + text(drawing.file.text()) + (m_model.hasTwin(*drawingIndex) ? ", a twin" : ""));
    std::vector<ZkDbHandle> chosen;
    bool answered = false;
    if (byMask) {
        VrelDataObjectCreator creator(&m_manager, drawing.get());
        creator.prepare();
        std::vector<std::uint8_t> mask;
        for (std::size_t i = 0; i < creator.m_candidates.size(); ++i) {
            mask.push_back((step.b >> (i % 32)) & 1U);
            if (mask.back())
                chosen.push_back(creator.m_candidates[i].getValue()->getHandle());
        }
        answered = m_manager.publishDataShortcuts(&creator, mask);
    } else {
        ZkDbObjectIdArray ids;
        for (const int object : liveObjects(*drawingIndex)) {
            if ((step.b >> (object % 32)) & 1U) {
                ids.push_back(drawing.find(m_model.object(object).name));
                chosen.push_back(m_model.object(object).handle);
            }
        }
        answered = m_manager.publishDataShortcuts(drawing.get(), ids);
    }
    learnPublished(*drawingIndex, chosen, answered);
}

/// What is new in the store must name the drawing's objects, and each chosen object must have a shortcut.
void World::learnPublished(int drawingIndex, const std::vector<ZkDbHandle>& chosen, bool answered) {
    auto& known = m_model.shortcuts(m_active);
    const std::wstring& path = m_model.drawing(drawingIndex).path;
    for (const VrelShortcutPair& pair : stored()) {
        const std::wstring& recorded = pair.getKey()->getRecordedPath();
        if (const auto shortcut = known.find(recorded); shortcut != known.end()) {
            learnReconciled(drawingIndex, pair, shortcut->second);
            // Publishing an object that was renamed gives its shortcut the new name.
            if (pair.getName() == m_model.object(shortcut->second.object).name)
                shortcut->second.name = pair.getName();
            continue;
        }
        const std::vector<int> live = liveObjects(drawingIndex);
        const auto object = std::ranges::find_if(
            live, [&](int index) { return m_model.object(index).handle == pair.getValue()->getHandle(); });
        if (object == live.end() || pair.getSourceDrawingPath() != path) {
            diverge("publication of no object", text(pair.getName()));
            continue;
        }
        known[recorded] = {.object = *object, .name = pair.getName(), .sourcePath = path};
    }
    if (!answered || m_model.hasTwin(drawingIndex))
        return;
    for (const ZkDbHandle handle : chosen) {
        const bool has = std::ranges::any_of(known, [&](const auto& entry) {
            const ModelObject& object = m_model.object(entry.second.object);
            return object.drawing == drawingIndex && object.handle == handle &&
                   entry.second.sourcePath == path;
        });
        if (!has)
            diverge("published object without shortcut", std::to_string(handle));
    }
}

/// A shortcut whose object was erased and drawn again under its name is reconciled with the new object when
/// its drawing is published: it takes the new handle, while the references made from it keep the old one.
void World::learnReconciled(int drawingIndex, const VrelShortcutPair& pair, ModelShortcut& shortcut) {
    const ModelObject& before = m_model.object(shortcut.object);
    if (pair.getValue()->getHandle() == before.handle && pair.getSourceDrawingPath() == shortcut.sourcePath)
        return;
    const auto remade =
        m_model.objectUnder(m_model.drawing(drawingIndex).path, pair.getValue()->getHandle(), before.kind);
    if (!remade || !before.erased || pair.getSourceDrawingPath() != shortcut.sourcePath ||
        m_model.object(*remade).name != shortcut.name) {
        diverge("shortcut reconciled with another object", text(pair.getName()));
        return;
    }
    shortcut.object = *remade;
    forgetInStep(pair.getKey()->getRecordedPath());
}

void World::reference(const Step& step) {
    VrelShortcutList chosen;
    const VrelShortcutList all = stored();
    for (std::size_t i = 0; i < all.size(); ++i) {
        if ((step.a >> (i % 32)) & 1U)
            chosen.push_back(all[i]);
    }
    if (chosen.empty() || !m_manager.createReferences(chosen))
        return;
    for (const VrelShortcutPair& pair : chosen) {
        // One made before the object was published may stand for it: it carries an equal key.
        const bool created = std::ranges::any_of(working().references(), [&](ZkDbObjectId id) {
            const VrelDataShortcutKey& key = *Entity(id)->getReferenceKey();
            return key.getRecordedPath() == pair.getKey()->getRecordedPath() || key == *pair.getKey();
        });
        if (!created)
            diverge("reference not created", text(pair.getName()));
    }
}

void World::synchronize(const Step& step) {
    m_user.confirms = step.a % 2;
    std::set<ZkDbHandle> before;
    for (const ZkDbObjectId id : working().references())
        before.insert(id.handle());
    const std::set<int> unbuilt = corridorsWithProfilesHungElsewhere();
    const bool answered = m_manager.synchronizeReferences(working().get());
    learnBaselinesMade(before);
    auto& known = m_model.shortcuts(m_active);
    bool allCanBe = true;
    for (const ZkDbObjectId id : working().references()) {
        const Entity reference(id);
        const VrelDataShortcutKey& key = *reference->getReferenceKey();
        const auto shortcut = known.find(key.getRecordedPath());
        // Nor can a corridor be synchronised whose alignment or profile has a shortcut of another drawing.
        if (shortcut == known.end() || !m_model.verdict(m_active, shortcut->second) ||
            m_apart.contains({m_working, id.handle()}) || unbuilt.contains(shortcut->second.object)) {
            allCanBe = false;
            continue;
        }
        // One that its shortcut does not describe, as a drawing outside a copy that its repair passed by,
        // follows its own key.
        const auto own = std::ranges::find_if(m_model.objects(), [&](const ModelObject& candidate) {
            return !candidate.erased && candidate.handle == key.getHandle() &&
                   m_model.drawings()[candidate.drawing].path == key.getSourceDrawingPath();
        });
        const bool ownIsReadable = own != m_model.objects().end() && m_model.isReadable(own->drawing);
        // So does one that names another project's drawing where its shortcut names the one at the same
        // place in the active project, as a copy's drawing whose references still name the original's: the
        // lookup takes no copy's drawing for another's. Where its own object is gone, it cannot be
        // synchronised.
        if (!ownIsReadable &&
            isAtTheSamePlaceInTheActiveProject(key.getSourceDrawingPath(), shortcut->second.sourcePath,
                                               /*ofTheSameId=*/false)) {
            allCanBe = false;
            continue;
        }
        const ModelObject& object = m_model.object(shortcut->second.object);
        // One made before its object was erased and drawn again keeps the old handle, and may fail, when the
        // run says so.
        if (key.getHandle() != object.handle && !answered) {
            allCanBe = false;
            continue;
        }
        const VrelPoints& points = reference->points();
        if (points == inMemory(object.drawing).pointsOf(object.name))
            continue;
        if (!m_inStep.contains(id.handle()) && ownIsReadable &&
            points == inMemory(own->drawing).pointsOf(own->name))
            continue;
        diverge("reference not synchronised",
                text(reference->name()) + " from " + text(key.getSourceDrawingPath()) + " " +
                    std::to_string(key.getHandle()) + ", its shortcut's " +
                    text(shortcut->second.sourcePath) + " " + std::to_string(object.handle));
    }
    // Every reference that can be synchronised was, so nothing failed.
    if (!answered && allCanBe && !working().references().empty())
        diverge("synchronisation answered false", text(working().file.text()));
    // A repair on the way may give a shortcut its source object's new name.
    for (auto& [recorded, shortcut] : known) {
        if (const auto pair = storedByRecordedPath(recorded);
            pair && pair->getName() == m_model.object(shortcut.object).name)
            shortcut.name = pair->getName();
    }
}

void World::validate(const Step& step) {
    constexpr VrelRenameAnswer kAnswers[] = {kRenameKeep, kRenameShortcut, kRenameRemoveShortcut,
                                             kRenameAbort};
    m_user.renameAnswer = kAnswers[step.a % std::size(kAnswers)];
    m_user.confirms = step.b % 2;
    auto& known = m_model.shortcuts(m_active);
    const std::map<std::wstring, RecordedVerdicts> before = recordedVerdicts();
    // False only for a project without shortcuts.
    if (m_manager.validateDataShortcuts() != !known.empty())
        diverge("validation answer", known.empty() ? "true without shortcuts" : "false");
    m_user.heard.clear();

    const auto renamed = [&](const ModelShortcut& shortcut) {
        return m_model.reachableSource(shortcut) && m_model.object(shortcut.object).name != shortcut.name;
    };
    std::set<std::wstring> renamedNow;
    if (std::ranges::any_of(known, [&](const auto& entry) { return renamed(entry.second); })) {
        switch (m_user.renameAnswer) {
            case kRenameAbort: return m_model.forgetVerdicts(m_active);
            case kRenameRemoveShortcut:
                std::erase_if(known, [&](const auto& entry) { return renamed(entry.second); });
                break;
            case kRenameShortcut:
                for (auto& [recorded, shortcut] : known) {
                    if (!renamed(shortcut))
                        continue;
                    shortcut.name = m_model.object(shortcut.object).name;
                    renamedNow.insert(recorded);
                }
                break;
            default: break;
        }
    }
    m_model.settleVerdicts(m_active);
    learnHandedOn(before, renamedNow);
}

std::map<std::wstring, RecordedVerdicts> World::recordedVerdicts() {
    const ZkDbObjectIdArray references = working().references();
    std::map<std::wstring, RecordedVerdicts> recorded;
    for (const VrelShortcutPair& pair : stored()) {
        RecordedVerdicts& verdicts = recorded[pair.getKey()->getRecordedPath()];
        verdicts = {.inMemory = pair.isValueCurrent(), .inFile = currentInFile(pair)};
        for (const ZkDbObjectId id : references) {
            if (const VrelDataShortcutKey& key = *Entity(id)->getReferenceKey(); key == *pair.getKey())
                verdicts.inReferences.insert(key.isCurrent());
        }
    }
    return recorded;
}

/// A validation hands on to the relink the shortcuts whose verdict it changed, and those whose file or a
/// reference of their very key still recorded another. A shortcut renamed on the way has its file written
/// before its verdict is set, so that file records what the shortcut held in memory.
void World::learnHandedOn(const std::map<std::wstring, RecordedVerdicts>& before,
                          const std::set<std::wstring>& renamed) {
    for (auto& [recorded, shortcut] : m_model.shortcuts(m_active)) {
        const auto was = before.find(recorded);
        if (!shortcut.current || was == before.end())
            continue;
        const bool verdict = *shortcut.current;
        const RecordedVerdicts& verdicts = was->second;
        const bool inFile =
            renamed.contains(recorded) ? verdicts.inMemory : verdicts.inFile.value_or(verdicts.inMemory);
        shortcut.handedOn =
            verdicts.inMemory != verdict || inFile != verdict || verdicts.inReferences.contains(!verdict);
    }
}

void World::repairReference(const Step& step) {
    const auto reference = pick(working().references(), step.a);
    if (!reference)
        return;
    // Asked for the source drawing, the user names none, one at random, or where the drawing of the object
    // that the reference's shortcut names went: a shortcut of the active project, or of the one it was
    // made from.
    const auto source = pick(sources(/*onlineOnly=*/false), step.b / 4);
    m_user.drawing = step.b % 4 == 1 ? VrelFilename(m_model.drawing(*source).path) : VrelFilename();
    if (const ModelShortcut* shortcut = publication(Entity(*reference)->getReferenceKey()->getRecordedPath());
        step.b % 4 >= 2 && shortcut)
        m_user.drawing = VrelFilename(m_model.drawing(m_model.object(shortcut->object).drawing).path);
    m_user.repairsOthers = step.c % 2;
    m_user.confirms = (step.c >> 1) % 2;
    trace("repair " + text(Entity(*reference)->name()) + " from " +
          text(Entity(*reference)->getReferenceKey()->getSourceDrawingPath()) +
          (m_user.drawing.empty() ? "" : ", browsing to " + text(m_user.drawing.text())));
    std::map<ZkDbHandle, VrelDataShortcutKey> before;
    for (const ZkDbObjectId id : working().references())
        before[id.handle()] = *Entity(id)->getReferenceKey();
    const std::map<std::wstring, ModelShortcut> shortcutsBefore = m_model.shortcuts(m_active);
    const bool repaired = m_manager.repairReference(*reference);
    m_user.heard.clear();
    learnTakenAlong(before);
    if (repaired) {
        const Entity entity(*reference);
        const VrelDataShortcutKey* key = entity->isDataReference() ? entity->getReferenceKey() : nullptr;
        if (key && !isReachable(key->getSourceDrawingPath(), key->getHandle()))
            diverge("repair true without source",
                    text(entity->name()) + " from " + text(key->getSourceDrawingPath()));
        // One that followed its shortcut in the project then carries its key, current.
        const auto pair = key ? storedByRecordedPath(key->getRecordedPath()) : std::nullopt;
        if (pair && m_inStep.contains(reference->handle()) &&
            (!sameSource(*key, *pair->getKey()) || !key->isCurrent()))
            diverge("repair true while the reference does not follow its shortcut",
                    text(entity->name()) + " from " + text(key->getSourceDrawingPath()) +
                        ", its shortcut's " + text(pair->getSourceDrawingPath()));
    }
    learnRepairs("repaired reference");
    checkRelinks("repaired reference", shortcutsBefore);
}

void World::repairShortcut(const Step& step) {
    const auto pair = pick(stored(), step.a);
    if (!pair)
        return;
    const ModelShortcut known = m_model.shortcuts(m_active).at(pair->getKey()->getRecordedPath());
    std::wstring suggested = m_model.drawing(m_model.object(known.object).drawing).path;
    // In a copy, now and then the user points a shortcut at the copy's own drawing in place of the
    // original's.
    if (const auto original = m_originalOf.find(m_active);
        original != m_originalOf.end() && step.b % 4 == 3) {
        const std::wstring& from = m_projects[original->second].text();
        if (suggested.starts_with(from))
            suggested = m_projects[m_active].text() + suggested.substr(from.size());
    }
    m_user.drawing = VrelFilename();
    m_user.repairsOthers = step.c % 2;
    m_user.confirms = (step.c >> 1) % 2;
    trace("repair " + text(pair->getName()) + " from " + text(pair->getSourceDrawingPath()) +
          (step.b % 2 ? " to " + text(suggested) : ""));
    const std::map<std::wstring, ModelShortcut> shortcutsBefore = m_model.shortcuts(m_active);
    const bool repaired =
        m_manager.repairDataShortcut(*pair, step.b % 2 ? suggested.c_str() : nullptr, nullptr);
    m_user.heard.clear();
    if (const auto after = storedByRecordedPath(pair->getKey()->getRecordedPath());
        repaired && after && !isReachable(after->getSourceDrawingPath(), after->getValue()->getHandle()))
        diverge("repair true without source", text(pair->getName()));
    learnRepairs("repaired shortcut");
    checkRelinks("repaired shortcut", shortcutsBefore);
}

/// A reference without a shortcut is repaired through what its drawing remembers, and takes along the others
/// of the drawing that came from the same source drawing, whether they have a shortcut or not. Those the
/// user's drawing holds an object for under their handle then name that drawing, and those whose object the
/// user accepts by its name alone in the drawing they named take that object's handle; either way they no
/// longer follow their shortcut until a relink gives them its key again.
void World::learnTakenAlong(const std::map<ZkDbHandle, VrelDataShortcutKey>& before) {
    for (const ZkDbObjectId id : working().references()) {
        const VrelDataShortcutKey& key = *Entity(id)->getReferenceKey();
        const auto previous = before.find(id.handle());
        if (previous == before.end() || sameSource(previous->second, key))
            continue;
        const auto pair = storedByRecordedPath(key.getRecordedPath());
        if (!pair || sameSource(*pair->getKey(), key))
            continue;
        const bool toObjectOfItsName =
            m_user.confirms && key.getSourceDrawingPath() == previous->second.getSourceDrawingPath();
        if ((key.getSourceDrawingPath() == m_user.drawing.text() || toObjectOfItsName) &&
            isReachable(key.getSourceDrawingPath(), key.getHandle()))
            m_apart.insert({m_working, id.handle()});
        else
            diverge("reference taken elsewhere", text(Entity(id)->name()));
    }
}

/// The corridors with a profile whose reference in the working drawing hangs from something other than a
/// reference of the profile's alignment, as after that alignment reference was promoted. A synchronisation
/// cannot hang the profile reference from an alignment reference of its own, so these stay as they are.
std::set<int> World::corridorsWithProfilesHungElsewhere() {
    const auto names = [&](const VrelDataShortcutKey* key, const ModelObject& object) {
        return key && key->getSourceDrawingPath() == m_model.drawings()[object.drawing].path &&
               key->getHandle() == object.handle;
    };
    const auto hangsElsewhere = [&](const ModelObject& profile) {
        return std::ranges::any_of(working().references(), [&](ZkDbObjectId id) {
            const VrelDbObjectPtr<VrelDbVAlignment> reference(id);
            if (!reference || !names(reference->getReferenceKey(), profile))
                return false;
            const Entity alignment(reference->getAlignmentId());
            return !alignment || !alignment->isDataReference() ||
                   !names(alignment->getReferenceKey(), m_model.objects()[profile.parents.front()]);
        });
    };
    std::set<int> corridors;
    for (int i = 0; i < static_cast<int>(m_model.objects().size()); ++i) {
        const ModelObject& object = m_model.objects()[i];
        if (object.kind == ObjectKind::Corridor && std::ranges::any_of(object.parents, [&](int parent) {
                const ModelObject& baseline = m_model.objects()[parent];
                return baseline.kind == ObjectKind::Profile && hangsElsewhere(baseline);
            }))
            corridors.insert(i);
    }
    return corridors;
}

/// A corridor reference is built on references of the alignments and profiles of its own source drawing. A
/// synchronisation makes those it lacks, also where their shortcuts name another drawing, as after a repair
/// of an alignment's shortcut alone: those follow the corridor's drawing, not their shortcut.
void World::learnBaselinesMade(const std::set<ZkDbHandle>& before) {
    std::set<std::wstring> corridorDrawings;
    for (const ZkDbObjectId id : working().references()) {
        const VrelDataShortcutKey& key = *Entity(id)->getReferenceKey();
        if (key.getClassName() == VrelDbCorridor::desc()->name())
            corridorDrawings.insert(key.getSourceDrawingPath());
    }
    for (const ZkDbObjectId id : working().references()) {
        const VrelDataShortcutKey& key = *Entity(id)->getReferenceKey();
        const auto pair = storedByRecordedPath(key.getRecordedPath());
        if (before.contains(id.handle()) || !pair || sameSource(*pair->getKey(), key))
            continue;
        if (corridorDrawings.contains(key.getSourceDrawingPath()) &&
            isReachable(key.getSourceDrawingPath(), key.getHandle()))
            m_apart.insert({m_working, id.handle()});
        else
            diverge("reference made elsewhere", text(Entity(id)->name()));
    }
}

/// A repair may repoint shortcuts, and only at a drawing that holds an object of their type under their
/// handle: their own object, or the one that a drawing the user named holds in its place.
void World::learnRepairs(const std::string& what) {
    auto& known = m_model.shortcuts(m_active);
    for (auto it = known.begin(); it != known.end();) {
        const auto pair = storedByRecordedPath(it->first);
        if (!pair) {
            it = known.erase(it);  // Removed at the user's word when its source could not be found.
            continue;
        }
        ModelShortcut& shortcut = it->second;
        if (pair->getSourceDrawingPath() != shortcut.sourcePath ||
            pair->getValue()->getHandle() != m_model.object(shortcut.object).handle) {
            if (isIntoTheCopy(shortcut.sourcePath, pair->getSourceDrawingPath()) &&
                (!m_associating || !working().file.text().starts_with(m_projects[m_active].text() + L'/')))
                forgetInStep(it->first);
            shortcut.sourcePath = pair->getSourceDrawingPath();
            shortcut.current.reset();
            if (const auto source = m_model.objectUnder(shortcut.sourcePath, pair->getValue()->getHandle(),
                                                        m_model.object(shortcut.object).kind))
                shortcut.object = *source;
            else
                diverge(what + " points elsewhere", text(pair->getName()));
        }
        if (pair->getName() == m_model.object(shortcut.object).name)
            shortcut.name = pair->getName();
        ++it;
    }
    // A repaired corridor gets the shortcuts of what it is built on, where they were missing.
    for (const VrelShortcutPair& pair : stored()) {
        if (known.contains(pair.getKey()->getRecordedPath()))
            continue;
        const auto object = std::ranges::find_if(m_model.objects(), [&](const ModelObject& candidate) {
            return !candidate.erased && candidate.handle == pair.getValue()->getHandle() &&
                   m_model.drawings()[candidate.drawing].path == pair.getSourceDrawingPath();
        });
        if (object == m_model.objects().end()) {
            diverge(what + " published no object", text(pair.getName()));
            continue;
        }
        known[pair.getKey()->getRecordedPath()] = {
            .object = static_cast<int>(object - m_model.objects().begin()),
            .name = pair.getName(),
            .sourcePath = pair.getSourceDrawingPath()};
    }
}

/// Whether a repair in a copy points a shortcut from the original's drawing to the copy's drawing at the same
/// place. The references of drawings outside the copy keep the original's, and so do those of the copy's own
/// drawings while association is off: without an id, nothing tells the copy from a stranger.
bool World::isIntoTheCopy(const std::wstring& from, const std::wstring& to) const {
    const auto original = m_originalOf.find(m_active);
    if (original == m_originalOf.end())
        return false;
    const std::wstring& folder = m_projects[original->second].text();
    return from.starts_with(folder + L'/') && to == m_projects[m_active].text() + from.substr(folder.size());
}

/// Whether `to` lies in the active project where `from` lies in another project, with `ofTheSameId` one of
/// the same id: a copy and its original take each other's drawings for their own.
bool World::isAtTheSamePlaceInTheActiveProject(const std::wstring& from, const std::wstring& to,
                                               bool ofTheSameId) const {
    const auto idOf = [&](int project) {
        const auto original = m_originalOf.find(project);
        return original == m_originalOf.end() ? project : original->second;
    };
    const std::wstring& active = m_projects[m_active].text();
    for (int project = 0; project < static_cast<int>(m_projects.size()); ++project) {
        const std::wstring& folder = m_projects[project].text();
        if (project != m_active && (!ofTheSameId || idOf(project) == idOf(m_active)) &&
            from.starts_with(folder + L'/') && to == active + from.substr(folder.size()))
            return true;
    }
    return false;
}

void World::forgetInStep(const std::wstring& recorded) {
    for (const ZkDbObjectId id : working().references()) {
        if (Entity(id)->getReferenceKey()->getRecordedPath() == recorded)
            m_inStep.erase(id.handle());
    }
}

/// A repair relinks the working drawing's references, and may hand one over to another publication than its
/// own: one that named the object it followed, or what takes that object's place, before the repair or
/// after it.
void World::checkRelinks(const std::string& what, const std::map<std::wstring, ModelShortcut>& before) {
    const auto& known = m_model.shortcuts(m_active);
    for (const ZkDbObjectId id : working().references()) {
        const auto followed = m_followed.find({m_working, id.handle()});
        const Entity reference(id);
        const VrelDataShortcutKey& key = *reference->getReferenceKey();
        if (followed == m_followed.end() || key.getRecordedPath() == followed->second.recorded)
            continue;
        const auto shortcut = known.find(key.getRecordedPath());
        const auto pair = storedByRecordedPath(key.getRecordedPath());
        const auto was = before.find(key.getRecordedPath());
        if (shortcut == known.end() || !pair || !sameSource(key, *pair->getKey()) ||
            mayBeHandedTo(followed->second, shortcut->second) ||
            (was != before.end() && mayBeHandedTo(followed->second, was->second)))
            continue;
        const ModelObject& object = m_model.object(shortcut->second.object);
        diverge(what + " relinks a reference to another object",
                text(reference->name()) + " from " + text(followed->second.sourcePath) + " " +
                    std::to_string(followed->second.handle) + " to " + text(object.name) + " of " +
                    text(m_model.drawing(object.drawing).path) + " " + std::to_string(object.handle));
    }
}

/// Whether the shortcut names the object itself, or what its key leads to in its place: in the drawing that
/// the key or the shortcut names there, the object under the key's handle, the object drawn again under its
/// name, or, at the user's word, the one found by its name. Where the key names a drawing of a project with
/// the active project's id, a copy or the original, the drawing at the same place in the active project
/// stands for it.
bool World::mayBeHandedTo(const Followed& followed, const ModelShortcut& shortcut) const {
    if (shortcut.object == followed.object)
        return true;
    const ModelObject& now = m_model.objects().at(shortcut.object);
    const ModelObject& then = m_model.objects().at(followed.object);
    const auto isThere = [&](const std::wstring& path) {
        return equalsWithoutCase(path, followed.sourcePath) ||
               (m_associating &&
                isAtTheSamePlaceInTheActiveProject(followed.sourcePath, path, /*ofTheSameId=*/true));
    };
    const bool there = now.drawing == then.drawing || isThere(m_model.drawings().at(now.drawing).path) ||
                       isThere(shortcut.sourcePath);
    return there && now.kind == then.kind &&
           (now.handle == followed.handle || (then.erased && now.name == then.name) || m_user.confirms);
}

void World::promote(const Step& step) {
    const auto reference = pick(working().references(), step.a);
    if (!reference)
        return;
    const std::wstring recorded = Entity(*reference)->getReferenceKey()->getRecordedPath();
    const auto referencesOfShortcut = [&] {
        return std::ranges::count_if(working().references(), [&](ZkDbObjectId id) {
            return Entity(id)->getReferenceKey()->getRecordedPath() == recorded;
        });
    };
    const auto before = referencesOfShortcut();
    const auto pair = storedByRecordedPath(recorded);
    if (!pair)
        return;
    // A reference is the shortcut's only under the shortcut's handle: one left under the handle of an erased
    // object is no reference of the object published again, so the shortcut gets a reference of its own. Nor
    // is one that follows another project's drawing where the shortcut names the one at the same place in
    // the active project, as a reference that a repair into a copy passed by: it follows another object.
    const bool referenced = std::ranges::any_of(working().references(), [&](ZkDbObjectId id) {
        const VrelDataShortcutKey& key = *Entity(id)->getReferenceKey();
        return key.getRecordedPath() == recorded && key.getHandle() == pair->getKey()->getHandle() &&
               !isAtTheSamePlaceInTheActiveProject(key.getSourceDrawingPath(), pair->getSourceDrawingPath(),
                                                   /*ofTheSameId=*/false);
    });
    if (!m_manager.promoteReferences({*pair}))
        return;
    // Of several references made from one shortcut, only the one that the drawing finds first is promoted.
    if (referenced && referencesOfShortcut() >= before)
        diverge("promoted reference still a reference", text(pair->getName()));
    if (!referenced && referencesOfShortcut() != before + 1)
        diverge("shortcut without a reference not referenced by its promotion", text(pair->getName()));
}

/// Whether the folder's parent holds a folder whose name equals its own without case.
bool hasFolderInOtherCase(const VrelFilename& folder) {
    std::error_code missing;
    for (const fs::directory_entry& entry : fs::directory_iterator(native(folder.folder()), missing)) {
        const std::wstring name = VrelOs::fromUtf8(entry.path().filename().native());
        if (name != folder.leafName() && VrelOs::equalsNoCase(name, folder.leafName()))
            return true;
    }
    return false;
}

void World::move(const Step& step) {
    const auto drawing = pick(sources(/*onlineOnly=*/true), step.a);
    if (!drawing)
        return;
    Drawing& open = inMemory(*drawing);
    ModelDrawing& model = m_model.drawing(*drawing);
    const VrelFilename& project = m_projects[model.project];
    const std::wstring leaf = L"drawing" + std::to_wstring(++m_names) + L".drawing";
    VrelFilename to = step.b % 2 ? project + L"moved" + leaf : project + leaf;
    // Now and then into a folder under the name it has, or to where a drawing of another project lies in
    // that project.
    VrelFilename kept = project + L"Design" + VrelFilename(model.path).leafName();
    if (const auto other = pick(sources(/*onlineOnly=*/false), step.c / 4); other && step.b % 4 == 3) {
        const ModelDrawing& there = m_model.drawing(*other);
        const std::wstring& folder = m_projects[there.project].text();
        if (there.project != model.project && there.path.starts_with(folder + L'/'))
            kept = VrelFilename(project.text() + there.path.substr(folder.size()));
    }
    if (step.b % 4 >= 2 && std::ranges::none_of(m_model.drawings(), [&](const ModelDrawing& other) {
            return VrelOs::equalsNoCase(other.path, kept.text());
        }))
        to = kept;
    // Now and then into a folder whose name another folder of the project has in other letter case.
    if (m_features.twins && step.c % 3 == 0) {
        const VrelFilename twin = project + (step.c % 2 ? L"Design" : L"DESIGN") + L"road.drawing";
        if (std::ranges::none_of(m_model.drawings(),
                                 [&](const ModelDrawing& other) { return other.path == twin.text(); }))
            to = twin;
    }
    // The host takes a path that differs only in case for the same file, so no drawing goes where another
    // was, spelled otherwise, unless that one is there still: then the two are twins.
    const auto elsewhereOnce = [&](const std::wstring& path) {
        return path != to.text() && equalsWithoutCase(path, to.text()) &&
               std::ranges::none_of(m_model.drawings(), [&](const ModelDrawing& other) {
                   return &other != &model && other.path == path && other.reach != Reachability::RenamedAway;
               });
    };
    if (std::ranges::any_of(m_pathsUsed, elsewhereOnce))
        to = project + leaf;
    m_pathsUsed.insert(to.text());
    const VrelFilename from(std::exchange(model.path, to.text()));
    trace("move " + text(from.text()) + " to " + text(to.text()) +
          (m_model.hasTwin(*drawing) ? ", a twin" : ""));
    if (m_model.hasTwin(*drawing) || hasFolderInOtherCase(to.folder())) {
        // Where it has a twin the host cannot save it, and beside a folder that differs in case only it saves
        // into that one: the user moves the file, as a file manager does.
        open.save();
        fs::create_directories(native(to).parent_path());
        fs::rename(native(from), native(to));
        m_stale.insert(*drawing);
    } else {
        open.moveTo(to);
    }
}

void World::takeOffline(const Step& step) {
    const auto drawing = pick(sources(/*onlineOnly=*/true), step.a);
    if (!drawing)
        return;
    ModelDrawing& model = m_model.drawing(*drawing);
    const fs::path file = native(VrelFilename(model.path));
    auto reach = static_cast<Reachability>(1 + step.b % 3);
    if (reach == Reachability::Unreadable && m_fault)
        reach = Reachability::Damaged;
    switch (reach) {
        case Reachability::RenamedAway: fs::rename(file, file.string() + ".away"); break;
        case Reachability::Damaged:
            m_damagedBytes[*drawing] = contentOf(VrelFilename(model.path));
            writeFile(VrelFilename(model.path), "damaged");
            break;
        default:
            m_fault = std::make_unique<VrelOs::ScopedFault>(VrelOs::InjectedFault{
                .call = VrelOs::FileCall::OpenForRead, .times = -1, .pathContains = model.path});
            break;
    }
    model.reach = reach;
}

void World::bringBack(const Step& step) {
    std::vector<int> offline = sources(/*onlineOnly=*/false);
    std::erase_if(offline, [&](int index) { return m_model.drawing(index).reach == Reachability::Online; });
    const auto drawing = pick(offline, step.a);
    if (!drawing)
        return;
    ModelDrawing& model = m_model.drawing(*drawing);
    const fs::path file = native(VrelFilename(model.path));
    switch (model.reach) {
        case Reachability::RenamedAway: fs::rename(file.string() + ".away", file); break;
        case Reachability::Damaged: writeFile(VrelFilename(model.path), m_damagedBytes[*drawing]); break;
        default: m_fault.reset(); break;
    }
    model.reach = Reachability::Online;
}

void World::fileInFolder(const Step& step) {
    const auto pair = pick(stored(), step.a);
    if (!pair)
        return;
    const std::wstring name = kFolders[step.b % std::size(kFolders)];
    Folder* const root = VrelFolderLinker().getShortcutRootFolder(*pair);
    if (!root)
        return;
    if (!VrelDataShortcutFolderManager::findSubFolder(root, name))
        m_tree.addFolder(root, name);
    if (m_tree.moveShortcut(*pair, VrelDataShortcutFolderManager::findSubFolder(root, name)))
        m_model.shortcuts(m_active).at(pair->getKey()->getRecordedPath()).folder = name;
    if (step.c % 2)
        m_tree.save();
}

void World::remove(const Step& step) {
    const auto pair = pick(stored(), step.a);
    if (!pair)
        return;
    if (!m_manager.removeShortcuts({*pair}))
        diverge("removal answer", "false for " + text(pair->getName()));
    m_model.shortcuts(m_active).erase(pair->getKey()->getRecordedPath());
}

/// Removes the shortcuts of a source drawing, named in any of its spellings; a drawing without any answers
/// true too.
void World::removeDrawing(const Step& step) {
    const auto drawing = pick(sources(/*onlineOnly=*/false), step.a);
    if (!drawing)
        return;
    const std::wstring& path = m_model.drawing(*drawing).path;
    if (!m_manager.removeDrawingShortcuts(spell(path, step.b, /*folder=*/false)))
        diverge("removal answer", "false for " + text(spell(path, step.b, /*folder=*/false)));
    std::erase_if(m_model.shortcuts(m_active),
                  [&](const auto& entry) { return equalsWithoutCase(entry.second.sourcePath, path); });
}

/// An update that would give a shortcut another type's class answers false and leaves the shortcut and its
/// file as they were: the loader would not find it in its type's folder.
void World::retype(const Step& step) {
    const auto pair = pick(stored(), step.a);
    if (!m_features.retypes || !pair)
        return;
    const std::wstring alignment = VrelDbAlignment::desc()->name();
    VrelDataShortcutValue value = *pair->getValue();
    value.setClassName(value.getClassName() == alignment ? VrelDbVAlignment::desc()->name() : alignment);
    const VrelFilename file(pair->getValue()->getShortcutFilePath());
    const std::string before = contentOf(file);
    if (m_manager.updateDataShortcut(*pair, nullptr, &value))
        diverge("change of type answered true", text(pair->getName()));
    if (contentOf(file) != before)
        diverge("change of type written", text(pair->getName()));
}

/// The user lists the working folder's projects anew from the disk: the active project stays, and so do the
/// descriptions the user gave.
void World::rescan() {
    m_tree.save();
    if (!m_manager.setWorkingFolder(m_work, /*rescan=*/true))
        diverge("rescan answer", "false");
    if (!VrelOs::equalsNoCase(plainPath(m_manager.getActiveProjectFolder().text()),
                              m_projects[m_active].text())) {
        diverge("rescan activated another project", text(m_manager.getActiveProjectFolder().text()));
        activate(m_active, /*spelling=*/0);
    }
}

/// Association goes off, or on again, which lists the working folder anew: the active project stays.
void World::associate() {
    m_associating = !m_associating;
    m_descriptionsHold = false;
    m_manager.setShortcutAssociateEnable(m_associating);
}

/// A project made after the working folder was listed, and first activated under an odd spelling of its
/// folder.
void World::newProject(const Step& step) {
    constexpr int kMostProjects = 5;
    if (m_projects.size() >= kMostProjects)
        return;
    const int project = addProject(L"P" + std::to_wstring(m_projects.size() + 1), /*sourceCount=*/1);
    activate(project, step.a);
    m_descriptions[project] = L"About " + m_projects[project].leafName();  // The list takes it from there.
    openDrawing(consumerOf(project));
    if (m_manager.associateDrawing(working().get(), /*onlyIfUnassociated=*/false, /*silent=*/true) ==
        kAssociationWritten)
        m_associated.insert(m_working);
    working().save();
}

/// Now and then the user first copies the active project's folder, as in a file manager. Then opening the
/// consuming drawing of the next project, the copy among them, makes that project active.
void World::switchProject(const Step& step) {
    constexpr std::uint32_t kCopyOneIn = 4;
    if (step.b % kCopyOneIn == 0 && m_active < kProjects && !m_copied.contains(m_active))
        copyProject(m_active);
    const int next = (m_active + 1) % static_cast<int>(m_projects.size());
    openDrawing(consumerOf(next));
    // Now and then the user picks the project by its folder, spelled as it comes; without association the
    // drawing cannot say which it is.
    if (step.c % 3 == 0 || !m_associating || !m_associated.contains(consumerOf(next)))
        return activate(next, step.a);
    m_manager.reloadProjectOfDrawing(working().get());
    if (m_manager.getActiveProjectFolder() != m_projects[next]) {
        diverge("drawing activated another project", text(m_manager.getActiveProjectFolder().text()));
        activate(next, /*spelling=*/0);
    }
    m_active = next;
    m_inStep.clear();
}

/// Copies the folder with everything that is on disk, drawings and references included; the copy's
/// shortcuts still name the original's drawings.
void World::copyProject(int project) {
    const bool allOnline = std::ranges::all_of(m_model.drawings(), [&](const ModelDrawing& drawing) {
        return drawing.project != project || drawing.reach == Reachability::Online;
    });
    const bool noTwins = std::ranges::none_of(m_model.drawings(), [&](const ModelDrawing& drawing) {
        return drawing.project == project &&
               m_model.hasTwin(static_cast<int>(&drawing - m_model.drawings().data()));
    });
    if (!noTwins)
        return;
    if (!allOnline)
        return;
    m_copied.insert(project);
    m_tree.save();
    const VrelFilename copy = m_work + (m_projects[project].leafName() + L" copy");
    const int copyIndex = static_cast<int>(m_projects.size());
    const std::wstring from = m_projects[project].text();
    std::map<int, int> objects;
    const int drawingCount = static_cast<int>(m_model.drawings().size());
    for (int i = 0; i < drawingCount; ++i) {
        if (m_model.drawing(i).project == project)
            inMemory(i).save();
    }
    fs::copy(native(m_projects[project]), native(copy), fs::copy_options::recursive);
    for (int i = 0; i < drawingCount; ++i) {
        const ModelDrawing original = m_model.drawing(i);
        if (original.project != project)
            continue;
        const std::wstring path = copy.text() + original.path.substr(from.size());
        m_drawings.push_back(std::make_unique<Drawing>(VrelFilename(path), Drawing::OnDisk{}));
        if (!m_drawings.back()->wasRead())
            diverge("copied drawing does not open", text(path));
        const int copied =
            m_model.addDrawing({.path = path, .project = copyIndex, .consumer = original.consumer});
        m_pathsUsed.insert(path);
        if (m_associated.contains(i))
            m_associated.insert(copied);
        for (const auto& [drawing, handle] : std::set(m_apart)) {
            if (drawing == i)
                m_apart.insert({copied, handle});
        }
        const int objectCount = static_cast<int>(m_model.objects().size());
        for (int object = 0; object < objectCount; ++object) {
            if (m_model.object(object).drawing != i)
                continue;
            ModelObject twin = m_model.object(object);
            twin.drawing = copied;
            objects[object] = m_model.addObject(std::move(twin));
        }
    }
    for (const auto& [object, twin] : objects) {
        for (int& parent : m_model.object(twin).parents)
            parent = objects.at(parent);
    }
    m_projects.push_back(copy);
    m_originalOf[copyIndex] = project;
    m_model.shortcuts(copyIndex) = m_model.shortcuts(project);
    m_model.forgetVerdicts(copyIndex);
    m_descriptions.push_back(L"History of " + m_projects[project].leafName());  // The copy's history says so.
    m_manager.setWorkingFolder(m_work, /*rescan=*/true);
    activate(m_active, /*spelling=*/0);
    working().makeWorking();
}

void World::newProcess() {
    m_tree.save();
    m_tree.clear();
    for (int i = 0; i < static_cast<int>(m_drawings.size()); ++i) {
        if (m_model.isReadable(i) && !m_stale.contains(i))
            m_drawings[i]->reopen();
    }
    working().makeWorking();
    activate(m_active, /*spelling=*/0);
}

void World::saveState(const fs::path& folder, const std::vector<Step>& steps, int resumeAt) {
    m_tree.save();
    for (int i = 0; i < static_cast<int>(m_drawings.size()); ++i) {
        if (m_model.isReadable(i) && !m_stale.contains(i))
            m_drawings[i]->save();
    }
    fs::create_directories(folder);
    std::wofstream out(folder / "state");
    out << L"features\t" << m_features.bits() << L"\nwork\t" << m_work.text() << L"\nhome\t"
        << VrelOs::fromUtf8(std::getenv("HOME")) << L'\n';
    for (std::size_t i = 0; i < m_projects.size(); ++i)
        out << L"project\t" << m_projects[i].text() << L'\t' << m_descriptions[i] << L'\n';
    out << L"active\t" << m_active << L"\nworking\t" << m_working << L"\nnames\t" << m_names
        << L"\nspellings\t" << m_spellings << L"\nassociating\t" << m_associating << L"\ndescriptions\t"
        << m_descriptionsHold << L"\nresume\t" << resumeAt << L'\n';
    for (const int copied : m_copied)
        out << L"copied\t" << copied << L'\n';
    for (const int associated : m_associated)
        out << L"associated\t" << associated << L'\n';
    for (const std::wstring& path : m_pathsUsed)
        out << L"used\t" << path << L'\n';
    for (const auto& [copy, original] : m_originalOf)
        out << L"original\t" << copy << L'\t' << original << L'\n';
    for (const auto& [drawing, handle] : m_apart)
        out << L"apart\t" << drawing << L'\t' << handle << L'\n';
    for (const auto& [drawing, bytes] : m_damagedBytes) {
        out << L"damaged\t" << drawing << L'\n';
        std::ofstream(folder / ("damaged" + std::to_string(drawing)), std::ios::binary) << bytes;
    }
    for (const Step& step : steps)
        out << L"step\t" << static_cast<int>(step.action) << L'\t' << step.a << L'\t' << step.b << L'\t'
            << step.c << L'\n';
    m_model.write(out);
}

/// The records of a saved state, each split at its tabs.
std::vector<std::vector<std::wstring>> recordsIn(const fs::path& file) {
    std::vector<std::vector<std::wstring>> records;
    std::wifstream in(file);
    for (std::wstring line; std::getline(in, line);) {
        std::vector<std::wstring>& fields = records.emplace_back();
        std::wistringstream split(line);
        for (std::wstring field; std::getline(split, field, L'\t');)
            fields.push_back(field);
        if (line.ends_with(L'\t'))
            fields.emplace_back();
    }
    return records;
}

std::wstring fieldOf(const std::vector<std::vector<std::wstring>>& records, std::wstring_view name) {
    const auto found = std::ranges::find_if(records, [&](const auto& fields) { return fields[0] == name; });
    return found == records.end() ? L"" : found->at(1);
}

World::World(const std::vector<std::vector<std::wstring>>& state, User& user)
    : m_manager(*VrelDataSharingManager::getInstance()),
      m_tree(m_manager.getShortcutFolderManager()),
      m_user(user),
      m_work(fieldOf(state, L"work")) {
    m_features = Features::of(static_cast<std::uint32_t>(std::stoul(fieldOf(state, L"features"))));
    setenv("HOME", VrelOs::toUtf8(fieldOf(state, L"home")).c_str(), /*overwrite=*/1);
    for (const std::vector<std::wstring>& fields : state) {
        const auto number = [&](std::size_t at) { return static_cast<int>(std::stoll(fields.at(at))); };
        const std::wstring& name = fields[0];
        if (name == L"project") {
            m_projects.emplace_back(fields.at(1));
            m_descriptions.push_back(fields.at(2));
        } else if (name == L"active") {
            m_active = number(1);
        } else if (name == L"working") {
            m_working = number(1);
        } else if (name == L"descriptions") {
            m_descriptionsHold = number(1) != 0;
        } else if (name == L"associating") {
            m_associating = number(1) != 0;
        } else if (name == L"names") {
            m_names = number(1);
        } else if (name == L"spellings") {
            m_spellings = static_cast<std::uint32_t>(std::stoull(fields.at(1)));
        } else if (name == L"used") {
            m_pathsUsed.insert(fields.at(1));
        } else if (name == L"associated") {
            m_associated.insert(number(1));
        } else if (name == L"copied") {
            m_copied.insert(number(1));
        } else if (name == L"original") {
            m_originalOf[number(1)] = number(2);
        } else if (name == L"apart") {
            m_apart.insert({number(1), std::stoull(fields.at(2))});
        } else if (name == L"damaged") {
            m_damagedBytes[number(1)] =
                contentOf(root() + (L"process" + fieldOf(state, L"resume")) + (L"damaged" + fields.at(1)));
        } else {
            m_model.read(fields);
        }
    }
    for (int i = 0; i < static_cast<int>(m_model.drawings().size()); ++i) {
        const ModelDrawing& drawing = m_model.drawing(i);
        if (drawing.reach == Reachability::Unreadable)
            m_fault = std::make_unique<VrelOs::ScopedFault>(VrelOs::InjectedFault{
                .call = VrelOs::FileCall::OpenForRead, .times = -1, .pathContains = drawing.path});
        m_drawings.push_back(std::make_unique<Drawing>(VrelFilename(drawing.path), Drawing::OnDisk{}));
        if (!m_drawings.back()->wasRead())
            m_stale.insert(i);
        if (!m_drawings.back()->wasRead() && m_model.isReadable(i))
            diverge("drawing does not open in a new process", text(drawing.path));
    }
    // As the product starts: the user's settings and list give the working folder and the project, read
    // from the disk.
    m_manager.setShortcutAssociateEnable(m_manager.getShortcutAssociateEnable());
    m_manager.setWorkingFolderConfig();
    m_manager.reloadWorkingFolder();
    working().makeWorking();
}

bool World::isReachable(const std::wstring& path, ZkDbHandle handle) const {
    return std::ranges::any_of(m_model.objects(), [&](const ModelObject& object) {
        return !object.erased && object.handle == handle && m_model.drawings()[object.drawing].path == path &&
               m_model.isReadable(object.drawing);
    });
}

std::vector<Divergence> World::check() {
    checkProjects();
    checkStore();
    checkQueries();
    checkReferences();
    learnFollowed();
    return std::exchange(m_found, {});
}

std::wstring World::folderOf(const VrelShortcutPair& pair) const {
    const Folder* folder =
        m_tree.findFolderOfShortcut(pair.getKey(), VrelFolderLinker().getShortcutRootFolder(pair));
    return folder && folder->m_parent ? folder->m_name : L"";
}

/// The store against the model, and each shortcut's file against the store.
void World::checkStore() {
    const auto& known = m_model.shortcuts(m_active);
    const VrelShortcutList all = stored();
    if (all.size() != known.size())
        diverge("shortcut count",
                std::to_string(all.size()) + " stored, " + std::to_string(known.size()) + " known");
    for (const VrelShortcutPair& pair : all) {
        const auto model = known.find(pair.getKey()->getRecordedPath());
        if (model == known.end()) {
            diverge("unknown shortcut", text(pair.getName()));
            continue;
        }
        const ModelShortcut& shortcut = model->second;
        if (pair.getSourceDrawingPath() != shortcut.sourcePath ||
            pair.getValue()->getHandle() != m_model.object(shortcut.object).handle)
            diverge("shortcut names another object", text(pair.getName()));
        if (pair.getName() != shortcut.name)
            diverge("shortcut name", text(pair.getName()) + " for " + text(shortcut.name));
        if (shortcut.current && *shortcut.current != pair.isValueCurrent())
            diverge("validation verdict not in the store", text(pair.getName()));
        if (folderOf(pair) != shortcut.folder)
            diverge("shortcut in another folder", text(pair.getName()) + " in " + text(folderOf(pair)));

        const std::optional<bool> inFile = currentInFile(pair);
        if (!inFile)
            diverge("shortcut file missing", text(pair.getName()));
        else if (*inFile ? shortcut.current == false
                         : shortcut.current.value_or(false) || pair.isValueCurrent())
            diverge("stale current flag in a shortcut file",
                    text(pair.getName()) + " " + text(pair.getValue()->getShortcutFilePath()) + " memory " +
                        std::to_string(pair.isValueCurrent()) + " file " + std::to_string(*inFile));
    }
}

/// The user's list and the manager's lookups by folder, each folder spelled otherwise at every check: one
/// project, one entry, one id, whatever the spelling it was given under.
void World::checkProjects() {
    if (m_manager.getActiveProjectFolder().text() != m_projects[m_active].text())
        diverge("active project", text(m_manager.getActiveProjectFolder().text()));
    if (m_manager.getNumberOfProjects() != m_projects.size())
        diverge("project count", std::to_string(m_manager.getNumberOfProjects()));
    std::vector<VrelFilename> folders;
    std::vector<std::wstring> descriptions, uuids;
    m_manager.getProjectsOfWorkingFolder(folders, descriptions, uuids);
    for (std::size_t i = 0; i < folders.size(); ++i) {
        const auto project = std::ranges::find(m_projects, folders[i]);
        if (project == m_projects.end())
            diverge("listed under another spelling", text(folders[i].text()));
        else if (m_descriptionsHold && descriptions[i] != m_descriptions[project - m_projects.begin()])
            diverge("project description", text(folders[i].text()) + ": " + text(descriptions[i]));
    }
    for (int project = 0; m_associating && project < static_cast<int>(m_projects.size()); ++project) {
        const auto original = m_originalOf.find(project);
        const VrelFilename& named = m_projects[original == m_originalOf.end() ? project : original->second];
        const std::wstring folder = spell(m_projects[project].text(), ++m_spellings, /*folder=*/true);
        if (m_manager.getShortcutProjectUuidByFolder(folder) != L"id-" + named.leafName())
            diverge("project id by folder", text(folder));
    }
}

/// The store's own queries against a search through all its shortcuts.
void World::checkQueries() {
    const VrelShortcutList all = stored();
    std::set<std::wstring> paths;
    for (const VrelShortcutPair& pair : all)
        paths.insert(pair.getSourceDrawingPath());
    const auto recordedPaths = [](const VrelShortcutList& pairs) {
        std::multiset<std::wstring> recorded;
        for (const VrelShortcutPair& pair : pairs)
            recorded.insert(pair.getKey()->getRecordedPath());
        return recorded;
    };
    for (const std::wstring& path : paths) {
        VrelShortcutList found;
        m_manager.getDataShortcuts(found, spell(path, ++m_spellings, /*folder=*/false), 0);
        VrelShortcutList expected = all;
        std::erase_if(expected, [&](const VrelShortcutPair& pair) {
            return !equalsWithoutCase(pair.getSourceDrawingPath(), path);
        });
        if (recordedPaths(found) != recordedPaths(expected))
            diverge("query by drawing", text(path));
    }
    for (const VrelShortcutPair& pair : all) {
        if (!m_manager.hasShortcut(pair, /*reconcile=*/false))
            diverge("stored shortcut not found", text(pair.getName()));
    }
}

/// Each reference of the working drawing carries its shortcut's key and verdict.
void World::checkReferences() {
    for (const ZkDbObjectId id : working().references()) {
        const Entity reference(id);
        const VrelDataShortcutKey& key = *reference->getReferenceKey();
        const auto pair = storedByRecordedPath(key.getRecordedPath());
        if (!pair)
            continue;
        if (const auto apart = m_apart.find({m_working, id.handle()}); apart != m_apart.end()) {
            if (!sameSource(key, *pair->getKey()))
                continue;
            m_apart.erase(apart);
        }
        // A verdict reaches the references that name the shortcut's drawing under its handle. One under an
        // old handle it reaches only where the validation handed the shortcut on to the relink and the
        // reference's name leads there: by the shortcut's match by name, or by the user's consent to the
        // object found by its name alone. Another changed shortcut that the relink asks about first either
        // takes the reference, whose key then carries that one's handle, or leads nowhere and the relink goes
        // on; so, with one answer to every question of a run, the order of asking changes nothing.
        const ModelShortcut& shortcut = m_model.shortcuts(m_active).at(key.getRecordedPath());
        const bool namedAlike =
            reference->name() == pair->getName() && key.getClassName() == pair->getValue()->getClassName();
        const bool reached =
            key.getHandle() == pair->getKey()->getHandle() ||
            (shortcut.handedOn && namedAlike && (pair->getValue()->matchesByName() || m_user.confirms));
        const std::optional<bool>& verdict = shortcut.current;
        if (verdict && key.isCurrent() != *verdict && reached &&
            key.getSourceDrawingPath() == pair->getSourceDrawingPath())
            diverge("stale current flag in a reference key",
                    text(reference->name()) + " current " + std::to_string(key.isCurrent()) + ", handle " +
                        std::to_string(key.getHandle()) + ", its shortcut's " +
                        std::to_string(pair->getKey()->getHandle()));
        if (sameSource(key, *pair->getKey()))
            m_inStep.insert(id.handle());
        else if (m_inStep.contains(id.handle()))
            diverge("stale reference key", text(reference->name()) + " names " +
                                               text(key.getSourceDrawingPath()) + " " +
                                               std::to_string(key.getHandle()) + ", its shortcut " +
                                               text(pair->getSourceDrawingPath()) + " " +
                                               std::to_string(pair->getKey()->getHandle()));
    }
}

/// Each reference of the working drawing follows the object that its key leads to, as long as there is one.
void World::learnFollowed() {
    for (const ZkDbObjectId id : working().references()) {
        const VrelDataShortcutKey& key = *Entity(id)->getReferenceKey();
        const auto& objects = m_model.objects();
        const auto object = std::ranges::find_if(objects, [&](const ModelObject& candidate) {
            return !candidate.erased && candidate.handle == key.getHandle() &&
                   m_model.drawings()[candidate.drawing].path == key.getSourceDrawingPath();
        });
        if (object != objects.end())
            m_followed[{m_working, id.handle()}] = {.recorded = key.getRecordedPath(),
                                                    .object = static_cast<int>(object - objects.begin()),
                                                    .sourcePath = key.getSourceDrawingPath(),
                                                    .handle = key.getHandle()};
    }
}

/// The steps up to the first divergence, run in a fresh world; empty when there is none.
struct Outcome {
    int failedAt = -1;
    std::vector<Divergence> found;
};

/// Runs this test program again to go on with the walk that `folder` holds, and answers what it found.
Outcome inNewProcess(const fs::path& folder, int at) {
    std::vector<std::string> environment;
    for (char** variable = environ; *variable; ++variable) {
        if (!std::string_view(*variable).starts_with("WALK_RESUME="))
            environment.emplace_back(*variable);
    }
    environment.push_back("WALK_RESUME=" + folder.string());
    std::vector<char*> variables;
    for (std::string& variable : environment)
        variables.push_back(variable.data());
    variables.push_back(nullptr);
    std::string program = fs::read_symlink("/proc/self/exe");
    std::string filter = "--gtest_filter=WalkResume.*";
    char* const arguments[] = {program.data(), filter.data(), nullptr};
    posix_spawn_file_actions_t output;
    posix_spawn_file_actions_init(&output);
    const std::string log = folder / "log";
    posix_spawn_file_actions_addopen(&output, STDOUT_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&output, STDOUT_FILENO, STDERR_FILENO);
    pid_t child = 0;
    int status = -1;
    if (posix_spawn(&child, program.c_str(), &output, nullptr, arguments, variables.data()) == 0)
        waitpid(child, &status, 0);
    posix_spawn_file_actions_destroy(&output);

    std::ifstream in(folder / "outcome");
    Outcome outcome;
    if (!(in >> outcome.failedAt)) {
        // Its last words, on one line: they may go up through the outcome of another process.
        std::string said = contentOf(VrelFilename(VrelOs::fromUtf8(log)));
        constexpr std::size_t kLastWords = 1000;
        said.erase(0, said.size() - std::min(said.size(), kLastWords));
        std::ranges::replace(said, '\n', ' ');
        return {at, {{"new process failed", "status " + std::to_string(status) + ": " + said}}};
    }
    in.ignore();
    for (std::string kind, detail; std::getline(in, kind, '\t') && std::getline(in, detail);)
        outcome.found.push_back({kind, detail});
    return outcome;
}

/// Goes on from the step `from` until the first divergence. A new process, where the walk starts them,
/// takes over the rest of the walk.
Outcome walkOn(World& world, const std::vector<Step>& steps, int from, bool newProcesses) {
    for (int i = from; i < static_cast<int>(steps.size()); ++i) {
        if (newProcesses && steps[i].action == Action::NewProcess) {
            const fs::path folder = native(world.root() + (L"process" + std::to_wstring(i)));
            world.saveState(folder, steps, i);
            return inNewProcess(folder, i);
        }
        world.run(steps[i]);
        if (std::vector<Divergence> found = world.check(); !found.empty())
            return {i, std::move(found)};
    }
    return {};
}

class WalkFixture : public ManagerFixture {
protected:
    WalkFixture() { installCallbacks(); }
};

/// A seed and how many of its steps to walk.
struct SeedWalk {
    std::uint32_t seed = 0;
    int steps = 0;
};

void PrintTo(const SeedWalk& walk, std::ostream* out) {
    *out << walk.seed << " for " << walk.steps << " steps";
}

class WalkTest : public WalkFixture, public WithParamInterface<SeedWalk> {
protected:
    Outcome walk(const std::vector<Step>& steps) {
        World world(at(L"run" + std::to_wstring(++m_runs)), m_features, user);
        return walkOn(world, steps, 0, m_features.newProcesses);
    }

    /// Leaves out one step after another, as long as the walk still goes wrong in the same way.
    std::vector<Step> shrink(std::vector<Step> steps, const std::string& kind) {
        constexpr int kMaximumRuns = 120;
        int runs = 0;
        for (int i = static_cast<int>(steps.size()) - 2; i >= 0 && runs < kMaximumRuns; --i, ++runs) {
            std::vector<Step> shorter = steps;
            shorter.erase(shorter.begin() + i);
            const Outcome outcome = walk(shorter);
            if (outcome.failedAt >= 0 && outcome.found.front().kind == kind)
                steps.assign(shorter.begin(), shorter.begin() + outcome.failedAt + 1);
        }
        return steps;
    }

    int m_runs = 0;
    Features m_features;
};

/// The part of a walk that a new process takes over: it finds what the earlier one left on disk, compares it
/// with the model, goes on, and leaves its outcome beside the state.
class WalkResume : public WalkFixture {
public:
    void TestBody() override {
        const fs::path folder = std::getenv("WALK_RESUME");
        const std::vector<std::vector<std::wstring>> state = recordsIn(folder / "state");
        std::vector<Step> steps;
        for (const std::vector<std::wstring>& fields : state) {
            if (fields[0] == L"step")
                steps.push_back({static_cast<Action>(std::stoi(fields.at(1))),
                                 static_cast<std::uint32_t>(std::stoul(fields.at(2))),
                                 static_cast<std::uint32_t>(std::stoul(fields.at(3))),
                                 static_cast<std::uint32_t>(std::stoul(fields.at(4)))});
        }
        const int at = std::stoi(fieldOf(state, L"resume"));
        World world(state, user);
        std::vector<Divergence> found = world.check();
        const Outcome outcome = found.empty() ? walkOn(world, steps, at + 1, /*newProcesses=*/true)
                                              : Outcome{at, std::move(found)};
        std::ofstream out(folder / "outcome");
        out << outcome.failedAt << '\n';
        for (const Divergence& divergence : outcome.found)
            out << divergence.kind << '\t' << divergence.detail << '\n';
    }
};

[[maybe_unused]] const bool kResumes =
    std::getenv("WALK_RESUME") &&
    RegisterTest("WalkResume", "GoesOnInANewProcess", nullptr, nullptr, __FILE__, __LINE__,
                 []() -> WalkFixture* { return new WalkResume; });

int fromEnvironment(const char* name, int otherwise) {
    const char* value = std::getenv(name);
    return value ? std::atoi(value) : otherwise;
}

TEST_P(WalkTest, KeepsToTheModel) {
    const std::uint32_t seed = GetParam().seed;
    const std::vector<Step> steps = stepsOf(seed, fromEnvironment("WALK_STEPS", GetParam().steps));
    m_features = featuresOf(seed);
    const Outcome outcome = walk(steps);
    if (outcome.failedAt < 0)
        return;
    std::ostringstream report;
    report << "seed " << seed << " (features " << m_features.bits() << "), step " << outcome.failedAt << " ("
           << describe(steps[outcome.failedAt]) << "):";
    for (const Divergence& divergence : outcome.found)
        report << "\n  " << divergence.kind << ": " << divergence.detail;
    const std::vector<Step> prefix(steps.begin(), steps.begin() + outcome.failedAt + 1);
    const std::vector<Step> shortest =
        fromEnvironment("WALK_SHRINK", 1) ? shrink(prefix, outcome.found.front().kind) : prefix;
    report << "\nshortest failing prefix, " << shortest.size() << " steps:";
    for (const Step& step : shortest)
        report << "\n  " << describe(step);
    ADD_FAILURE() << report.str();
}

std::vector<SeedWalk> seeds() {
    constexpr int kSteps = 200;
    const int count = fromEnvironment("WALK_SEEDS", 0);
    if (count == 0) {
        // Whole walks, among them folder twins (1, 3, 43, 51), objects drawn again (1, 3, 33, 51, 117), type
        // changes refused (51, 117) and new processes of this program (3, 33, 51, 54, 117). Then the
        // shortest walks that went wrong before the module was mended, each as far as it went wrong: a
        // project first activated under an odd spelling (229), a project's id looked up under other
        // spellings (10), a drawing's shortcuts found under other spellings (89), a drawing beside a twin
        // among its folders (84) and an update that would change a shortcut's type (126). Then a reference
        // key under an old handle after a validation that does not hand its shortcut on, as the user declined
        // the object found by its name before (1170), and one that the relink takes to its shortcut with the
        // user's consent (2910). Then a repair without an id that took a drawing of another project for the
        // one at its place in the active project, and so handed a reference to another object (18504), and
        // the repair of a reference that answered true while the reference still named a drawing that was
        // gone (12676).
        return {{1, kSteps},  {3, kSteps},   {5, kSteps}, {33, kSteps}, {43, kSteps}, {51, kSteps},
                {54, kSteps}, {117, kSteps}, {229, 27},   {10, 1},      {89, 4},      {84, 113},
                {126, 28},    {1170, 144},   {2910, 83},  {18504, 50},  {12676, 48}};
    }
    std::vector<SeedWalk> all;
    for (int i = 0; i < count; ++i)
        all.push_back({static_cast<std::uint32_t>(fromEnvironment("WALK_FIRST_SEED", 1) + i), kSteps});
    return all;
}

INSTANTIATE_TEST_SUITE_P(Seeds, WalkTest, ValuesIn(seeds()));

}  // namespace
