/*
 * Builds a corridor in a target drawing as a data reference to a source corridor. The creator
 * checks the context, has the provider map the source's baselines to references, copies the
 * corridor through that map, and then adds the copy and marks it as a reference. The provider is
 * made on first use and stays in the context, so the opened source, the groups and the map are
 * shared by later calls. A file-wide flag lets a creation that uses command settings leave out the
 * association of the drawing.
 */
#include "datashortcut/corridor_creation.h"

#include <fmt/printf.h>
#include <fmt/xchar.h>

#include "manager/access.h"
#include "platform/base/reference_registry.h"
#include "references/messages.h"

using namespace VrelDataSharing;
using Context = VrelCorridorCreationContext;

namespace {

bool gSkipCorridorNotification = false;

// The provider takes over the context's drawing and shortcut when it is made. Changing either in
// the context afterwards does not reach it.
VrelRefCorridorCreateProvider& providerOf(Context& context) {
    if (!context.m_provider)
        context.m_provider =
            std::make_unique<VrelRefCorridorCreateProvider>(context.m_database, context.m_shortcut);
    return *context.m_provider;
}

std::unique_ptr<VrelDbCorridor> makeCorridor(const Context& context) {
    auto corridor = std::make_unique<VrelDbCorridor>();
    corridor->setDatabaseDefaults(*context.m_database);
    corridor->setLayer(context.m_layer);
    corridor->setDescription(context.m_description);
    corridor->setStyleId(context.m_styleId);

    // The node supplies just the code set and the section style; the corridor's main style has
    // already come from the context.
    VrelDbTreeOid node = findSettingsNode(context.m_database, VrelRoadway::kSettings.command);
    if (!node)
        node = findSettingsNode(context.m_database, VrelRoadway::kCreateCorridorSettings, /*orParent=*/true);
    corridor->setCodeSetId(node.getObjectId(VrelRoadway::kCodeSetSetting));
    corridor->setSectionStyleId(node.getObjectId(VrelRoadway::kSectionStyleSetting));
    return corridor;
}

// Appends a counter until no corridor in the drawing has the name. If "Road" and "Road - (1)" are
// taken, the result is "Road - (2)". The name is expanded first, so that the counter is added to
// the final text and the comparison uses it too.
void makeUniqueName(const Context& context, VrelDbCorridor& corridor) {
    std::wstring base = context.m_name;
    corridor.expandName(base);
    std::wstring name = base;
    for (int counter = 1;
         !VrelDbEntityBase::findObjectIdByName(VrelDbCorridor::desc(), name, context.m_database).isNull();
         ++counter)
        name = base + fmt::sprintf(L" - (%d)", counter);
    corridor.setName(name);
}

// Requires a corridor that is already in a drawing, because the registry entry needs its object id
// and database.
void makeReference(VrelDbCorridor& corridor, const VrelShortcutPair& shortcut, const VrelDbCorridor& source) {
    corridor.setReferenceFlags(/*readOnly=*/false, /*editable=*/true);
    corridor.setReferenceKey(*shortcut.getKey());
    corridor.setDataReference(true);
    corridor.setSourceObject(source);
    corridor.setSecondOptionFlag(false);

    VrelDataShortcutKey& key = *corridor.getReferenceKey();
    // The handle comes from the shortcut's value, not from its key. The key is refreshed after
    // that, before its registry value and code are recorded below.
    key.setHandle(shortcut.getValue()->getHandle());
    key.refresh();
    key.setCurrent(true);
    if (VrelReferenceRegistry* const registry = getReferenceRegistry(corridor.database()))
        registry->recordReference(corridor.objectId(), key.getRegistryValue(), key.getRegistryCode());
}

void finishCreation(const Context& context, VrelDbCorridor& corridor, const VrelDbCorridor& source,
                    bool useCommandSettings) {
    corridor.setUpAfterAdding();
    corridor.setOptionFlag(true);
    makeReference(corridor, *context.m_shortcut, source);
    // The flag is read, and thereby cleared, only when command settings are in use. Otherwise the
    // first condition decides, and a flag that was set stays for a later creation.
    if (!useCommandSettings || !takeSkipCorridorNotification())
        theManager().associateDrawing(corridor.database(), /*onlyIfUnassociated=*/true, /*silent=*/false);
    corridor.update();
}

}  // namespace

void setSkipCorridorNotification(bool skip) { gSkipCorridorNotification = skip; }

// Reading resets the flag to false, so setting it once affects one creation at most.
bool takeSkipCorridorNotification() { return std::exchange(gSkipCorridorNotification, false); }

bool Context::isValid() const {
    return m_shortcut && m_shortcut->isValid() && m_styleId.isValid() && !m_name.empty() &&
           !m_layer.empty() && m_database;
}

// Filling the map can create alignment and profile references in the target drawing, so this is
// more than a getter. Null means that the mapping failed.
VrelRefCorridorCreateProvider* Context::getBaseLineProvider() {
    return providerOf(*this).fillIdMap(m_useCommandSettings) ? m_provider.get() : nullptr;
}

// Needs the groups but not the map, so baseline names can be queried without creating references.
VrelCorridorBaseLineResolver* Context::getBaseLineResolver() {
    return providerOf(*this).buildBaseLineGroups() ? m_provider.get() : nullptr;
}

bool VrelCorridorReferenceCreator::create(bool useCommandSettings) {
    // The context is validated before the provider is requested, since the mapping works with its
    // drawing and shortcut.
    VrelRefCorridorCreateProvider* const provider =
        m_context && m_context->isValid() ? m_context->getBaseLineProvider() : nullptr;
    if (!provider)
        return false;
    std::unique_ptr<VrelDbCorridor> corridor = makeCorridor(*m_context);
    corridor->setUpBeforeAdding();

    // A provider is returned only after its map was filled from the source corridor, so the
    // pointer is not null here.
    const VrelDbCorridor& source = *provider->sourceCorridor();
    // A source that is out of date produces a warning and does not stop the creation.
    if (source.isOutOfDate()) {
        reportEvent(kEventWarning, loadMessage(kMsgSourceCorridorOutOfDateTitle).format(source.name()),
                    loadMessage(kMsgSourceCorridorOutOfDate).format(source.name()));
    }
    // On failure the corridor, not yet in the drawing, is deleted with its unique_ptr. References
    // already created for its baselines are left for the caller's transaction to roll back.
    if (!VrelRoadway::copyCorridor(*provider, source, *corridor))
        return false;
    makeUniqueName(*m_context, *corridor);

    // Ownership passes to the drawing here and the unique_ptr is empty afterwards, so the rest
    // works with added.
    const auto added = QelBase::addToDatabase(std::move(corridor), *m_context->m_database);
    if (!added)
        return false;
    finishCreation(*m_context, *added, source, useCommandSettings);
    m_corridorId = added->objectId();
    return true;
}
