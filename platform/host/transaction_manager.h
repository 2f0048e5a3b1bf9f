#pragma once

#include <functional>
#include <set>
#include <vector>

#include "platform/host/object_id.h"

/// The transactions of one drawing. They nest, and an abort undoes every object that was added, changed or
/// erased since the matching start.
class ZkDbTransactionManager {
public:
    void startTransaction() { m_running.emplace_back(); }
    void endTransaction();
    void abortTransaction();
    std::size_t numActiveTransactions() const { return m_running.size(); }

private:
    friend class ZkDbDatabase;
    friend class ZkDbObject;

    struct Transaction {
        std::vector<std::function<void()>> undo;
        std::set<ZkDbHandle> changed;
    };

    bool isRecording() const { return m_recordsUndo && !m_running.empty(); }
    bool isFirstChangeOf(ZkDbHandle handle) {
        return isRecording() && m_running.back().changed.insert(handle).second;
    }
    void onAbort(std::function<void()> undo);

    std::vector<Transaction> m_running;
    bool m_recordsUndo = true;
};
