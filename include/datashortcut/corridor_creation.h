#pragma once

#include "datashortcut/baseline_providers.h"

/// Describes one corridor reference to be created. Main thread only.
struct VREL_EXPORT VrelCorridorCreationContext {
    /// A valid shortcut and style, a name, a layer and a drawing.
    bool isValid() const;
    /// The context's provider with its map built, which creates the missing references; null when that fails.
    VrelRefCorridorCreateProvider* getBaseLineProvider();
    /// The same object with only its groups collected, which changes nothing; null when that fails.
    VrelCorridorBaseLineResolver* getBaseLineResolver();

    const VrelDataSharing::VrelShortcutPair* m_shortcut = nullptr;
    /// Gets a " - (1)", " - (2)" and so on when the drawing has a corridor of that name.
    std::wstring m_name;
    std::wstring m_description;
    std::wstring m_layer;
    std::wstring m_secondLayer;
    ZkDbDatabase* m_database = nullptr;
    ZkDbObjectId m_styleId;
    std::unique_ptr<VrelRefCorridorCreateProvider> m_provider;
    bool m_useCommandSettings = false;
};

struct VREL_EXPORT VrelCorridorReferenceCreator {
    /// Leaves the new corridor's id in `m_corridorId`. Run it in a transaction, to be aborted when it answers
    /// false.
    bool create(bool useCommandSettings);

    ZkDbObjectId m_corridorId;
    VrelCorridorCreationContext* m_context = nullptr;
};

/// Once set, the next creation with the command settings does not associate the drawing with the project.
VREL_EXPORT void setSkipCorridorNotification(bool skip);
/// Answers that flag and clears it.
VREL_EXPORT bool takeSkipCorridorNotification();
