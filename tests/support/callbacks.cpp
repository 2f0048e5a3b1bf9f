/*
 * Connects validators, fixers and the sharing utilities to a test's `User`: questions are answered
 * from its fields, and notifications are appended to its lists as text. `utilsFor` creates the
 * utilities, whose factory methods put callback objects on the validators and fixers they make.
 * All of these hold a reference to the same `User`, which must therefore outlive them.
 */
#include "tests/support/callbacks.h"

namespace {

struct ValidatorCallbacks : VrelDataObjectValidatorContextual {
    explicit ValidatorCallbacks(User& behind) : user(behind) {}

    void onShortcutFileMissing(const std::wstring&, const std::wstring& name) override {
        // Recorded before the hook runs, so `onFileMissing` already finds this message in `heard`.
        user.heard.push_back(L"file missing: " + name);
        // Calling an empty `std::function` would throw `std::bad_function_call`.
        if (user.onFileMissing)
            user.onFileMissing();
    }
    void onSourceObjectMissing(const VrelShortcutPair& pair) override {
        user.heard.push_back(L"object missing: " + pair.getName());
    }
    void onShortcutRemoved(const VrelShortcutPair& pair) override {
        user.heard.push_back(L"removed: " + pair.getName());
    }
    // The fixer's callback of the same name writes "published: " instead, so `heard` shows which
    // of the two spoke; "removed: " is the same in both.
    void onDependenciesMissing(const VrelShortcutPair&, const std::wstring& names) override {
        user.heard.push_back(L"lacks: " + names);
    }
    void onValidationEnd(std::uint64_t& checked, std::uint64_t& total) override {
        user.heard.push_back(L"checked " + std::to_wstring(checked) + L" of " + std::to_wstring(total));
    }
    VrelRenameAnswer askSourceObjectRenamed(const std::wstring& was, const std::wstring& is,
                                            const VrelShortcutPair&, int&) override {
        user.heard.push_back(was + L" is now " + is + L'?');
        return user.renameAnswer;
    }

    User& user;
};

struct FixerCallbacks : VrelDataReferenceFixerContextual {
    // The drawing and `repairsOthers` are copied here, so they must be set before the fixer is
    // created. The other answers are read at the time of the question.
    explicit FixerCallbacks(User& behind) : user(behind) {
        m_sourceDrawingPath = user.drawing;
        m_repairOtherShortcuts = user.repairsOthers;
    }

    bool keepReferenceName(const VrelDataShortcutValue*, const std::wstring&, const std::wstring&) override {
        return user.keepsNames;
    }
    void onReferenceRepaired(VrelReferenceRepairCode code, const std::wstring& name, const std::wstring&,
                             const VrelDataShortcutValue*) override {
        user.heard.push_back(L"repaired " + name + L": " + std::to_wstring(code));
    }
    void onSourceDrawingNotOpened() override { user.heard.push_back(L"not opened"); }
    void onReferenceUnresolved() override { user.heard.push_back(L"unknown reference"); }
    void onShortcutRemoved(const VrelShortcutPair& pair) override {
        user.heard.push_back(L"removed: " + pair.getName());
    }
    void onDependenciesMissing(const VrelShortcutPair&, const std::wstring& names) override {
        user.heard.push_back(L"published: " + names);
    }
    bool confirmSourceObject(const std::wstring&) override {
        user.heard.push_back(L"confirm?");
        return user.confirms;
    }
    VrelUnresolvedAnswer askUnresolvedShortcut(const VrelDataShortcutValue*, bool) override {
        user.heard.push_back(L"unresolved?");
        // Answers are used up from the front, so those that one fixer leaves go to the next one
        // for the same user.
        if (user.unresolvedAnswers.empty())
            return kUnresolvedLeave;
        // Copied first, because erasing the front element destroys what a reference to it would
        // name.
        const VrelUnresolvedAnswer answer = user.unresolvedAnswers.front();
        user.unresolvedAnswers.erase(user.unresolvedAnswers.begin());
        return answer;
    }

    User& user;
};

struct UserUtils : VrelDataSharingUtils {
    explicit UserUtils(User& behind)
        : VrelDataSharingUtils(VrelDataSharingManager::getInstance()->getUtilsData()), user(behind) {}

    // Without a function in `acceptsReference`, the answer is true for whatever reference comes.
    bool addReference(const std::wstring&, const ZkDbObjectId& reference) override {
        return !user.acceptsReference || user.acceptsReference(reference);
    }
    void drawingProjectChanged(std::int32_t, bool associated, std::int32_t) override {
        user.projectChanges.push_back(associated ? L"associated" : L"activated");
    }
    std::unique_ptr<VrelDataObjectValidator> createDataObjectValidator() override {
        // The base class builds the validator as usual; only the object that receives its
        // callbacks is exchanged, with a new one for each validator.
        auto validator = VrelDataSharingUtils::createDataObjectValidator();
        validator->setContextual(std::make_unique<ValidatorCallbacks>(user));
        return validator;
    }
    std::unique_ptr<VrelDataReferenceFixer> createDataReferenceFixer() override {
        auto fixer = VrelDataSharingUtils::createDataReferenceFixer();
        fixer->setContextual(std::make_unique<FixerCallbacks>(user));
        return fixer;
    }

    User& user;
};

}  // namespace

MockManagerCallbacks::MockManagerCallbacks() {
    // gmock would otherwise answer false for a bool. `ON_CALL` sets no expectation, and a test can
    // still override it.
    ON_CALL(*this, synchronizeReferencesEnabled).WillByDefault(testing::Return(true));
}

std::shared_ptr<VrelDataSharingUtils> utilsFor(User& user) { return std::make_shared<UserUtils>(user); }
