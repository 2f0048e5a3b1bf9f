#pragma once

/// The module is built with hidden visibility: other modules see only what carries this mark.
#define VREL_EXPORT __attribute__((visibility("default")))

/// Keeps a member of an exported class inside the module.
#define VREL_INTERNAL __attribute__((visibility("hidden")))
