#include "platform/base/services.h"

#include "platform/os/immortal.h"

namespace {

bool registerBaseServices() {
    auto& services = dynamic_cast<ZkRxDictionary&>(*zkrxSysRegistry()->at(L"ServiceDictionary"));
    services.atPut(zkrxServiceKey<VrelBaseServices>(), std::make_unique<VrelBaseServices>());
    return true;
}

[[maybe_unused]] const bool kRegistered = registerBaseServices();

std::unique_ptr<VrelDrawingService>& drawingService() {
    static VrelOs::Immortal<std::unique_ptr<VrelDrawingService>> service;
    return *service;
}

}  // namespace

VrelDrawingServices VrelBaseServices::getDrawingServices(ZkDbDatabase* drawing) const {
    return {VrelShortcutValueStore::getStore(drawing)};
}

VrelDrawingService* getDrawingService() { return drawingService().get(); }

void setDrawingService(std::unique_ptr<VrelDrawingService> service) { drawingService() = std::move(service); }
