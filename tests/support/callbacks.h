#pragma once

#include <gmock/gmock.h>

#include "datashortcut/fixer.h"
#include "datashortcut/manager.h"
#include "datashortcut/validator.h"

using namespace VrelDataSharing;

// A method without an action of its own returns gmock's default: false for a bool, an empty string
// for a `std::wstring`.
struct MockManagerCallbacks : VrelDataSharingManagerContextual {
    MockManagerCallbacks();

    MOCK_METHOD(bool, useAlternateFolderFinder, (), (override));
    MOCK_METHOD(void, updateView, (), (override));
    MOCK_METHOD(bool, handleReadOnlyProject, (const VrelFilename&), (override));
    MOCK_METHOD(bool, handleNoActiveProject, (), (override));
    MOCK_METHOD(bool, synchronizeReferencesEnabled, (ZkDbDatabase*, const ZkDbObjectId&, bool), (override));
    MOCK_METHOD(std::wstring, synchronizeReferencesNoneFound, (), (override));
    MOCK_METHOD(void, synchronizeReferencesDone, (), (override));
    MOCK_METHOD(void, synchronizeReferencesStart, (const ZkDbObjectIdArray&), (override));
    MOCK_METHOD(void, checkStorageVsDrawing, (bool, bool), (override));
    MOCK_METHOD(void, hasTransmittalStorageMismatch, (bool, bool), (override));
    MOCK_METHOD(void, removeShortcuts, (const VrelShortcutPair&), (override));
    MOCK_METHOD(void, createReferencesTime, (const VrelShortcutPair&, std::int64_t, const std::wstring&),
                (override));
    MOCK_METHOD(void, createReferencesResult, (const VrelShortcutList&), (override));
    MOCK_METHOD(std::wstring, getNoReferencesForPromotionMessage, (), (override));
    MOCK_METHOD(void, setShortcutProject, (const std::wstring&), (override));
    MOCK_METHOD(void, associateDrawing, (const std::wstring&), (override));
    MOCK_METHOD(void, reloadProjectOfDrawing, (std::int64_t, const std::wstring&), (override));
};

/// Stands behind the callbacks of every validator and fixer: what it answers, and what it has been asked or
/// told.
struct User {
    VrelRenameAnswer renameAnswer = kRenameAbort;
    std::vector<VrelUnresolvedAnswer> unresolvedAnswers;  ///< One for each question, then `kUnresolvedLeave`.
    bool confirms = false;
    bool keepsNames = true;
    // Read once for each fixer, when it is created, as is `drawing`.
    bool repairsOthers = false;
    VrelFilename drawing;
    std::function<bool(ZkDbObjectId)> acceptsReference;
    std::function<void()> onFileMissing;

    // In order of arrival, from validators and fixers alike; the callbacks only append, so it
    // grows over the whole test.
    std::vector<std::wstring> heard;
    /// What the utilities were told of the working drawing and its project.
    std::vector<std::wstring> projectChanges;
};

// The utilities keep a reference to `user`, not a copy.
std::shared_ptr<VrelDataSharingUtils> utilsFor(User& user);
