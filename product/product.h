#pragma once

class ZkDbDatabase;

/// What the product's command modules do around the data-shortcut module.
namespace VrelProduct {

/// Registers creation, synchronisation and promotion for every object type, in place of whatever was
/// registered. References are created in the working drawing; the manager's flag chooses the command
/// settings.
void registerOperations();

/// Makes a drawing the working one, and activates the project that it is associated with.
void switchToDrawing(ZkDbDatabase* drawing);

}  // namespace VrelProduct
