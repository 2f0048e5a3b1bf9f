/*
 * Declares a common surface class with TIN and grid variants, so that a test for `VrelDbSurface`
 * matches both.
 */
#pragma once

#include "platform/base/entity_base.h"

class VrelDbSurface : public ZkDbDerived<VrelDbSurface, VrelDbEntityBase> {
public:
    static ZkRxClass* desc();
};

class VrelDbSurfaceTin : public ZkDbDerived<VrelDbSurfaceTin, VrelDbSurface> {
public:
    static ZkRxClass* desc();
};

class VrelDbSurfaceGrid : public ZkDbDerived<VrelDbSurfaceGrid, VrelDbSurface> {
public:
    static ZkRxClass* desc();
};
