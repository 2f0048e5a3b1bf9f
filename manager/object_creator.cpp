/*
 * Finds the objects of one drawing that can be offered as data shortcuts, works out which depend
 * on which, and saves those that are chosen. Collecting fills two lists: candidates to publish,
 * and references to alignments that lead to sources in other drawings. prepare adds those sources
 * to the candidates and links dependents to them. A selection is then made by mask or by object
 * id, and sendSelection saves it through the manager. The mask goes by position, so the candidates
 * must not be collected again between showing them and selecting.
 */
#include "datashortcut/object_creator.h"

#include <algorithm>

#include "manager/access.h"
#include "platform/base/source_object_access.h"
#include "platform/host/application.h"
#include "platform/objects/alignment.h"
#include "references/objects.h"
#include "shortcuts/pairs.h"

namespace VrelDataSharing {
namespace {

const VrelSubEntServices* findSubEntityService() {
    const ZkRxDictionary* const registry = zkrxSysRegistry();
    if (!registry)
        zkrx_abort(L"Failed to zkrxSysRegistry() pointer!");
    static ZkRxDictionary::Id serviceId = 0;
    // The id is kept between calls, and as long as it is still 0 the lookup is repeated.
    if (serviceId == 0)
        serviceId = registry->idAt(zkrxServiceKey<VrelSubEntServices>());
    return dynamic_cast<const VrelSubEntServices*>(registry->at(serviceId));
}

/// The object itself, or for a profile its alignment.
ZkDbObjectId alignmentDeciding(ZkDbObjectId object) {
    // A profile has no sharing state of its own here; the restriction and the flag are read from
    // the alignment it belongs to. Any other object stands for itself.
    const VrelDbObjectPtr<VrelDbVAlignment> profile(object);
    return profile ? profile->getAlignmentId() : object;
}

/// A drawing seldom has more; the list grows where it does.
constexpr std::size_t kExpectedCandidates = 20;

}  // namespace

VrelDataObjectCreator::VrelDataObjectCreator(VrelDataSharingManager* manager, ZkDbDatabase* drawing)
    : m_manager(manager), m_database(drawing) {
    m_candidates.reserve(kExpectedCandidates);
}

VrelDataObjectCreator::~VrelDataObjectCreator() = default;

// Worked out on first need and then kept. The name known to the sub-entity service goes first, and
// the drawing's own file name serves when the service is absent or gives nothing.
const std::wstring& VrelDataObjectCreator::getSourceDrawingName() {
    if (m_sourceDrawingName.empty() && m_database) {
        if (const VrelSubEntServices* const service = findSubEntityService())
            m_sourceDrawingName = service->getSourceName(*m_database);
        if (m_sourceDrawingName.empty())
            m_database->getFilename(m_sourceDrawingName);
    }
    return m_sourceDrawingName;
}

int VrelDataObjectCreator::collectCandidates() {
    m_candidates.clear();
    m_references.clear();
    VrelSourceObjectAccess::forEachObject(m_database, collectObject, this);
    return static_cast<int>(m_candidates.size());
}

// Receives the creator through the untyped pointer that collectCandidates passes along. It returns
// true for objects it leaves out as well as for those it keeps. References are no candidates, and
// only those to alignments are remembered, for mapReferenceSources.
bool VrelDataObjectCreator::collectObject(const ZkDbObjectId& object, void* creator) {
    auto& self = *static_cast<VrelDataObjectCreator*>(creator);
    VrelShortcutPair pair;
    if (!self.m_manager->isRegisteredClass(object.objectClass()) ||
        !newShortcutPair(object, pair, self.getSourceDrawingName()) || pair.getName().empty())
        return true;

    if (!VrelDataSharingUtils::isDataReference(object)) {
        self.m_candidates.push_back(pair);
    } else if (pair.getType() == kTypeAlignment) {
        self.m_references.push_back(pair);
    }
    return true;
}

bool VrelDataObjectCreator::newShortcutPair(ZkDbObjectId object, VrelShortcutPair& pair,
                                            const std::wstring& sourceDrawingName) {
    // For an object that is neither alignment nor profile this pointer is null, and no restriction
    // applies. A restricted alignment is refused unless it carries the flag; with the flag it gets
    // a pair whose share flag is false, while an unflagged, unrestricted one gets true. The
    // caller's pair is written only once the checks have passed.
    const VrelDbObjectPtr<VrelDbAlignment> alignment(alignmentDeciding(object));
    const bool flagged = alignment && hasFlag(*alignment, kAlignmentFlagAttribute);
    if (alignment && alignment->isShareRestricted() && !flagged)
        return false;

    const VrelSourceObjectAccess access(object, sourceDrawingName);
    if (access.getValue().getSourceDrawingPath().empty())
        return false;
    pair = VrelShortcutPair(access.makeKey(), access.getValue());
    setRelativePathTo(*pair.getKey(), pair.getSourceDrawingPath());
    setPairCurrent(pair, true);
    pair.getValue()->setShareFlag(!flagged);
    return true;
}

// Describes the source of a reference. A stored shortcut is preferred; failing that, a pair is put
// together from the reference key and takes the name of the reference. An object that is no data
// reference gives an empty pair.
VrelShortcutPair VrelDataObjectCreator::makeShortcutPair(const ZkDbObjectId& reference) {
    const EntityPtr entity(reference);
    if (!entity || !entity->isDataReference())
        return {};
    if (VrelShortcutPair stored = findShortcutOf(*entity); stored.isValid())
        return stored;

    VrelShortcutPair pair(*entity->getReferenceKey(), VrelDataShortcutValue(*entity->getReferenceKey()));
    pair.getValue()->setName(objectName(*entity));
    setPairCurrent(pair, true);
    return pair;
}

bool VrelDataObjectCreator::prepare() {
    if (collectCandidates() == 0)
        return false;
    m_dependents.clear();
    // The order matters: mapDependencies skips alignments that already have dependents, and those
    // entries are made by mapReferenceSources.
    mapReferenceSources();
    mapDependencies();
    return true;
}

/// The handle of a candidate from another drawing may be stale, and here it may name an unrelated object.
bool VrelDataObjectCreator::isOwn(const VrelShortcutPair& candidate) {
    return isSameDrawingPath(candidate.getSourceDrawingPath(), getSourceDrawingName());
}

VrelShortcutList VrelDataObjectCreator::ownCandidates() {
    VrelShortcutList own = m_candidates;
    std::erase_if(own, [this](const VrelShortcutPair& candidate) { return !isOwn(candidate); });
    return own;
}

VrelShortcutList VrelDataObjectCreator::findLinked(const VrelShortcutPair& pair,
                                                   const VrelShortcutList& among) {
    VrelDependencyQuery query{
        .database = m_database, .candidates = &among, .mode = kQueryShortcuts | kQueryCallbackFlag};
    m_manager->searchDependencies(pair, query);
    // The list is a member of a local object, which return would copy without the explicit move.
    return std::move(query.shortcuts);
}

void VrelDataObjectCreator::mapReferenceSources() {
    // Taken before the loop adds sources to the candidates, so the search for dependents covers
    // just the objects of this drawing.
    const VrelShortcutList own = ownCandidates();
    for (const VrelShortcutPair& reference : m_references) {
        const VrelShortcutList dependents = findLinked(reference, own);
        if (dependents.empty())
            continue;
        // This is the handle of the reference in this drawing; the source has another one in its
        // own drawing. A dependent needs both. If reference 2F stands for alignment 1A, the
        // dependent gets 2F as second parent handle and 1A as parent handle.
        const ZkDbHandle handle = reference.getHandle();
        const VrelShortcutPair source = makeShortcutPair(m_database->getZkDbObjectId(handle));
        if (!source.isValid())
            continue;

        // Two references of one source make one candidate, or it would be published twice.
        if (std::ranges::count(m_candidates, source) == 0)
            m_candidates.push_back(source);
        for (const VrelShortcutPair& dependent : dependents) {
            m_dependents[source].push_back(dependent);
            setSourceOfDependent(dependent, source, &handle);
        }
    }
}

void VrelDataObjectCreator::mapDependencies() {
    const VrelShortcutList own = ownCandidates();
    for (const VrelShortcutPair& candidate : own) {
        const bool isCorridor = candidate.getType() == kTypeCorridor;
        // Corridors always pass, alignments only while they have no dependents yet, and other
        // types never.
        if (!isCorridor && (candidate.getType() != kTypeAlignment || m_dependents.contains(candidate)))
            continue;
        const VrelShortcutList linked = findLinked(candidate, own);
        if (linked.empty())
            continue;

        // The link is written on opposite sides: a corridor lists the linked objects in its own
        // value, while for an alignment each linked object is given the alignment as its parent.
        if (isCorridor) {
            setDependents(candidate, linked);
        } else {
            for (const VrelShortcutPair& dependent : linked)
                setSourceOfDependent(dependent, candidate, /*referenceHandle=*/nullptr);
        }
        m_dependents[candidate] = linked;
    }
}

void VrelDataObjectCreator::setDependents(const VrelShortcutPair& source,
                                          const VrelShortcutList& dependents) {
    if (!source.isValid() || dependents.empty())
        return;
    // The list is rebuilt from nothing, so a second run does not add the same dependences again.
    source.getValue()->clearDependences();
    for (const VrelShortcutPair& dependent : dependents) {
        if (dependent.isValid())
            source.getValue()->addDependence(dependent.getDependence());
    }
}

void VrelDataObjectCreator::setSourceOfDependent(const VrelShortcutPair& dependent,
                                                 const VrelShortcutPair& source,
                                                 const ZkDbHandle* referenceHandle) {
    if (!dependent.isValid() || !source.isValid())
        return;
    VrelDataShortcutValue& value = *dependent.getValue();
    // Without a reference, source and dependent share a drawing: the source's own handle is used,
    // and the parent's path and handle are left untouched.
    value.setSecondParentHandle(referenceHandle ? *referenceHandle : source.getHandle());
    value.setParentShortcutId(source.getKey()->getShortcutId());
    if (!referenceHandle)
        return;
    value.setParentDrawingPath(source.getSourceDrawingPath());
    value.setParentHandle(source.getHandle());
}

bool VrelDataObjectCreator::isPublished(const VrelShortcutPair& candidate) {
    if (isOwn(candidate))
        return m_manager->hasShortcut(candidate, /*reconcile=*/true);
    VrelShortcutList stored;
    m_manager->getDataShortcuts(stored, candidate.getSourceDrawingPath(), candidate.getType());
    return std::ranges::any_of(stored, [&](const VrelShortcutPair& pair) {
        return pair.getHandle() == candidate.getHandle() || pair.getName() == candidate.getName();
    });
}

// Candidate, published state and mask byte share one index. With mask 1, 1, 0 and the second
// candidate already published, only the first is selected. A mask of another length selects
// nothing, as its bytes could not be matched to candidates.
bool VrelDataObjectCreator::selectByMask(const std::vector<std::uint8_t>& mask) {
    m_published.clear();
    for (const VrelShortcutPair& candidate : m_candidates)
        m_published.push_back(isPublished(candidate));
    m_selection.clear();
    if (mask.size() != m_published.size())
        return false;
    for (std::size_t i = 0; i < mask.size(); ++i) {
        if (mask[i] != 0 && !m_published[i])
            m_selection.push_back(m_candidates[i]);
    }
    return !m_selection.empty();
}

bool VrelDataObjectCreator::selectByObjectIds(const ZkDbObjectIdArray& ids) {
    if (ids.empty() || collectCandidates() == 0)
        return false;
    // Handles repeat between drawings: an object of another one must not stand for one of this.
    std::set<ZkDbHandle> wanted;
    for (const ZkDbObjectId id : ids) {
        if (id.database() == m_database)
            wanted.insert(id.handle());
    }
    m_selection.clear();
    for (const VrelShortcutPair& candidate : m_candidates) {
        if (!isPublished(candidate) && wanted.contains(candidate.getHandle()))
            m_selection.push_back(candidate);
    }
    return !m_selection.empty();
}

// Saving can fail after some pairs have been stored. Their folders are still brought into line
// before the exception goes on to the caller.
std::size_t VrelDataObjectCreator::sendSelection() {
    if (m_selection.empty())
        return 0;
    VrelShortcutList saved;
    try {
        m_manager->saveShortcuts(m_selection, saved);
    } catch (...) {
        syncFolders(saved);
        throw;
    }
    syncFolders(saved);
    return saved.size();
}

void VrelDataObjectCreator::syncFolders(const VrelShortcutList& pairs) {
    for (const VrelShortcutPair& pair : pairs) {
        // The handle is looked up in this drawing, so pairs from other drawings must be left out
        // first.
        if (!m_database || !pair.isValid() || !isOwn(pair))
            continue;
        const ZkDbObjectId object = m_database->getZkDbObjectId(pair.getHandle());
        if (!object.isNull())
            m_manager->syncFolderFromObject(pair, object);
    }
}

}  // namespace VrelDataSharing
