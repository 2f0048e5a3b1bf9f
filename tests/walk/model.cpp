/*
 * Keeps a plain in-memory picture of drawings, their objects and the shortcuts to them, and works
 * out from it which shortcuts should be found current. Objects refer to their drawing, and
 * shortcuts to their object, by position in the lists. A verdict builds on whether the source is
 * reachable, which in turn depends on the drawing being online, unambiguous by case and still at
 * the recorded path. The state can be written as lines of tab-separated fields and rebuilt from
 * such fields.
 */
#include "tests/walk/model.h"

#include <algorithm>
#include <cwctype>
#include <ostream>
#include <string>

namespace Walk {

// Resolves a path by its text alone, without asking the file system. Both slashes separate names,
// empty names and "." are dropped, and ".." removes the name before it, or nothing at the top. So
// "a/./b\..\c" collects a, then b, drops b, adds c and gives "/a/c". A path without names gives an
// empty string.
std::wstring plainPath(std::wstring_view path) {
    std::vector<std::wstring> names;
    std::wstring name;
    const auto endName = [&] {
        if (name == L"..") {
            if (!names.empty())
                names.pop_back();
        } else if (!name.empty() && name != L".") {
            names.push_back(name);
        }
        name.clear();
    };
    for (const wchar_t c : path) {
        if (c == L'/' || c == L'\\')
            endName();
        else
            name += c;
    }
    // The last name has no separator after it and would otherwise be lost.
    endName();
    std::wstring plain;
    for (const std::wstring& each : names)
        plain += L'/' + each;
    return plain;
}

// Answers the position of the new entry, which is how objects name their drawing.
int Model::addDrawing(ModelDrawing drawing) {
    m_drawings.push_back(std::move(drawing));
    return static_cast<int>(m_drawings.size()) - 1;
}

int Model::addObject(ModelObject object) {
    m_objects.push_back(std::move(object));
    return static_cast<int>(m_objects.size()) - 1;
}

// Erased objects no longer hold on to their parents.
bool Model::isParent(int object) const {
    return std::ranges::any_of(m_objects, [&](const ModelObject& other) {
        return !other.erased && std::ranges::find(other.parents, object) != other.parents.end();
    });
}

bool equalsWithoutCase(std::wstring_view a, std::wstring_view b) {
    return std::ranges::equal(a, b,
                              [](wchar_t x, wchar_t y) { return std::towlower(x) == std::towlower(y); });
}

// Looks for another drawing whose path differs in letter case alone, such as "/P/a.drawing" beside
// "/P/A.drawing". Comparing the exact paths keeps a drawing from being its own twin, and drawings
// renamed away no longer count.
bool Model::hasTwin(int drawing) const {
    const std::wstring& path = m_drawings.at(drawing).path;
    return std::ranges::any_of(m_drawings, [&](const ModelDrawing& other) {
        return other.reach != Reachability::RenamedAway && other.path != path &&
               equalsWithoutCase(other.path, path);
    });
}

bool Model::isReadable(int drawing) const {
    return m_drawings.at(drawing).reach == Reachability::Online && !hasTwin(drawing);
}

// The recorded path must equal the drawing's path exactly, letter case included, so a moved
// drawing is out of reach until one of the two is changed.
std::optional<int> Model::reachableSource(const ModelShortcut& shortcut) const {
    const ModelObject& object = m_objects.at(shortcut.object);
    const ModelDrawing& drawing = m_drawings.at(object.drawing);
    if (object.erased || !isReadable(object.drawing) || drawing.path != shortcut.sourcePath)
        return std::nullopt;
    return shortcut.object;
}

// A handle can recur in other drawings, so path and kind have to match too. The first match in
// order of addition wins.
std::optional<int> Model::objectUnder(const std::wstring& path, std::uint64_t handle, ObjectKind kind) const {
    const auto found = std::ranges::find_if(m_objects, [&](const ModelObject& object) {
        const ModelDrawing& drawing = m_drawings.at(object.drawing);
        return !object.erased && object.handle == handle && object.kind == kind && drawing.path == path &&
               isReadable(object.drawing);
    });
    if (found == m_objects.end())
        return std::nullopt;
    return static_cast<int>(found - m_objects.begin());
}

// Binds each shortcut to whatever object now lies at its recorded path under the same handle and
// kind, even if that belongs to another drawing than before. Names are not compared. Where nothing
// is found, the shortcut keeps its object.
void Model::followSourcePaths() {
    for (auto& [project, shortcuts] : m_shortcuts) {
        for (auto& [recorded, shortcut] : shortcuts) {
            const ModelObject& named = m_objects.at(shortcut.object);
            if (const std::optional<int> found = objectUnder(shortcut.sourcePath, named.handle, named.kind))
                shortcut.object = *found;
        }
    }
}

// A corridor also needs a shortcut for each of its parents, in the same project, with the same
// source path and a good verdict of its own. With Road and Grade as parents and no shortcut for
// Grade, the answer is false; with no parents it is true. Parents must not form a cycle, or the
// recursion would not end.
bool Model::verdict(int project, const ModelShortcut& shortcut) const {
    if (!reachableSource(shortcut))
        return false;
    const ModelObject& object = m_objects.at(shortcut.object);
    if (object.kind != ObjectKind::Corridor)
        return true;
    const auto& all = m_shortcuts.at(project);
    return std::ranges::all_of(object.parents, [&](int parent) {
        return std::ranges::any_of(all, [&](const auto& entry) {
            const ModelShortcut& other = entry.second;
            return other.object == parent && other.sourcePath == shortcut.sourcePath &&
                   verdict(project, other);
        });
    });
}

// Verdicts are worked out from the drawings and objects, not from other stored verdicts, so the
// order of the shortcuts does not matter.
void Model::settleVerdicts(int project) {
    for (auto& [recorded, shortcut] : m_shortcuts[project])
        shortcut.current = verdict(project, shortcut);
}

void Model::forgetVerdicts(int project) {
    for (auto& [recorded, shortcut] : m_shortcuts[project]) {
        // No verdict at all is a third state, distinct from a bad one.
        shortcut.current.reset();
        shortcut.handedOn = false;
    }
}

// Drawings and objects are written in list order because their positions are the numbers others
// refer to; reading the lines back in another order would mix them up. Names and paths must hold
// no tab or line break. The handedOn flag is not written.
void Model::write(std::wostream& out) const {
    for (const ModelDrawing& drawing : m_drawings)
        out << L"drawing\t" << drawing.path << L'\t' << drawing.project << L'\t' << drawing.consumer << L'\t'
            << static_cast<int>(drawing.reach) << L'\n';
    for (const ModelObject& object : m_objects) {
        out << L"object\t" << object.drawing << L'\t' << object.handle << L'\t'
            << static_cast<int>(object.kind) << L'\t' << object.name << L'\t' << object.erased;
        for (const int parent : object.parents)
            out << L'\t' << parent;
        out << L'\n';
    }
    for (const auto& [project, shortcuts] : m_shortcuts) {
        for (const auto& [recorded, shortcut] : shortcuts)
            out << L"shortcut\t" << project << L'\t' << recorded << L'\t' << shortcut.object << L'\t'
                << shortcut.name << L'\t' << shortcut.sourcePath << L'\t' << shortcut.folder << L'\t'
                << (shortcut.current ? static_cast<int>(*shortcut.current) : -1) << L'\n';
    }
}

// Takes one line already split at its tabs and answers false for an unknown first field. A missing
// field or one that does not start with a number throws.
bool Model::read(const std::vector<std::wstring>& fields) {
    const auto number = [&](std::size_t at) { return std::stoll(fields.at(at)); };
    if (fields.at(0) == L"drawing") {
        addDrawing({.path = fields.at(1),
                    .project = static_cast<int>(number(2)),
                    .consumer = number(3) != 0,
                    .reach = static_cast<Reachability>(number(4))});
    } else if (fields.at(0) == L"object") {
        ModelObject object{.drawing = static_cast<int>(number(1)),
                           .handle = std::stoull(fields.at(2)),
                           .kind = static_cast<ObjectKind>(number(3)),
                           .name = fields.at(4),
                           .erased = number(5) != 0};
        // Parents come last because their count varies: eight fields mean two parents, in fields 6
        // and 7.
        for (std::size_t i = 6; i < fields.size(); ++i)
            object.parents.push_back(static_cast<int>(number(i)));
        addObject(std::move(object));
    } else if (fields.at(0) == L"shortcut") {
        ModelShortcut& shortcut = m_shortcuts[static_cast<int>(number(1))][fields.at(2)];
        shortcut = {.object = static_cast<int>(number(3)),
                    .name = fields.at(4),
                    .sourcePath = fields.at(5),
                    .folder = fields.at(6)};
        // A verdict is written as 0 or 1, and -1 stands for none, which leaves it unset here.
        if (number(7) >= 0)
            shortcut.current = number(7) != 0;
    } else {
        return false;
    }
    return true;
}

}  // namespace Walk
