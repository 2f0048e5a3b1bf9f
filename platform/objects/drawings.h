#pragma once

#include "platform/base/entity_base.h"
#include "platform/base/object_pointer.h"

/// What a program needs to make a drawing and put objects into it.
namespace VrelDrawings {

/// A new, unsaved drawing with the default settings nodes, styles and folders.
std::unique_ptr<ZkDbDatabase> create();

/// Adds an object to the model space. Null when the drawing is read-only.
ZkDbObjectId add(ZkDbDatabase& drawing, std::unique_ptr<VrelDbEntityBase> object, const std::wstring& name,
                 VrelPoints points);

/// Files an object under a path of folders, which are created below the root for its class or alignment kind.
bool moveToFolder(ZkDbObjectId object, const std::vector<std::wstring>& path);

/// The names of the folders between that root and the object.
std::vector<std::wstring> folderPathOf(ZkDbObjectId object);

}  // namespace VrelDrawings
