/*
 * Defines the runtime classes of the three surface types.
 */
#include "platform/objects/surface.h"

ZK_DEFINE_CLASS(VrelDbSurface);
ZK_DEFINE_CLASS(VrelDbSurfaceTin);
ZK_DEFINE_CLASS(VrelDbSurfaceGrid);
