#include "tests/walk/model.h"

#include <algorithm>

namespace Walk {

int Model::addDrawing(ModelDrawing drawing) {
    m_drawings.push_back(std::move(drawing));
    return static_cast<int>(m_drawings.size()) - 1;
}

int Model::addObject(ModelObject object) {
    m_objects.push_back(std::move(object));
    return static_cast<int>(m_objects.size()) - 1;
}

bool Model::isParent(int object) const {
    return std::ranges::any_of(m_objects, [&](const ModelObject& other) {
        return !other.erased && std::ranges::find(other.parents, object) != other.parents.end();
    });
}

std::optional<int> Model::reachableSource(const ModelShortcut& shortcut) const {
    const ModelObject& object = m_objects.at(shortcut.object);
    const ModelDrawing& drawing = m_drawings.at(object.drawing);
    if (object.erased || drawing.reach != Reachability::Online || drawing.path != shortcut.sourcePath)
        return std::nullopt;
    return shortcut.object;
}

std::optional<int> Model::objectUnder(const std::wstring& path, std::uint64_t handle, ObjectKind kind) const {
    const auto found = std::ranges::find_if(m_objects, [&](const ModelObject& object) {
        const ModelDrawing& drawing = m_drawings.at(object.drawing);
        return !object.erased && object.handle == handle && object.kind == kind && drawing.path == path &&
               drawing.reach == Reachability::Online;
    });
    if (found == m_objects.end())
        return std::nullopt;
    return static_cast<int>(found - m_objects.begin());
}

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

void Model::settleVerdicts(int project) {
    for (auto& [recorded, shortcut] : m_shortcuts[project])
        shortcut.current = verdict(project, shortcut);
}

void Model::forgetVerdicts(int project) {
    for (auto& [recorded, shortcut] : m_shortcuts[project])
        shortcut.current.reset();
}

}  // namespace Walk
