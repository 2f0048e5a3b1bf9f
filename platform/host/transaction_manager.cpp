/*
 * Keeps a stack of undo steps: ending a nested transaction hands its steps to the enclosing one,
 * and aborting runs them newest first.
 */
#include "platform/host/transaction_manager.h"

void ZkDbTransactionManager::endTransaction() {
    if (m_running.empty())
        return;
    Transaction ended = std::move(m_running.back());
    // Popped before the loop, so that `onAbort` appends to the enclosing transaction; with none
    // left, it drops the steps.
    m_running.pop_back();
    for (auto& undo : ended.undo)
        onAbort(std::move(undo));
}

void ZkDbTransactionManager::abortTransaction() {
    if (m_running.empty())
        return;
    for (auto& undo = m_running.back().undo; !undo.empty(); undo.pop_back())
        undo.back()();
    m_running.pop_back();
}

void ZkDbTransactionManager::onAbort(std::function<void()> undo) {
    if (isRecording())
        m_running.back().undo.push_back(std::move(undo));
}
