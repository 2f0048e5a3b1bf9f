#pragma once

#include <functional>

#include "platform/base/entity_base.h"
#include "platform/base/shortcut_pair.h"
#include "platform/os/sink.h"

// Finding, updating and promoting data references. Keys and values that come back as pointers belong to the
// project or to a value store.

/// A copy of the project's shortcut for a key; where it has none, the key with what the key itself tells.
VrelDataSharing::VrelShortcutPair shortcutOfKey(const VrelDataShortcutKey& key);

/// The key that a reference to the object gets: its stored shortcut's if there is one, else a new one. For an
/// object that is itself a reference, that of its source.
VrelDataShortcutKey referenceKeyForObject(const VrelDbEntityBase& object);

/// Finds the drawing's reference with an equal key, or one whose stale key the project resolves to that
/// shortcut. Unless `skipPartsTest`, `mayLackParts` tells whether the reference could be completed.
bool findReferenceOfKey(const VrelDataShortcutKey& key, ZkDbObjectId& reference, ZkDbDatabase* drawing,
                        bool& mayLackParts, bool skipPartsTest);

/// By drawing file and handle, or by its key when the object is a reference: in the project, then in the
/// value stores.
bool findShortcutOfObject(ZkDbObjectId object, VrelDataShortcutKey*& key, VrelDataShortcutValue*& value);

/// The same, in the value store of one drawing alone. Both outputs are null when it has no entry.
void getShortcutOfReference(ZkDbObjectId object, ZkDbDatabase* drawing, VrelDataShortcutKey*& key,
                            VrelDataShortcutValue*& value);

/// Copies the source into a reference that is open for write. False when that was not possible.
using VrelReferenceCopier = std::function<bool(VrelDbEntityBase& source, VrelDbEntityBase& reference)>;

/// Finds the source through the project, else through the drawing's value store, copies it, and gives the
/// reference the key that was found. The copier takes the place of `copyContentFrom`.
bool synchronizeReference(ZkDbObjectId reference, const VrelReferenceCopier& copier = {});

/// Copy from the object that the value or key describes; without `force`, only when the stamps differ.
bool updateReferenceFromValue(VrelDbEntityBase& reference, const VrelDataShortcutValue& value, bool force);
bool updateReferenceFromKey(VrelDbEntityBase& reference, const VrelDataShortcutKey& key, bool force);

/// False for anything but a data reference that opens for write.
bool promoteToObject(ZkDbObjectId reference);

/// Compares the content itself, not the stamps.
bool referenceDiffersFromSource(const VrelDbEntityBase& source, const VrelDbEntityBase& reference);

/// Notices for whoever shows references. By default nobody listens.
enum class VrelReferenceNotice { KeyChanged, Synchronized };
VrelOs::Sink<ZkDbObjectId, VrelReferenceNotice>& referenceNoticeSink();
void notifyReferenceKeyChanged(ZkDbObjectId reference);
void referenceSynchronized(ZkDbObjectId reference);
