/*
 * Builds the process-wide manager, carries out its setup on first use, and switches it between a
 * default and an alternative environment. An environment is a contextual object and a utils
 * object; the manager owns the contextuals and lends its implementation a plain pointer to the
 * active one. While the default is in use, setUserEnvironment merely stores an alternative, and
 * setUseAlternative(true) must follow to bring it into play. m_activeUtils points at one of two
 * members and so also records which environment is active.
 */
#include "datashortcut/manager.h"

#include <atomic>
#include <mutex>

#include "datashortcut/manager_impl.h"
#include "platform/base/callbacks.h"
#include "platform/objects/land.h"
#include "platform/objects/networks.h"
#include "platform/objects/plan_production.h"
#include "platform/objects/roadway.h"
#include "platform/os/scope_exit.h"

namespace VrelDataSharing {
namespace {

bool gManagerInitialized = false;

class QmxRegisteringDependencies : public QmxRegisteringDependenciesAbstract {
    void loadDependencies() override {
        VrelLand::registerDependencies();
        VrelNetwork::registerDependencies();
        VrelPlanProd::registerDependencies();
        VrelPressurePipes::registerDependencies();
        VrelRoadway::registerDependencies();
    }
};

}  // namespace

VrelDataSharingManager::VrelDataSharingManager()
    : m_utilsData(std::make_shared<VrelDataSharingUtilsData>()),
      m_defaultUtils(std::make_shared<VrelDataSharingUtils>(m_utilsData)),
      m_defaultContextual(std::make_unique<VrelDataSharingManagerContextual>()),
      m_impl(std::make_unique<VrelDataSharingManagerImpl>(m_defaultContextual.get(), m_defaultUtils)),
      m_activeUtils(&m_defaultUtils) {}

// At process exit the module's statics go before its unload handler runs, and the host's statics may still
// call in between.
VrelDataSharingManager::~VrelDataSharingManager() { VrelDataSharingUtils::unregisterCallbacks(); }

VrelDataSharingManager* VrelDataSharingManager::getInstance() {
    // Another thread that asks during the first use waits until it is done. The thread doing it, which the
    // working-folder list calls back into, gets the manager at once. Both outlive the manager.
    static std::recursive_mutex firstUse;
    static std::atomic<bool> ready = false;
    static VrelDataSharingManager manager;
    // The acquire load pairs with the release store below: a thread that reads true also sees
    // everything the setup wrote, and needs no lock.
    if (ready.load(std::memory_order_acquire))
        return &manager;

    const std::lock_guard lock(firstUse);
    if (!gManagerInitialized) {
        // Set before the setup starts. A nested call on this thread passes the recursive mutex,
        // and would run the setup again if the flag were still false.
        gManagerInitialized = true;
        const VrelOs::ScopeExit done([] { ready.store(true, std::memory_order_release); });
        manager.m_impl->setWorkingFolderConfig();
        manager.m_impl->startDataObjectFiler();
        std::unique_ptr<QmxRegisteringDependenciesAbstract> registrar =
            std::make_unique<QmxRegisteringDependencies>();
        registerDependencies(registrar);
    }
    return &manager;
}

void VrelDataSharingManager::setUserEnvironment(std::unique_ptr<VrelDataSharingManagerContextual>& contextual,
                                                std::shared_ptr<VrelDataSharingUtils> utils) {
    m_alternativeContextual = std::move(contextual);
    m_alternativeUtils = std::move(utils);
    if (m_activeUtils != &m_alternativeUtils)
        return;
    if (m_alternativeContextual && m_alternativeUtils) {
        // The former contextual was destroyed by the move above, so the implementation's plain
        // pointer must be renewed before it is used again.
        m_impl->m_contextual = m_alternativeContextual.get();
    } else {
        setUseAlternative(false);
    }
}

bool VrelDataSharingManager::setUseAlternative(bool alternative) {
    // Refused unless both halves of the alternative are present; going back to the default always
    // succeeds.
    if (alternative && (!m_alternativeContextual || !m_alternativeUtils))
        return false;
    m_impl->m_contextual = (alternative ? m_alternativeContextual : m_defaultContextual).get();
    m_activeUtils = alternative ? &m_alternativeUtils : &m_defaultUtils;
    m_impl->m_utils = *m_activeUtils;
    m_impl->startDataObjectFiler();
    return true;
}

}  // namespace VrelDataSharing
