#pragma once

#include <functional>
#include <optional>

#include "platform/base/drawing_settings.h"
#include "platform/base/shortcut_pair.h"
#include "references/messages.h"

namespace VrelDataSharing {

/// One run of a reference worker: the steps and messages that all eight have in common.
class ReferenceJob {
public:
    ReferenceJob(const VrelShortcutPair& shortcut, ZkDbDatabase* target, ZkDbObjectIdArray& ids,
                 bool printsMessages = true);

    const VrelShortcutPair& shortcut() const { return m_shortcut; }
    const VrelDataShortcutKey& key() const { return *m_shortcut.getKey(); }
    const std::wstring& name() const { return m_shortcut.getName(); }
    const std::wstring& description() const { return m_shortcut.getValue()->getDescription(); }
    ZkDbDatabase* target() const { return m_target; }

    /// Announces the job. False, with the reason printed, when the source is not available or there is no
    /// target.
    bool start() const;
    /// The reference that the target has already, reported as such; null when there is none.
    ZkDbObjectId findExisting() const;
    /// The same, appended to the ids.
    bool answerWithExisting() const;
    /// The opening of every worker: `start`, then the reference that the target has already. Answers the
    /// worker's result when that settles it: by default the existing id is appended, else `answerExisting`
    /// gives the answer.
    std::optional<bool> begin() const;
    std::optional<bool> begin(const std::function<bool(ZkDbObjectId existing)>& answerExisting) const;

    VrelDbTreeOid settingsNode(const VrelSettingsPaths& paths, bool useCommandSettings) const;

    /// Associates the target with the active project, unless it has one.
    void associate() const;
    /// Tells the utilities of a new reference, and answers whether they accept it.
    bool record(ZkDbObjectId reference) const;
    /// Records a new reference, and reports success or failure accordingly.
    bool finish(ZkDbObjectId reference) const;
    /// The usual end: associates, files the reference like its shortcut, and finishes.
    bool registerAndFinish(ZkDbObjectId reference) const;

    /// Both print their message and answer the worker's result. The first appends the id.
    bool succeed(ZkDbObjectId reference) const;
    bool fail() const;
    void print(MessageId message) const;
    void print(MessageId message, const std::wstring& argument) const;

private:
    const VrelShortcutPair& m_shortcut;
    ZkDbDatabase* m_target;
    ZkDbObjectIdArray& m_ids;
    bool m_printsMessages;
    std::wstring m_identity;
};

/// Whether a worker may act at all.
inline bool mayCreate(int enabled, const VrelShortcutPair& shortcut) {
    return enabled != 0 && shortcut.isValid();
}

/// The worker of the types that keep their body apart in `createDataReferenceImpl`.
template <class Ops>
bool createIfAllowed(int enabled, const VrelShortcutPair& shortcut, bool reserved, ZkDbDatabase* target,
                     ZkDbObjectIdArray& ids, bool useCommandSettings) {
    return mayCreate(enabled, shortcut) &&
           Ops::createDataReferenceImpl(shortcut, reserved, target, ids, useCommandSettings);
}

/// What each worker's `createReference` runs: its worker, enabled, with the type's own settings.
template <class Ops>
bool createWithTypeSettings(const VrelShortcutPair& shortcut, ZkDbDatabase* target, ZkDbObjectIdArray& ids) {
    return Ops::createDataReference(/*enabled=*/1, shortcut, /*reserved=*/false, target, ids,
                                    /*useCommandSettings=*/false);
}

/// The layer text of a drawing's settings for a class, as it stands; "0" without such settings.
std::wstring layerTextOf(const ZkDbDatabase* drawing, const ZkRxClass* cls);

/// The layer of the alignment settings with its modifier applied. Profiles and sample lines go onto it too.
std::wstring alignmentLayerOf(const ZkDbDatabase* drawing);

}  // namespace VrelDataSharing
