#pragma once

#include <memory>
#include <string>

#include "platform/base/value_store.h"

struct VrelDrawingServices {
    VrelShortcutValueStore* valueStore = nullptr;
};

/// Stands in the host's "ServiceDictionary" under `zkrxServiceKey<VrelBaseServices>()`.
class VrelBaseServices : public ZkRxObject {
public:
    virtual VrelDrawingServices getDrawingServices(ZkDbDatabase* drawing) const;
};

/// A document-management system that looks after drawing files, supplied by the embedding program.
class VrelDrawingService {
public:
    virtual ~VrelDrawingService() = default;

    /// Whether the system can be used; with `refresh`, asked anew.
    virtual bool queryState(bool refresh) = 0;
    /// Whether it manages the drawing, and if so whether that is checked out and by whom.
    virtual bool queryDrawing(const std::wstring& path, bool& checkedOut, std::wstring& user) = 0;
};

/// Null until one is set.
VrelDrawingService* getDrawingService();
void setDrawingService(std::unique_ptr<VrelDrawingService> service);
