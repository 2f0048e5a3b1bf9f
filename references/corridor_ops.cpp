/*
 * Creates corridor references in a drawing and brings existing ones up to date with their source.
 * A creation goes through a job that may settle the request at once, for instance with an existing
 * reference, and otherwise hands a context to the corridor creator. A synchronisation copies the
 * source into the reference through a provider of its own. Both run the changing steps in a
 * transaction that rolls back on an early return, so a corridor is not left half finished.
 */
#include "datashortcut/corridor_ops.h"

#include <algorithm>

#include "datashortcut/corridor_creation.h"
#include "manager/access.h"
#include "platform/host/application.h"
#include "references/reference_job.h"

namespace VrelDataSharing {
namespace {

/// A transaction that is aborted unless it has been committed.
class [[nodiscard]] VrelTransactionScope {
public:
    explicit VrelTransactionScope(ZkDbDatabase& drawing)
        : m_transactionManager(drawing.transactionManager()) {
        m_transactionManager->startTransaction();
    }
    // Copying is ruled out because two scopes would each finish the same transaction.
    VrelTransactionScope(const VrelTransactionScope&) = delete;
    VrelTransactionScope& operator=(const VrelTransactionScope&) = delete;
    // The outcome is decided here, on leaving the scope, so an early return or an exception
    // without commit() undoes the work.
    ~VrelTransactionScope() {
        m_commit ? m_transactionManager->endTransaction() : m_transactionManager->abortTransaction();
    }

    // Sets a flag and nothing more. The transaction stays open until the scope ends, so code after
    // this call still runs inside it.
    void commit() { m_commit = true; }

private:
    ZkDbTransactionManager* m_transactionManager;
    bool m_commit = false;
};

// The context holds the address of the job's shortcut, so it must not be used after the job's
// shortcut is gone.
VrelCorridorCreationContext makeContext(const ReferenceJob& job, const VrelDbTreeOid& node,
                                        bool useCommandSettings) {
    const std::wstring layer = layerTextOf(job.target(), VrelDbCorridor::desc());
    ZkDbObjectId style = node.getObjectId(VrelRoadway::kStyleSetting);
    if (style.isNull())
        style = VrelRoadway::getDefaultCorridorStyleId(job.target(), /*create=*/true);
    // A style from another drawing cannot be used in the target, so a null id is passed on in its
    // place, and the context's isValid() checks the style before anything is created.
    return {.m_shortcut = &job.shortcut(),
            .m_name = job.name(),
            .m_layer = layer,
            .m_secondLayer = layer,
            .m_database = job.target(),
            .m_styleId = style.database() == job.target() ? style : ZkDbObjectId(),
            .m_useCommandSettings = useCommandSettings};
}

std::wstring nameOfCorridor(ZkDbObjectId id, const std::wstring& fallback) {
    const VrelDbObjectPtr<VrelDbCorridor> corridor(id);
    return corridor ? corridor->name() : fallback;
}

// Drops null ids and ids already listed, and keeps the order of first appearance. Baselines and
// regions often share alignments, so repeats are to be expected.
void appendOnce(ZkDbObjectIdArray& ids, ZkDbObjectId id) {
    if (!id.isNull() && std::ranges::count(ids, id) == 0)
        ids.push_back(id);
}

void appendBaseline(ZkDbObjectIdArray& ids, const VrelDbCorridor& corridor, std::size_t baseline) {
    ZkDbObjectId id;
    bool isFeatureLine = false;
    // A baseline along a feature line contributes nothing, not even a profile.
    if (!corridor.getBaseline(baseline, id, isFeatureLine) || isFeatureLine)
        return;
    appendOnce(ids, id);
    // id is reused for the profile; the alignment it held has been appended by now.
    if (corridor.getBaselineProfileId(baseline, id))
        appendOnce(ids, id);
}

void appendRegionTargets(ZkDbObjectIdArray& ids, const VrelDbCorridor& corridor, std::size_t baseline,
                         std::size_t region) {
    for (const std::wstring& name : corridor.getRegionTargetNames(baseline, region)) {
        ZkDbObjectId alignment;
        ZkDbObjectId surface;
        ZkDbObjectId target;
        // A target that resolves to a surface is left out. For the others, both the alignment and
        // the target itself are listed.
        if (corridor.getRegionTargetState(baseline, region, name, alignment, surface) && surface.isNull() &&
            corridor.getRegionTargetId(baseline, region, name, target)) {
            appendOnce(ids, alignment);
            appendOnce(ids, target);
        }
    }
}

}  // namespace

bool VrelCorridorOps::createReference(const VrelShortcutPair& shortcut, ZkDbDatabase* target,
                                      ZkDbObjectIdArray& ids) {
    return createWithTypeSettings<VrelCorridorOps>(shortcut, target, ids);
}

bool VrelCorridorOps::createDataReference(int enabled, const VrelShortcutPair& shortcut, bool /*reserved*/,
                                          ZkDbDatabase* target, ZkDbObjectIdArray& ids,
                                          bool useCommandSettings) {
    ZkDbObjectId corridor;
    if (!mayCreate(enabled, shortcut) ||
        !createDataReferenceImpl(shortcut, target, ids, corridor, useCommandSettings))
        return false;
    // Puts the corridor at the front exactly once, wherever it was before. With A, P and corridor
    // C, the list A, P, C becomes C, A, P, so callers can take the first id as the corridor.
    std::erase(ids, corridor);
    ids.insert(ids.begin(), corridor);
    return true;
}

bool VrelCorridorOps::createDataReferenceImpl(const VrelShortcutPair& shortcut, ZkDbDatabase* target,
                                              ZkDbObjectIdArray& ids, ZkDbObjectId& corridor,
                                              bool useCommandSettings) {
    // The working drawing stands in for a missing target only when command settings are in use.
    if (!target && useCommandSettings)
        target = zkdbHostApplicationServices()->workingDatabase();
    const ReferenceJob job(shortcut, target, ids);
    // Passed to the job for the case that a reference exists already: it reports that corridor and
    // lists its dependencies instead of creating anything.
    const auto answerExisting = [&](ZkDbObjectId existing) {
        corridor = existing;
        return collectDependencies(ids, existing);
    };
    // An engaged optional means that the job has decided, and its value is the result, which may
    // be false. An empty one means that a reference still has to be created.
    if (const auto settled = job.begin(answerExisting))
        return *settled;

    const VrelDbTreeOid node = job.settingsNode(VrelRoadway::kSettings, useCommandSettings);
    if (!node)
        return job.fail();
    VrelCorridorCreationContext context = makeContext(job, node, useCommandSettings);
    // Opened before the creator runs, so that a later failure also undoes the alignment and
    // profile references made while the baselines were being mapped.
    VrelTransactionScope transaction(*target);
    VrelCorridorReferenceCreator creator{.m_context = &context};
    if (!creator.create(useCommandSettings))
        return job.fail();

    corridor = creator.m_corridorId;
    job.print(kMsgReferenceCreated, nameOfCorridor(corridor, context.m_name));
    theManager().syncFolderFromShortcut(corridor, shortcut);
    job.record(corridor);
    transaction.commit();
    // The context still holds the provider that create() used, with its map filled, so this lists
    // the references that the new corridor was built on.
    context.getBaseLineProvider()->collectMappedReferences(ids);
    return true;
}

// Lists the corridor first, then for each baseline its alignment and profile, followed by the
// targets of its regions. It fails only if the corridor cannot be opened, and then adds nothing.
bool VrelCorridorOps::collectDependencies(ZkDbObjectIdArray& ids, ZkDbObjectId corridor) {
    const VrelDbObjectPtr<VrelDbCorridor> opened(corridor);
    if (!opened)
        return false;
    ids.push_back(corridor);
    for (std::size_t baseline = 0; baseline < opened->baselineCount(); ++baseline) {
        appendBaseline(ids, *opened, baseline);
        for (std::size_t region = 0; region < opened->regionCount(baseline); ++region)
            appendRegionTargets(ids, *opened, baseline, region);
    }
    return true;
}

// The map is filled before the reference is prepared, so a corridor whose baselines cannot be
// mapped is not touched. Both mapping and copying happen inside the transaction, and a failure of
// either rolls back the references created on the way.
bool VrelCorridorOps::synchronizeCorridorReference(const VrelCorridorSyncOptions& options,
                                                   const VrelDbCorridor* source, VrelDbCorridor* reference) {
    if (!source || !reference || !reference->database())
        return false;
    VrelTransactionScope transaction(*reference->database());
    VrelRefCorridorSyncProvider provider(*source, *reference);
    if (!provider.fillIdMap(options.useCommandSettings))
        return false;
    reference->prepareForSync();
    if (!VrelRoadway::copyCorridor(provider, *provider.sourceCorridor(), *reference))
        return false;
    reference->update();
    transaction.commit();
    return true;
}

}  // namespace VrelDataSharing
