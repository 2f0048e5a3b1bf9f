#include "platform/base/shared_text.h"

#include "platform/os/path_text.h"

std::size_t VrelSharedText::pathHash() const {
    if (!m_shared)
        return VrelOs::hashPathNoCase({});
    // Tasks that hash one text at once find the same value, so either may keep it.
    if (m_shared->pathHashed.load(std::memory_order_acquire))
        return m_shared->pathHash.load(std::memory_order_relaxed);
    const std::size_t hash = VrelOs::hashPathNoCase(m_shared->text);
    m_shared->pathHash.store(hash, std::memory_order_relaxed);
    m_shared->pathHashed.store(true, std::memory_order_release);
    return hash;
}
