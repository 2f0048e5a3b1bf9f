/*
 * Makes the strategy that merges folders for a given kind, and holds the one handed in until
 * another replaces it.
 */
#include "datashortcut/folder_manager.h"
#include "datashortcut/merge_strategy.h"

std::unique_ptr<ShortcutFolderMergeStrategy> VrelDataShortcutFolderManager::createMergeStrategy(
    ShortcutFolderMergeKind kind) {
    switch (kind) {
        case kMergeSameName: return std::make_unique<ShortcutFolderMergeSameName>();
        case kKeepBoth: return std::make_unique<ShortcutFolderKeepBoth>();
    }
    // Reached only by a value outside the listed kinds.
    return nullptr;
}

void VrelDataShortcutFolderManager::setMergeStrategy(
    std::unique_ptr<ShortcutFolderMergeStrategy>&& strategy) {
    m_mergeStrategy = std::move(strategy);
}
