// A seeded random walk of user actions over two projects, checked after every step against a model of what
// must be true. `WALK_SEEDS` and `WALK_STEPS` widen it beyond the fixed seeds; `WALK_FIRST_SEED` moves it.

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
};
constexpr int kWeights[] = {14, 6, 4, 3, 5, 4, 7, 5, 7, 3, 3, 1, 2, 3, 3, 2, 2, 2, 2};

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

std::string describe(const Step& step) {
    std::ostringstream out;
    out << kActionNames[static_cast<int>(step.action)] << ' ' << step.a % 100 << ' ' << step.b % 100 << ' '
        << step.c % 100;
    return out.str();
}

std::string text(const std::wstring& wide) { return VrelOs::toUtf8(wide); }

constexpr int kProjects = 2;
constexpr int kSourcesPerProject = 2;
const wchar_t* const kFolders[] = {L"F0", L"F1", L"F2"};

/// A difference between what the module shows and what the model says it must.
struct Divergence {
    std::string kind;
    std::string detail;
};

/// One walk: its folders, drawings and model, built afresh under a folder of its own.
class World {
public:
    World(VrelFilename root, User& user)
        : m_manager(*VrelDataSharingManager::getInstance()),
          m_tree(m_manager.getShortcutFolderManager()),
          m_user(user),
          m_work(root + L"work") {
        fs::create_directories(native(m_work));
        for (int project = 0; project < kProjects; ++project)
            m_projects.push_back(makeProject(m_work + (L"P" + std::to_wstring(project + 1))));
        for (int project = 0; project < kProjects; ++project) {
            for (int i = 0; i < kSourcesPerProject; ++i)
                addDrawing(project, L"source" + std::to_wstring(i), /*consumer=*/false);
            addDrawing(project, L"consumer", /*consumer=*/true);
        }
        m_manager.setWorkingFolder(m_work, /*rescan=*/true);
        for (int project = kProjects - 1; project >= 0; --project) {
            activate(project);
            m_manager.associateDrawing(working().get(), /*onlyIfUnassociated=*/false, /*silent=*/true);
            working().save();
        }
    }

    ~World() {
        m_fault.reset();
        m_tree.clear();
    }

    void run(const Step& step);
    std::vector<Divergence> check();

private:
    static VrelFilename makeProject(const VrelFilename& folder) {
        Utils::createProjectHistory(folder.text(), L"id-" + folder.leafName(), L"");
        return folder;
    }

    void addDrawing(int project, const std::wstring& leaf, bool consumer) {
        // Leaves of their own, so that a fault armed for one drawing leaves the others alone.
        const std::wstring unique = L"p" + std::to_wstring(project + 1) + L"-" + leaf + L".drawing";
        m_drawings.push_back(std::make_unique<Drawing>(m_projects[project] + unique));
        m_model.addDrawing(
            {.path = m_drawings.back()->file.text(), .project = project, .consumer = consumer});
    }

    void activate(int project) {
        m_active = project;
        m_manager.setActiveProject(m_projects[project], L"", L"");
        working().makeWorking();
    }

    Drawing& working() { return *m_drawings[consumerOf(m_active)]; }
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
            const ModelDrawing& drawing = m_model.drawings()[i];
            if (!drawing.consumer && (!onlineOnly || drawing.reach == Reachability::Online))
                found.push_back(i);
        }
        return found;
    }
    std::vector<int> liveObjects(std::optional<int> drawing, std::optional<ObjectKind> kind = {}) const {
        std::vector<int> found;
        for (int i = 0; i < static_cast<int>(m_model.objects().size()); ++i) {
            const ModelObject& object = m_model.objects()[i];
            if (!object.erased && (!drawing || object.drawing == *drawing) &&
                (!kind || object.kind == *kind) &&
                m_model.drawings()[object.drawing].reach == Reachability::Online)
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
    std::optional<VrelShortcutPair> storedByRecordedPath(const std::wstring& recorded) const {
        for (const VrelShortcutPair& pair : stored()) {
            if (pair.getKey()->getRecordedPath() == recorded)
                return pair;
        }
        return std::nullopt;
    }

    void make(const Step& step);
    int makeObject(int drawing, ObjectKind kind, std::uint32_t choice);
    void publish(const Step& step, bool byMask);
    void learnPublished(int drawing, const std::vector<ZkDbHandle>& chosen, bool answered);
    void reference(const Step& step);
    void synchronize();
    void validate(const Step& step);
    void repairReference(const Step& step);
    void repairShortcut(const Step& step);
    void learnRepairs(const std::string& what);
    void learnTakenAlong(const std::map<ZkDbHandle, VrelDataShortcutKey>& before);
    void learnBaselinesMade(const std::set<ZkDbHandle>& before);
    std::set<int> corridorsWithProfilesHungElsewhere();
    static bool sameSource(const VrelDataShortcutKey& a, const VrelDataShortcutKey& b) {
        return a.getSourceDrawingPath() == b.getSourceDrawingPath() && a.getHandle() == b.getHandle();
    }
    void promote(const Step& step);
    void move(const Step& step);
    void takeOffline(const Step& step);
    void bringBack(const Step& step);
    void fileInFolder(const Step& step);
    void remove(const Step& step);
    void switchProject(const Step& step);
    void copyProject(int project);
    void newProcess();

    bool isReachable(const std::wstring& path, ZkDbHandle handle) const;
    void diverge(std::string kind, std::string detail) {
        m_found.push_back({std::move(kind), std::move(detail)});
    }
    void checkStore();
    void checkQueries();
    void checkReferences();
    std::wstring folderOf(const VrelShortcutPair& pair) const;

    VrelDataSharingManager& m_manager;
    VrelDataShortcutFolderManager& m_tree;
    User& m_user;
    VrelFilename m_work;
    std::vector<VrelFilename> m_projects;
    std::vector<std::unique_ptr<Drawing>> m_drawings;
    Model m_model;
    int m_active = 0;
    std::set<int> m_copied;           ///< The projects whose folder was copied.
    std::map<int, int> m_originalOf;  ///< Of each copy, the project it was copied from.
    /// References, by drawing and handle, that follow another source than their shortcut's: taken along by a
    /// repair through the drawing's memory, or made by a synchronisation for a corridor.
    std::set<std::pair<int, ZkDbHandle>> m_apart;
    int m_names = 0;
    std::map<int, std::string> m_damagedBytes;
    std::unique_ptr<VrelOs::ScopedFault> m_fault;
    std::vector<Divergence> m_found;
};

void World::run(const Step& step) {
    m_model.forgetVerdicts(m_active);  // A verdict holds only until the next step.
    switch (step.action) {
        case Action::Make: return make(step);
        case Action::Edit:
            if (const auto object = pick(liveObjects({}), step.a)) {
                const ModelObject& model = m_model.object(*object);
                const double x = step.b % 1000;
                m_drawings[model.drawing]->edit(model.name, {{x, x, x}});
            }
            return;
        case Action::Rename:
            if (const auto object = pick(liveObjects({}), step.a)) {
                ModelObject& model = m_model.object(*object);
                const std::wstring name = L"N" + std::to_wstring(++m_names);
                m_drawings[model.drawing]->rename(model.name, name);
                model.name = name;
            }
            return;
        case Action::Erase: {
            std::vector<int> leaves = liveObjects({});
            std::erase_if(leaves, [&](int object) { return m_model.isParent(object); });
            if (const auto object = pick(leaves, step.a)) {
                m_drawings[m_model.object(*object).drawing]->erase(m_model.object(*object).name);
                m_model.object(*object).erased = true;
            }
            return;
        }
        case Action::PublishByMask: return publish(step, /*byMask=*/true);
        case Action::PublishByList: return publish(step, /*byMask=*/false);
        case Action::Reference: return reference(step);
        case Action::Synchronize: return synchronize();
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
    }
}

void World::make(const Step& step) {
    if (const auto drawing = pick(sources(/*onlineOnly=*/true), step.a))
        makeObject(*drawing, static_cast<ObjectKind>(step.b % kObjectKinds), step.c);
}

int World::makeObject(int drawingIndex, ObjectKind kind, std::uint32_t choice) {
    Drawing& drawing = *m_drawings[drawingIndex];
    const std::wstring name = L"O" + std::to_wstring(++m_names);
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
                return makeObject(drawingIndex, ObjectKind::Alignment, choice);
            object.parents = {*alignment};
            id = kind == ObjectKind::Profile ? drawing.add<VrelDbVAlignment>(name, idOf(*alignment))
                                             : drawing.add<VrelDbSampleLineGroup>(name, idOf(*alignment));
            break;
        }
        case ObjectKind::Corridor: {
            const auto profile = pick(liveObjects(drawingIndex, ObjectKind::Profile), choice);
            if (!profile)
                return makeObject(drawingIndex, ObjectKind::Profile, choice);
            const int alignment = m_model.object(*profile).parents.front();
            object.parents = {alignment, *profile};
            id = drawing.addCorridor(name, {{idOf(alignment), idOf(*profile)}});
            break;
        }
    }
    object.handle = id.handle();
    return m_model.addObject(std::move(object));
}

void World::publish(const Step& step, bool byMask) {
    const auto drawingIndex = pick(sources(/*onlineOnly=*/true), step.a);
    if (!drawingIndex)
        return;
    Drawing& drawing = *m_drawings[*drawingIndex];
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
    if (!answered)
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

void World::synchronize() {
    std::set<ZkDbHandle> before;
    for (const ZkDbObjectId id : working().references())
        before.insert(id.handle());
    const std::set<int> unbuilt = corridorsWithProfilesHungElsewhere();
    m_manager.synchronizeReferences(working().get());
    learnBaselinesMade(before);
    auto& known = m_model.shortcuts(m_active);
    for (const ZkDbObjectId id : working().references()) {
        const Entity reference(id);
        const auto shortcut = known.find(reference->getReferenceKey()->getRecordedPath());
        // Nor can a corridor be synchronised whose alignment or profile has a shortcut of another drawing.
        if (shortcut == known.end() || !m_model.verdict(m_active, shortcut->second) ||
            m_apart.contains({consumerOf(m_active), id.handle()}) ||
            unbuilt.contains(shortcut->second.object))
            continue;
        const ModelObject& object = m_model.object(shortcut->second.object);
        if (reference->points() != m_drawings[object.drawing]->pointsOf(object.name))
            diverge("reference not synchronised", text(reference->name()));
    }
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
    m_manager.validateDataShortcuts();
    m_user.heard.clear();

    auto& known = m_model.shortcuts(m_active);
    const auto renamed = [&](const ModelShortcut& shortcut) {
        return m_model.reachableSource(shortcut) && m_model.object(shortcut.object).name != shortcut.name;
    };
    if (std::ranges::any_of(known, [&](const auto& entry) { return renamed(entry.second); })) {
        switch (m_user.renameAnswer) {
            case kRenameAbort: return m_model.forgetVerdicts(m_active);
            case kRenameRemoveShortcut:
                std::erase_if(known, [&](const auto& entry) { return renamed(entry.second); });
                break;
            case kRenameShortcut:
                for (auto& [recorded, shortcut] : known) {
                    if (renamed(shortcut))
                        shortcut.name = m_model.object(shortcut.object).name;
                }
                break;
            default: break;
        }
    }
    m_model.settleVerdicts(m_active);
}

void World::repairReference(const Step& step) {
    const auto reference = pick(working().references(), step.a);
    if (!reference)
        return;
    const auto source = pick(sources(/*onlineOnly=*/false), step.b);
    m_user.drawing = step.b % 2 ? VrelFilename(m_model.drawing(*source).path) : VrelFilename();
    m_user.repairsOthers = step.c % 2;
    std::map<ZkDbHandle, VrelDataShortcutKey> before;
    for (const ZkDbObjectId id : working().references())
        before[id.handle()] = *Entity(id)->getReferenceKey();
    const bool repaired = m_manager.repairReference(*reference);
    m_user.heard.clear();
    learnTakenAlong(before);
    if (repaired) {
        const Entity entity(*reference);
        const VrelDataShortcutKey* key = entity->isDataReference() ? entity->getReferenceKey() : nullptr;
        if (key && !isReachable(key->getSourceDrawingPath(), key->getHandle()))
            diverge("repair true without source",
                    text(entity->name()) + " from " + text(key->getSourceDrawingPath()));
    }
    learnRepairs("repaired reference");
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
    const bool repaired =
        m_manager.repairDataShortcut(*pair, step.b % 2 ? suggested.c_str() : nullptr, nullptr);
    m_user.heard.clear();
    if (const auto after = storedByRecordedPath(pair->getKey()->getRecordedPath());
        repaired && after && !isReachable(after->getSourceDrawingPath(), after->getValue()->getHandle()))
        diverge("repair true without source", text(pair->getName()));
    learnRepairs("repaired shortcut");
}

/// A reference without a shortcut is repaired through what its drawing remembers, and takes along the others
/// of the drawing that came from the same source drawing, whether they have a shortcut or not. Those the
/// user's drawing holds an object for under their handle then name that drawing, and no longer follow their
/// shortcut until a relink gives them its key again.
void World::learnTakenAlong(const std::map<ZkDbHandle, VrelDataShortcutKey>& before) {
    for (const ZkDbObjectId id : working().references()) {
        const VrelDataShortcutKey& key = *Entity(id)->getReferenceKey();
        const auto previous = before.find(id.handle());
        if (previous == before.end() || sameSource(previous->second, key))
            continue;
        const auto pair = storedByRecordedPath(key.getRecordedPath());
        if (!pair || sameSource(*pair->getKey(), key))
            continue;
        if (key.getSourceDrawingPath() == m_user.drawing.text() &&
            isReachable(key.getSourceDrawingPath(), key.getHandle()))
            m_apart.insert({consumerOf(m_active), id.handle()});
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
            m_apart.insert({consumerOf(m_active), id.handle()});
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
        if (pair->getSourceDrawingPath() != shortcut.sourcePath) {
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
    if (!pair || !m_manager.promoteReferences({*pair}))
        return;
    // Of several references made from one shortcut, only the one that the drawing finds first is promoted.
    if (referencesOfShortcut() >= before)
        diverge("promoted reference still a reference", text(pair->getName()));
}

void World::move(const Step& step) {
    const auto drawing = pick(sources(/*onlineOnly=*/true), step.a);
    if (!drawing)
        return;
    ModelDrawing& model = m_model.drawing(*drawing);
    const std::wstring leaf = L"drawing" + std::to_wstring(++m_names) + L".drawing";
    const VrelFilename to =
        step.b % 2 ? m_projects[model.project] + L"moved" + leaf : m_projects[model.project] + leaf;
    m_drawings[*drawing]->moveTo(to);
    model.path = to.text();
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
    m_manager.removeShortcuts({*pair});
    if (!storedByRecordedPath(pair->getKey()->getRecordedPath()))
        m_model.shortcuts(m_active).erase(pair->getKey()->getRecordedPath());
}

/// Now and then the user first copies the active project's folder, as in a file manager. Then opening the
/// consuming drawing of the next project, the copy among them, makes that project active.
void World::switchProject(const Step& step) {
    constexpr std::uint32_t kCopyOneIn = 4;
    if (step.b % kCopyOneIn == 0 && m_active < kProjects && !m_copied.contains(m_active))
        copyProject(m_active);
    const int next = (m_active + 1) % static_cast<int>(m_projects.size());
    Drawing& consumer = *m_drawings[consumerOf(next)];
    consumer.makeWorking();
    m_manager.reloadProjectOfDrawing(consumer.get());
    if (m_manager.getActiveProjectFolder() != m_projects[next]) {
        diverge("drawing activated another project", text(m_manager.getActiveProjectFolder().text()));
        m_manager.setActiveProject(m_projects[next], L"", L"");
    }
    m_active = next;
}

/// Copies the folder with everything that is on disk, drawings and references included; the copy's
/// shortcuts still name the original's drawings.
void World::copyProject(int project) {
    const bool allOnline = std::ranges::all_of(m_model.drawings(), [&](const ModelDrawing& drawing) {
        return drawing.project != project || drawing.reach == Reachability::Online;
    });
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
        const ModelDrawing original = m_model.drawing(i);
        if (original.project != project)
            continue;
        m_drawings[i]->save();
        const std::wstring path = copy.text() + original.path.substr(from.size());
        m_drawings.push_back(std::make_unique<Drawing>(VrelFilename(path)));
        m_drawings.back()->close();
        const int copied =
            m_model.addDrawing({.path = path, .project = copyIndex, .consumer = original.consumer});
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
    fs::copy(native(m_projects[project]), native(copy),
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    for (int i = drawingCount; i < static_cast<int>(m_drawings.size()); ++i)
        m_drawings[i]->reopen();
    m_projects.push_back(copy);
    m_originalOf[copyIndex] = project;
    m_model.shortcuts(copyIndex) = m_model.shortcuts(project);
    m_model.forgetVerdicts(copyIndex);
    m_manager.setWorkingFolder(m_work, /*rescan=*/true);
    m_manager.setActiveProject(m_projects[m_active], L"", L"");
    working().makeWorking();
}

void World::newProcess() {
    m_tree.save();
    m_tree.clear();
    for (std::size_t i = 0; i < m_drawings.size(); ++i) {
        if (m_model.drawing(static_cast<int>(i)).reach == Reachability::Online)
            m_drawings[i]->reopen();
    }
    working().makeWorking();
    m_manager.setActiveProject(m_projects[m_active], L"", L"");
}

bool World::isReachable(const std::wstring& path, ZkDbHandle handle) const {
    return std::ranges::any_of(m_model.objects(), [&](const ModelObject& object) {
        const ModelDrawing& drawing = m_model.drawings()[object.drawing];
        return !object.erased && object.handle == handle && drawing.path == path &&
               drawing.reach == Reachability::Online;
    });
}

std::vector<Divergence> World::check() {
    checkStore();
    checkQueries();
    checkReferences();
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
    static const std::regex currentAttribute(R"re(current="(true|false)")re");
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

        const VrelFilename file(pair.getValue()->getShortcutFilePath());
        std::smatch flag;
        const std::string content = file.exists() ? contentOf(file) : "";
        if (!std::regex_search(content, flag, currentAttribute))
            diverge("shortcut file missing", text(pair.getName()));
        else if (flag[1] == "true" ? shortcut.current == false
                                   : shortcut.current.value_or(false) || pair.isValueCurrent())
            diverge("stale current flag in a shortcut file",
                    text(pair.getName()) + " " + text(file.text()) + " memory " +
                        std::to_string(pair.isValueCurrent()) + " file " + std::string(flag[1]));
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
        m_manager.getDataShortcuts(found, path, 0);
        VrelShortcutList expected = all;
        std::erase_if(expected,
                      [&](const VrelShortcutPair& pair) { return pair.getSourceDrawingPath() != path; });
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
        if (const auto apart = m_apart.find({consumerOf(m_active), id.handle()}); apart != m_apart.end()) {
            if (!sameSource(key, *pair->getKey()))
                continue;
            m_apart.erase(apart);
        }
        const auto verdict = m_model.shortcuts(m_active).at(key.getRecordedPath()).current;
        if (verdict && key.isCurrent() != *verdict)
            diverge("stale current flag in a reference key", text(reference->name()));
        if (!sameSource(key, *pair->getKey()))
            diverge("stale reference key", text(reference->name()) + " names " +
                                               text(key.getSourceDrawingPath()) + " " +
                                               std::to_string(key.getHandle()) + ", its shortcut " +
                                               text(pair->getSourceDrawingPath()) + " " +
                                               std::to_string(pair->getKey()->getHandle()));
    }
}

/// The steps up to the first divergence, run in a fresh world; empty when there is none.
struct Outcome {
    int failedAt = -1;
    std::vector<Divergence> found;
};

class WalkTest : public ManagerFixture, public WithParamInterface<std::uint32_t> {
protected:
    WalkTest() { installCallbacks(); }

    Outcome walk(const std::vector<Step>& steps) {
        World world(at(L"run" + std::to_wstring(++m_runs)), user);
        for (int i = 0; i < static_cast<int>(steps.size()); ++i) {
            world.run(steps[i]);
            if (std::vector<Divergence> found = world.check(); !found.empty())
                return {i, std::move(found)};
        }
        return {};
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
};

int fromEnvironment(const char* name, int otherwise) {
    const char* value = std::getenv(name);
    return value ? std::atoi(value) : otherwise;
}

TEST_P(WalkTest, KeepsToTheModel) {
    const std::uint32_t seed = GetParam();
    const std::vector<Step> steps = stepsOf(seed, fromEnvironment("WALK_STEPS", 200));
    const Outcome outcome = walk(steps);
    if (outcome.failedAt < 0)
        return;
    std::ostringstream report;
    report << "seed " << seed << ", step " << outcome.failedAt << " (" << describe(steps[outcome.failedAt])
           << "):";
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

std::vector<std::uint32_t> seeds() {
    const int count = fromEnvironment("WALK_SEEDS", 0);
    // 2 and 3: a copied project; 43: a repair in a copy; 54: a removed shortcut's folder; 116: a repair into
    // a named drawing; 509: references taken along by a repair through their drawing's memory.
    if (count == 0)
        return {1, 2, 3, 43, 54, 116, 509};
    std::vector<std::uint32_t> all(count);
    std::iota(all.begin(), all.end(), fromEnvironment("WALK_FIRST_SEED", 1));
    return all;
}

INSTANTIATE_TEST_SUITE_P(Seeds, WalkTest, ValuesIn(seeds()));

}  // namespace
