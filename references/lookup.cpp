// Finding shortcuts, and the shareable objects of a drawing.

#include <algorithm>

#include "datashortcut/object_creator.h"
#include "manager/access.h"
#include "platform/base/shortcut_element.h"
#include "references/objects.h"
#include "references/value_lookup.h"
#include "shortcuts/pairs.h"

using VrelOs::equalsNoCase;

namespace VrelDataSharing {
namespace {

// The first match in list order wins, so the order of the candidates decides between duplicates.
// No match gives the empty pair.
template <class Predicate>
VrelShortcutPair findFirst(const VrelShortcutList& pairs, Predicate matches) {
    const auto found = std::ranges::find_if(pairs, matches);
    return found == pairs.end() ? VrelShortcutPair() : *found;
}

VrelShortcutPair findSamePublication(const VrelDataShortcutKey& key, const VrelShortcutList& candidates) {
    // A key without a recorded path names no publication: it would match any drawing's shortcut without one.
    if (key.getRecordedPath().empty())
        return {};
    // The recorded path is translated for the current working folder before the comparison, which
    // is made on the whole text of the path.
    const std::wstring lookupPath =
        translatePathForWorkingFolder(theManager().getWorkingFolder().text(), key.getRecordedPath());
    // The handle travels as two 32-bit halves and is joined again by the callee: 0x10000002A goes
    // as low 0x2A and high 0x1.
    const VrelShortcutPair found = VrelDataSharingUtils::findPairByPathAndHandle(
        candidates, lookupPath, lowHalf(key.getHandle()), highHalf(key.getHandle()));
    // The same recorded path and handle are not enough: the source drawings must be compatible
    // too, or the match is dropped.
    return found.isValid() && VrelDataSharingUtils::acceptsSourcePath(found.getSourceDrawingPath(),
                                                                      key.getSourceDrawingPath())
               ? found
               : VrelShortcutPair();
}

VrelShortcutList candidatesOf(VrelDataSharingUtils& utils, ZkDbDatabase* drawing) {
    const auto creator = utils.createDataObjectCreator(drawing);
    creator->collectCandidates();
    // The list is moved out because the creator ends with this function and has no further use for
    // it.
    return std::move(creator->m_candidates);
}

}  // namespace

// Handle 0 acts as a wildcard: with halves 0 and 0 the first pair with the recorded path is taken,
// whatever its handle. With low 0x2A and high 0, the pair must also have handle 0x2A. Letter case
// in the path is ignored.
VrelShortcutPair VrelDataSharingUtils::findPairByPathAndHandle(const VrelShortcutList& candidates,
                                                               const std::wstring& recordedPath,
                                                               std::uint32_t handleLow,
                                                               std::uint32_t handleHigh) {
    const ZkDbHandle handle = joinHalves(handleLow, handleHigh);
    return findFirst(candidates, [&](const VrelShortcutPair& pair) {
        return (handle == 0 || pair.getHandle() == handle) &&
               equalsNoCase(pair.getRecordedPath(), recordedPath);
    });
}

// Unlike the search by recorded path, 0 is no wildcard here; it would match a pair whose handle is
// 0.
VrelShortcutPair VrelDataSharingUtils::findPairByHandle(const VrelShortcutList& candidates, ZkDbHandle handle,
                                                        const std::wstring& sourceDrawingPath) {
    return findFirst(candidates, [&](const VrelShortcutPair& pair) {
        return pair.getHandle() == handle && equalsNoCase(pair.getSourceDrawingPath(), sourceDrawingPath);
    });
}

// The name must match in letter case while the path need not: "Road" does not find "road", but
// "C:\A.dwg" finds "c:\a.dwg".
VrelShortcutPair VrelDataSharingUtils::findPairByName(const VrelShortcutList& candidates,
                                                      const std::wstring& name,
                                                      const std::wstring& sourceDrawingPath) {
    return findFirst(candidates, [&](const VrelShortcutPair& pair) {
        return pair.getName() == name && equalsNoCase(pair.getSourceDrawingPath(), sourceDrawingPath);
    });
}

// A match by name alone is accepted here just for values that allow it, because acceptAnyNameMatch
// is off.
VrelShortcutPair VrelDataSharingUtils::findShortcutForKey(const VrelDataShortcutKey& key,
                                                          const std::wstring& name, bool validate) {
    VrelShortcutList candidates;
    if (!theManager().getDataShortcutsOfKey(candidates, key, name))
        return {};
    return findShortcutInList(key, candidates, name, validate, /*acceptAnyNameMatch=*/false);
}

// Tries three identities in turn: recorded path with handle, then handle with source drawing, then
// name with source drawing. For example, a key with no recorded path and handle 0 skips the first
// two and depends on the name.
VrelShortcutPair VrelDataSharingUtils::findShortcutInList(const VrelDataShortcutKey& key,
                                                          const VrelShortcutList& candidates,
                                                          const std::wstring& name, bool validate,
                                                          bool acceptAnyNameMatch) {
    VrelShortcutPair found = findSamePublication(key, candidates);
    // Without validation a publication match is final. With it, a match that does not fit the
    // reference is not an error: the search goes on by handle and name.
    if (found.isValid() && (!validate || shortcutMatchesReference(found, key, /*name=*/L"")))
        return found;

    // The later searches do not compare classes themselves, so an object of another class could
    // turn up under the same handle or name. The validity test also guards the reads that follow
    // it.
    const auto isOfClass = [&](const VrelShortcutPair& pair) {
        return pair.isValid() && pair.getClassName() == key.getClassName();
    };
    const std::wstring sourcePath = sourceDrawingPathOf(key);
    // Handle 0 identifies no object, so the search by handle is skipped for it.
    found =
        key.getHandle() == 0 ? VrelShortcutPair() : findPairByHandle(candidates, key.getHandle(), sourcePath);
    if (isOfClass(found))
        return found;

    found = findPairByName(candidates, name, sourcePath);
    // isOfClass comes first because it proves the pair valid before its value is dereferenced.
    return isOfClass(found) && (acceptAnyNameMatch || found.getValue()->matchesByName()) ? found
                                                                                         : VrelShortcutPair();
}

// Null when no shortcut passes validation; callers have to test for that.
VrelDataShortcutValue* VrelDataSharingUtils::getValueForKey(const VrelDataShortcutKey& key,
                                                            const std::wstring& name) {
    return findShortcutForKey(key, name, /*validate=*/true).getValue().get();
}

// The candidates are narrowed to the value's source drawing and type before the lookup compares
// them.
VrelShortcutPair VrelDataSharingUtils::findShortcutForValue(const VrelDataShortcutValue& value) {
    VrelShortcutList candidates;
    theManager().getDataShortcuts(candidates, value.getSourceDrawingPath(), value.getType());
    return ShortcutValueLookup(std::move(candidates)).find(value);
}

VrelDataShortcutKey* VrelDataSharingUtils::getKeyForValue(const VrelDataShortcutValue& value) {
    return findShortcutForValue(value).getKey().get();
}

// The parent may lie in another drawing than the shortcut's source. With source Site.dwg and
// parent path empty or "site.dwg", the alignments of Site.dwg are searched for the parent handle;
// with parent path Roads.dwg, those of Roads.dwg are searched for the second parent handle. A type
// without a parent alignment gives the empty pair.
VrelShortcutPair VrelDataSharingUtils::findParentAlignmentShortcut(const VrelShortcutPair& shortcut) {
    if (!shortcut.isValid() || !hasParentAlignment(shortcut.getType()))
        return {};
    const std::wstring& parentPath = shortcut.getParentDrawingPath();
    const bool inOwnDrawing = parentPath.empty() || equalsNoCase(parentPath, shortcut.getSourceDrawingPath());
    const ZkDbHandle handle = inOwnDrawing ? shortcut.getParentHandle() : shortcut.getSecondParentHandle();

    VrelShortcutList alignments;
    theManager().getDataShortcuts(alignments, inOwnDrawing ? shortcut.getSourceDrawingPath() : parentPath,
                                  kTypeAlignment);
    return findFirst(alignments, [&](const VrelShortcutPair& pair) { return pair.getHandle() == handle; });
}

// The project's shortcut takes precedence over the path held in the reference's own key, which
// serves when no shortcut is found. A null reference, or one without a key, gives an empty path.
VrelFilename VrelDataSharingUtils::resolveReferenceSourcePath(const VrelDbEntityBase* reference) {
    const VrelDataShortcutKey* const key = reference ? reference->getReferenceKey() : nullptr;
    if (!key)
        return {};
    const VrelDataShortcutValue* const value = getValueForKey(*key, objectName(*reference));
    return VrelFilename(value ? value->getSourceDrawingPath() : key->getSourceDrawingPath());
}

// Either new part may be null, but not both. The old key finds the shortcut, since the new one may
// not match it yet; without a shortcut nothing changes.
void VrelDataSharingUtils::updateShortcutFromKey(const VrelDataShortcutKey& oldKey,
                                                 VrelDataShortcutKey* newKey,
                                                 VrelDataShortcutValue* newValue) {
    if (!newKey && !newValue)
        return;
    const VrelShortcutPair shortcut =
        findShortcutForKey(oldKey, newValue ? newValue->getName() : L"", /*validate=*/true);
    if (!shortcut.isValid())
        return;
    // Has to happen before the update, which receives the key. It needs both parts: the path comes
    // from the value and is set in the key.
    if (newKey && newValue)
        setRelativePathTo(*newKey, newValue->getSourceDrawingPath());
    theManager().updateDataShortcut(shortcut, newKey, newValue);
}

// The id may be null when the caller just wants to know whether the object exists. It is written
// on success and otherwise keeps its old content.
bool VrelDataSharingUtils::findObjectByName(ZkDbDatabase* drawing, std::int32_t type,
                                            const std::wstring& name, ZkDbObjectId* id) {
    const VrelShortcutPair found = findFirst(candidatesOf(*this, drawing), [&](const VrelShortcutPair& pair) {
        return pair.getName() == name && pair.getType() == type;
    });
    if (found.isValid() && id)
        *id = drawing->getZkDbObjectId(found.getHandle());
    return found.isValid();
}

// Maps class name to object name, with one entry per object, so a class with three objects appears
// three times. Both are held as VrelFilename, though neither is a path.
std::multimap<VrelFilename, VrelFilename> VrelDataSharingUtils::mapShareableObjects(ZkDbDatabase* drawing) {
    std::multimap<VrelFilename, VrelFilename> objects;
    for (const VrelShortcutPair& pair : candidatesOf(*this, drawing))
        objects.emplace(pair.getClassName(), pair.getName());
    return objects;
}

}  // namespace VrelDataSharing
