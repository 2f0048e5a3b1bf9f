#pragma once

#include "datashortcut/manager.h"
#include "platform/host/database.h"

inline constexpr std::size_t kObjectsPerDrawing = 20;

/// Throws unless an operation did what the measurement takes for granted.
void require(bool holds, const char* expectation);

/// The drawing of that number in a generated project.
VrelFilename drawingFileOf(const VrelFilename& project, std::size_t number);

/// A saved drawing with the usual mix of objects, so many times over.
std::unique_ptr<ZkDbDatabase> generateDrawing(const VrelFilename& file, std::size_t mixes);

/// A project in the manager's working folder, written by the module's own writers.
class GeneratedProject {
public:
    /// With `filed`, every shortcut lies in one of 100 folders of the project tree.
    GeneratedProject(const std::wstring& name, std::size_t drawings, bool filed);

    const VrelFilename& folder() const { return m_folder; }
    std::size_t shortcutCount() const { return m_drawings * kObjectsPerDrawing; }
    VrelFilename drawingFile(std::size_t number) const;
    void open() const;

private:
    VrelFilename m_folder;
    std::size_t m_drawings;
};
