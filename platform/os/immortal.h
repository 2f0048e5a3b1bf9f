#pragma once

#include <utility>

namespace VrelOs {

/// A process-wide object that is never destroyed, so that modules can still use it while they unload.
template <class T>
class Immortal {
public:
    template <class... Arguments>
    explicit Immortal(Arguments&&... arguments) : m_object(std::forward<Arguments>(arguments)...) {}
    ~Immortal() {}

    T& operator*() { return m_object; }
    T* operator->() { return &m_object; }

private:
    union {
        T m_object;
    };
};

}  // namespace VrelOs
