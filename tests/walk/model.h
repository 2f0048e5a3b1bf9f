#pragma once

#include <cstdint>
#include <iosfwd>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

// What must be true of the projects, drawings and references of a walk, kept apart from the module: the walk
// tells it what the user did and what the module answered, and asks it what the module must show.
namespace Walk {

/// A path as it stands once its spelling is undone: single forward separators, none at the end, and no "."
/// or "x/..".
std::wstring plainPath(std::wstring_view path);
/// The store finds the shortcuts of a drawing by its path compared so, as the host's file system would.
bool equalsWithoutCase(std::wstring_view a, std::wstring_view b);

enum class ObjectKind {
    Alignment,
    Profile,
    Surface,
    Network,
    PressureNetwork,
    ViewFrameGroup,
    SampleLines,
    Corridor
};
inline constexpr int kObjectKinds = 8;

struct ModelObject {
    int drawing = 0;
    std::uint64_t handle = 0;
    ObjectKind kind = ObjectKind::Alignment;
    std::wstring name;
    std::vector<int> parents;  ///< Indices of the objects it is built on.
    bool erased = false;
};

enum class Reachability { Online, RenamedAway, Damaged, Unreadable };

struct ModelDrawing {
    std::wstring path;
    int project = 0;
    bool consumer = false;
    Reachability reach = Reachability::Online;
};

/// A shortcut as the model knows it: the object it names, and where its source is recorded to lie.
struct ModelShortcut {
    int object = 0;
    std::wstring name;
    std::wstring sourcePath;
    std::wstring folder;  ///< Of the project's tree, as "A"; empty for the root.
    /// The verdict that a validation of the step just taken must have reached, when there is one to hold it
    /// to.
    std::optional<bool> current;
    /// Whether that validation handed the shortcut on to the relink of the working drawing's references, as
    /// it does those whose verdict it changed and those whose file or a reference of their key records
    /// another. Not carried into a new process.
    bool handedOn = false;
};

class Model {
public:
    int addDrawing(ModelDrawing drawing);
    int addObject(ModelObject object);

    ModelDrawing& drawing(int index) { return m_drawings.at(index); }
    ModelObject& object(int index) { return m_objects.at(index); }
    const std::vector<ModelDrawing>& drawings() const { return m_drawings; }
    const std::vector<ModelObject>& objects() const { return m_objects; }

    /// The shortcuts of a project, by their recorded path: one per publication.
    std::map<std::wstring, ModelShortcut>& shortcuts(int project) { return m_shortcuts[project]; }

    /// Whether anything left in the project is built on the object.
    bool isParent(int object) const;
    /// Whether another drawing's file lies at a path that equals this one's but for letter case: the host
    /// cannot tell the two apart, so neither opens nor saves.
    bool hasTwin(int drawing) const;
    /// Online and without a twin: the module can read it.
    bool isReadable(int drawing) const;
    /// The object that a shortcut's source drawing, as recorded, and handle lead to; none when the drawing is
    /// not there to be read, or does not hold it.
    std::optional<int> reachableSource(const ModelShortcut& shortcut) const;
    /// After a drawing moved: a shortcut whose recorded source drawing is now another drawing's names what
    /// that one holds of its kind under its handle, as the module knows a source by the path of its drawing
    /// and its handle alone. One that leads to no object keeps the object it named.
    void followSourcePaths();
    /// The live object of the kind that the drawing at `path` holds under `handle`, when that drawing can be
    /// read. Handles repeat between drawings: a repair that searches a drawing the user names by handle takes
    /// this object as the shortcut's source, whichever object the shortcut named before.
    std::optional<int> objectUnder(const std::wstring& path, std::uint64_t handle, ObjectKind kind) const;
    /// The verdict of a validation that checks every shortcut of the project.
    bool verdict(int project, const ModelShortcut& shortcut) const;
    /// After a run that did not end early: every shortcut of the project holds its verdict.
    void settleVerdicts(int project);
    void forgetVerdicts(int project);

    /// One record a line, for a walk that goes on in a new process; `read` takes the lines of `write` that
    /// begin with the model's record names and answers false for a line it cannot take.
    void write(std::wostream& out) const;
    bool read(const std::vector<std::wstring>& fields);

private:
    std::vector<ModelDrawing> m_drawings;
    std::vector<ModelObject> m_objects;
    std::map<int, std::map<std::wstring, ModelShortcut>> m_shortcuts;
};

}  // namespace Walk
