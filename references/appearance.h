#pragma once

#include "platform/objects/land.h"

namespace VrelDataSharing {

/// The style and label set of a settings node, which may be null; the drawing's defaults for what it lacks.
inline VrelAppearance alignmentAppearance(ZkDbDatabase* drawing, const VrelDbTreeOid& node,
                                          const std::wstring& layer) {
    const ZkDbObjectId style = node.getObjectId(VrelLand::kAlignmentStyleSetting);
    const ZkDbObjectId labelSet = node.getObjectId(VrelLand::kAlignmentLabelSetSetting);
    return {style.isNull() ? VrelLand::getDefaultAlignmentStyleId(drawing, /*create=*/true) : style,
            labelSet.isNull() ? VrelLand::getDefaultAlignmentLabelSetId(drawing, /*create=*/true) : labelSet,
            layer};
}

/// Those of a settings node as they stand, null or not.
inline VrelAppearance profileAppearance(const VrelDbTreeOid& node, const std::wstring& layer) {
    return {node.getObjectId(VrelLand::kProfileStyleSetting),
            node.getObjectId(VrelLand::kProfileLabelSetSetting), layer};
}

}  // namespace VrelDataSharing
