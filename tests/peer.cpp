// A second user of a project, for the tests that need another process.

#include <atomic>
#include <cstdio>
#include <thread>
#include <vector>

#include "datashortcut/manager.h"
#include "platform/base/entity_base.h"
#include "platform/host/database.h"

using namespace VrelDataSharing;

namespace {

VrelDataSharingManager& manager() { return *VrelDataSharingManager::getInstance(); }

/// Prints what a new process finds of the user's last project.
int describe(ZkDbDatabase& drawing) {
    const auto& surfaces =
        manager().getShortcutFolderManager().getRootFolder(kTypeSurfaceTin, kAlignTypeNone)->m_children;
    std::wstring line = manager().getActiveProjectFolder().leafName() + L", " +
                        std::to_wstring(manager().getNumberOfDataShortcuts()) + L" shortcuts";
    for (const auto& folder : surfaces)
        line += L", " + folder->m_name + L" holds " + std::to_wstring(folder->m_shortcuts.size());
    line += manager().getAssociatedProjectUuid(&drawing) == manager().getShortcutProjectUuid()
                ? L", associated"
                : L"";
    VrelOs::printLine(line);
    return 0;
}

int publishOneByOne(ZkDbDatabase& drawing) {
    for (const ZkDbObjectId id : drawing.objectIds(VrelDbEntityBase::desc())) {
        if (!manager().publishDataShortcuts(&drawing, {id}))
            return 1;
    }
    return 0;
}

/// Rewrites a file of every kind until it is killed. It prints a line when it begins.
[[noreturn]] void rewriteForEver(ZkDbDatabase& drawing) {
    VrelShortcutList shortcuts;
    manager().getDataShortcuts(shortcuts, /*missingFilesOnly=*/false);
    VrelDataShortcutFolderManager& tree = manager().getShortcutFolderManager();
    const VrelFilename project = manager().getActiveProjectFolder();
    VrelOs::printLine(L"rewriting");
    std::fflush(stdout);
    for (unsigned round = 0;; ++round) {
        const std::wstring text(round % 2 == 0 ? 10 : 100'000, L'x');
        VrelDataShortcutValue value = *shortcuts.front().getValue();
        value.setDescription(text);
        manager().updateDataShortcut(shortcuts.front(), nullptr, &value);
        VrelDataSharingUtils::updateProjectHistory(project.text(), text, text);
        tree.renameFolder(tree.getRootFolder(kTypeSurfaceTin, kAlignTypeNone)->m_children.front().get(),
                          text);
        tree.save();
        manager().setActiveProject(project, text, L"");
        drawing.save();
    }
}

/// Asks for the manager on many threads at once, before anything else in the process has. Each must find
/// its working-folder list and its store made.
int useFirstOnManyThreads() {
    constexpr int kThreads = 16;
    std::vector<std::jthread> threads;
    std::atomic<bool> go = false;
    std::atomic<int> unready = 0;
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back([&] {
            go.wait(false);
            VrelDataSharingManager& found = manager();
            if (found.getShortcutsConfigFile().empty() || !found.isShortcutsLoaded())
                ++unready;
        });
    }
    go = true;
    go.notify_all();
    threads.clear();
    return unready;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::string_view(argv[1]) == "first-use")
        return useFirstOnManyThreads();
    const auto drawing =
        argc == 3 ? ZkDbDatabase::readFile(VrelFilename(VrelOs::fromUtf8(argv[2]))) : nullptr;
    if (!drawing)
        return 2;
    manager().reloadWorkingFolder();
    const std::string_view task = argv[1];
    if (task == "rewrite")
        rewriteForEver(*drawing);
    return task == "publish" ? publishOneByOne(*drawing) : describe(*drawing);
}
