#include "references/reference_job.h"

#include "datashortcut/operations.h"
#include "manager/access.h"
#include "platform/host/application.h"
#include "platform/objects/alignment.h"
#include "references/objects.h"

namespace VrelDataSharing {

Operations::~Operations() = default;

ReferenceJob::ReferenceJob(const VrelShortcutPair& shortcut, ZkDbDatabase* target, ZkDbObjectIdArray& ids,
                           bool printsMessages)
    : m_shortcut(shortcut),
      m_target(target),
      m_ids(ids),
      m_printsMessages(printsMessages),
      m_identity(shortcut.getKey() ? key().getShortcutId() : L"") {}

bool ReferenceJob::start() const {
    print(kMsgCreatingReference);
    if (!m_shortcut.isValid() || !m_shortcut.isKeyCurrent()) {
        print(kMsgSourceNotAvailable);
        return false;
    }
    return m_target != nullptr || fail();
}

ZkDbObjectId ReferenceJob::findExisting() const {
    const ZkDbObjectId existing = findReferenceIn(m_target, key());
    if (!existing.isNull())
        print(kMsgReferenceAlreadyExists);
    return existing;
}

bool ReferenceJob::answerWithExisting() const {
    const ZkDbObjectId existing = findExisting();
    if (!existing.isNull())
        m_ids.push_back(existing);
    return !existing.isNull();
}

std::optional<bool> ReferenceJob::begin() const {
    return begin([this](ZkDbObjectId existing) {
        m_ids.push_back(existing);
        return true;
    });
}

std::optional<bool> ReferenceJob::begin(
    const std::function<bool(ZkDbObjectId existing)>& answerExisting) const {
    if (!start())
        return false;
    if (const ZkDbObjectId existing = findExisting(); !existing.isNull())
        return answerExisting(existing);
    return std::nullopt;
}

VrelDbTreeOid ReferenceJob::settingsNode(const VrelSettingsPaths& paths, bool useCommandSettings) const {
    return findSettingsNode(m_target, paths.choose(useCommandSettings));
}

void ReferenceJob::associate() const {
    theManager().associateDrawing(m_target, /*onlyIfUnassociated=*/true, /*silent=*/false);
}

bool ReferenceJob::record(ZkDbObjectId reference) const {
    return activeUtils()->addReference(key().getSourceDrawingPath(), reference);
}

bool ReferenceJob::finish(ZkDbObjectId reference) const {
    return record(reference) ? succeed(reference) : fail();
}

bool ReferenceJob::registerAndFinish(ZkDbObjectId reference) const {
    associate();
    theManager().syncFolderFromShortcut(reference, m_shortcut);
    return finish(reference);
}

bool ReferenceJob::succeed(ZkDbObjectId reference) const {
    print(kMsgReferenceCreated);
    m_ids.push_back(reference);
    return true;
}

bool ReferenceJob::fail() const {
    print(kMsgReferenceCreationFailed);
    return false;
}

void ReferenceJob::print(MessageId message) const { print(message, m_identity); }

void ReferenceJob::print(MessageId message, const std::wstring& argument) const {
    if (m_printsMessages)
        zkutPrintf(loadMessage(message).text(), argument);
}

std::wstring layerTextOf(const ZkDbDatabase* drawing, const ZkRxClass* cls) {
    const VrelDbObjectPtr<VrelDbSettingsObject> settings(findClassSettingsObject(drawing, cls).id());
    return settings ? settings->getString(kLayerTextAttribute) : kDefaultLayer;
}

std::wstring alignmentLayerOf(const ZkDbDatabase* drawing) {
    const VrelDbTreeOid settings = findClassSettingsObject(drawing, VrelDbAlignment::desc());
    if (!settings)
        return kDefaultLayer;
    return expandNameTemplate(settings.getString(kLayerTextAttribute),
                              settings.getInteger(kLayerModifierAttribute),
                              settings.getString(kLayerModifierTextAttribute));
}

}  // namespace VrelDataSharing
