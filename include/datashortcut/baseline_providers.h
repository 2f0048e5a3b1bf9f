#pragma once

#include <map>

#include "datashortcut/export.h"
#include "platform/base/shortcut_pair.h"
#include "platform/base/source_object_access.h"
#include "platform/objects/alignment.h"
#include "platform/objects/roadway.h"

/// An alignment of a source corridor, with the profiles and region targets on it.
struct VrelBaseLineGroup {
    ZkDbObjectId alignmentId;
    ZkDbObjectIdArray memberIds;  ///< May hold null ids.
};

/// Maps what a source corridor is built on to references in a target drawing, creating those that are
/// missing. Main thread only.
class VREL_EXPORT VrelRefCorridorBaseLineProvider : public VrelStaticCorridorBaseLineProvider {
public:
    using IdMap = std::map<ZkDbObjectId, ZkDbObjectId>;
    using Groups = std::vector<VrelBaseLineGroup>;

    explicit VrelRefCorridorBaseLineProvider(ZkDbDatabase* target) : m_database(target) {}

    ZkDbDatabase* database() const override { return m_database; }
    ZkDbObjectId getAlignmentReference(ZkDbObjectId sourceAlignment) const override;
    ZkDbObjectId getProfileReference(ZkDbObjectId sourceProfile) const override;

    /// The corridor being synchronised; null in a creation.
    virtual const VrelDbCorridor* referenceCorridor() const { return nullptr; }
    /// False for a corridor without baselines, and at the first group that cannot be mapped, for which an
    /// event is posted. References that were created by then are for the caller's transaction to take back.
    virtual bool buildIdMap(IdMap& map, bool useCommandSettings);
    /// Null when the target has none.
    virtual ZkDbObjectId findReferenceOfKey(const VrelDataShortcutKey* key, bool isAlignment) const;

    bool fillIdMap(bool useCommandSettings) { return buildIdMap(m_idMap, useCommandSettings); }
    /// Appends the mapped references, but for feature lines.
    void collectMappedReferences(ZkDbObjectIdArray& ids) const;

protected:
    static bool collectBaseLineGroups(const VrelDbCorridor* corridor, Groups& groups);
    bool mapBaseLineGroups(const Groups& groups, IdMap& map, bool useCommandSettings);

private:
    VREL_INTERNAL static void addToBaseLineGroup(Groups& groups, ZkDbObjectId alignment, ZkDbObjectId member);
    VREL_INTERNAL static const VrelDataShortcutKey* getShortcutKeyOfObject(ZkDbObjectId object);
    VREL_INTERNAL const VrelDataShortcutKey* keyOfBaseLineObject(ZkDbObjectId object) const;
    VREL_INTERNAL bool mapBaseLineGroup(const VrelBaseLineGroup& group, IdMap& map, bool useCommandSettings);
    VREL_INTERNAL ZkDbObjectId provideGroupAlignment(ZkDbObjectId alignment, bool useCommandSettings);
    VREL_INTERNAL ZkDbObjectId provideOtherAlignment(const VrelDbVAlignment& profile, IdMap& map,
                                                     bool useCommandSettings);
    VREL_INTERNAL bool mapMember(ZkDbObjectId member, const IdMap::value_type& groupAlignment, IdMap& map,
                                 bool useCommandSettings);
    VREL_INTERNAL ZkDbObjectId createAlignmentReference(const VrelDbVAlignment& profile,
                                                        const VrelDataShortcutKey& key,
                                                        bool useCommandSettings);
    VREL_INTERNAL ZkDbObjectId createProfileReference(const VrelDbVAlignment& profile,
                                                      ZkDbObjectId alignmentReference,
                                                      const VrelDataShortcutKey& key);

    ZkDbDatabase* m_database;
    IdMap m_idMap;
};

/// For a creation: opens the source corridor itself, and keeps it, its groups and its map once it has them.
class VREL_EXPORT VrelRefCorridorCreateProvider : public VrelRefCorridorBaseLineProvider,
                                                  public VrelCorridorBaseLineResolver {
public:
    /// The shortcut must outlive the provider.
    VrelRefCorridorCreateProvider(ZkDbDatabase* target, const VrelDataSharing::VrelShortcutPair* shortcut);

    const VrelDbCorridor* sourceCorridor() override;
    bool buildIdMap(IdMap& map, bool useCommandSettings) override;
    bool buildBaseLineGroups();

    const wchar_t* getCorridorName() override;
    int getBaseLineCount() override;
    /// False for an index out of range, and for an alignment that the product made for its own purposes.
    bool getBaseLineNames(int index, std::wstring& alignmentName,
                          std::vector<std::wstring>& profileNames) override;

private:
    const VrelDbCorridor* m_sourceCorridor = nullptr;
    std::unique_ptr<VrelSourceObjectAccess> m_sourceReader;
    const VrelDataSharing::VrelShortcutPair* m_shortcut;
    Groups m_groups;
    bool m_mapBuilt = false;
    bool m_groupsBuilt = false;
};

/// For a synchronisation: prefers the references that the corridor reference is built on already.
class VREL_EXPORT VrelRefCorridorSyncProvider : public VrelRefCorridorBaseLineProvider {
public:
    /// Both corridors must stay open while the provider lives.
    VrelRefCorridorSyncProvider(const VrelDbCorridor& source, const VrelDbCorridor& reference);

    const VrelDbCorridor* sourceCorridor() override { return m_sourceCorridor; }
    const VrelDbCorridor* referenceCorridor() const override { return m_referenceCorridor; }
    ZkDbObjectId findReferenceOfKey(const VrelDataShortcutKey* key, bool isAlignment) const override;

private:
    VREL_INTERNAL static bool isReferenceOfKey(const VrelDataShortcutKey* key, ZkDbObjectId object);

    const VrelDbCorridor* m_sourceCorridor;
    const VrelDbCorridor* m_referenceCorridor;
};
