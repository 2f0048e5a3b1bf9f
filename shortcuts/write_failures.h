#pragma once

#include <exception>
#include <utility>

#include "datashortcut/errors.h"

namespace VrelDataSharing {

/// Lets a run over many shortcuts finish past a shortcut file that cannot be written. With its default
/// callback object the store throws for such a file; the run catches that for the one shortcut, does all the
/// rest, and then throws the first one it caught, so that a caller that shows it still does.
class VrelWriteFailures {
public:
    /// Runs the action, and answers whether it came back. When the store throws that a shortcut file could
    /// not be written, the first such exception is kept and false answered; any other exception leaves.
    template <class Action>
    bool attempt(Action&& action) {
        try {
            std::forward<Action>(action)();
            return true;
        } catch (const DataShortcutAPIException& failure) {
            if (failure.m_code != kWriteAccessDenied && failure.m_code != kWriteFailed)
                throw;
            if (!m_first)
                m_first = std::current_exception();
            return false;
        }
    }

    /// Throws the first exception kept, and forgets it; does nothing when none was kept.
    void rethrowFirst() {
        if (m_first)
            std::rethrow_exception(std::exchange(m_first, nullptr));
    }

private:
    std::exception_ptr m_first;
};

}  // namespace VrelDataSharing
