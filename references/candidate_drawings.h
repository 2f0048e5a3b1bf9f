#pragma once

#include <deque>

#include "datashortcut/manager.h"
#include "platform/base/drawing_loader.h"

namespace VrelDataSharing {

/// The drawings to look in for a shortcut's source, as far as they exist: the suggested one, the recorded
/// one, and the one that the relative path leads to.
inline std::deque<VrelFilename> candidateDrawings(VrelDataSharingManager& manager,
                                                  const VrelShortcutPair& shortcut,
                                                  const wchar_t* suggested = nullptr) {
    VrelFilename recorded;
    std::wstring resolved;
    manager.getSourceDrawingPaths(shortcut, recorded, resolved);
    std::deque<VrelFilename> drawings{VrelFilename(suggested ? suggested : L""), recorded,
                                      VrelFilename(resolved)};
    std::erase_if(drawings,
                  [](const VrelFilename& drawing) { return !getDrawingLoader().exists(drawing.text()); });
    return drawings;
}

}  // namespace VrelDataSharing
