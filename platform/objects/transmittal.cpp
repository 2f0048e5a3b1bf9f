/*
 * Walks a drawing's data references once per requested type and lists their source drawings,
 * leaving out repeated paths.
 */
#include "platform/objects/transmittal.h"

#include <set>

#include "platform/host/database.h"
#include "platform/objects/surface.h"

bool VrelParsendFileCollector::collect(std::span<const FileType> types, std::vector<VrelParsendFile>& files,
                                       const VrelParsendFileFilter* filter) const {
    if (!m_drawing)
        return false;
    // Paths are compared without regard to case, and only within this call: entries already in
    // `files` are not checked.
    std::set<std::wstring, VrelOs::LessNoCase> listed;
    const auto add = [&](const VrelParsendFile& file) {
        const bool wanted =
            (m_listMissing || VrelFilename(file.path).exists()) && (!filter || (*filter)(file));
        // Only listed files are remembered, so the filter is asked again when another object names
        // a path it refused.
        if (wanted && listed.insert(file.path).second)
            files.push_back(file);
    };

    if (m_listDrawing)
        add({L"", m_drawing->originalFileName()});
    for (const FileType type : types) {
        for (const ZkDbObjectId id : m_drawing->objectIds(VrelDbEntityBase::desc())) {
            const VrelDbEntityBase& entity = *id.peek<VrelDbEntityBase>();
            // Surfaces go with `kSurfaceSources`, and other references with any other type.
            if (entity.isDataReference() && id.isKindOf(VrelDbSurface::desc()) == (type == kSurfaceSources))
                add({entity.name(), entity.getReferenceKey()->getSourceDrawingPath()});
        }
    }
    return true;
}
