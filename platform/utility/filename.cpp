/*
 * Takes apart, joins and normalizes a path held as text, and asks `VrelOs` about the file it
 * names. Nothing is cached, so each status query sees the disk as it is then. Joining and removing
 * components work on the text as it stands, while `makeAbsolute` and `normalizeFolder` also
 * normalize it.
 */
#include "platform/utility/filename.h"

#include "platform/os/native_path.h"
#include "platform/os/path_text.h"

VrelFilename VrelFilename::operator+(std::wstring_view component) const {
    return VrelFilename(VrelOs::joinPath(m_text, component));
}

VrelFilename& VrelFilename::operator+=(std::wstring_view component) { return *this = *this + component; }

std::wstring VrelFilename::leafName() const {
    const auto names = VrelOs::namesOf(m_text);
    return names.empty() ? std::wstring() : std::wstring(names.back());
}

std::wstring VrelFilename::extension() const {
    const std::wstring leaf = leafName();
    const std::size_t dot = leaf.rfind(L'.');
    // The dot is included: `a.tar.gz` gives `.gz`, and `.profile` gives all of itself.
    return dot == std::wstring::npos ? std::wstring() : leaf.substr(dot);
}

VrelFilename VrelFilename::folder() const {
    VrelFilename parent = *this;
    parent.removeLastComponent();
    return parent;
}

std::vector<std::wstring> VrelFilename::splitComponents() const {
    std::vector<std::wstring> components;
    if (VrelOs::isAbsolutePath(m_text))
        components.emplace_back(VrelOs::rootOf(m_text));
    for (const std::wstring_view name : VrelOs::namesOf(m_text))
        components.emplace_back(name);
    return components;
}

void VrelFilename::removeLastComponent() {
    const auto names = VrelOs::namesOf(m_text);
    if (names.empty())
        return;
    // The names are views into `m_text`, so the pointer difference is where the last one starts.
    // In `/a//b` that is 4, which leaves `/a//` for the loop to trim.
    m_text.resize(static_cast<std::size_t>(names.back().data() - m_text.data()));
    // "/a//b" lies in "/a", not in "/a/".
    while (VrelOs::withoutTrailingSeparator(m_text).size() < m_text.size())
        m_text.resize(VrelOs::withoutTrailingSeparator(m_text).size());
}

void VrelFilename::normalize() { m_text = VrelOs::normalizePath(m_text); }

void VrelFilename::normalizeFolder() {
    normalize();
    // An empty path stays empty, and `back()` must not be called on it.
    if (!empty() && !VrelOs::isSeparator(m_text.back()))
        m_text += VrelOs::separatorOf(m_text);
}

// On failure the path is left unchanged. On success it is normalized, even if it was absolute
// already.
bool VrelFilename::makeAbsolute(const VrelFilename& base) {
    if (!VrelOs::isAbsolutePath(m_text)) {
        if (empty() || !VrelOs::isAbsolutePath(base.m_text))
            return false;
        *this = base + m_text;
    }
    normalize();
    return true;
}

bool VrelFilename::exists() const { return VrelOs::fileStatus(m_text).exists(); }

bool VrelFilename::isAccessible() const { return VrelOs::isReadable(m_text); }

std::optional<VrelOs::FileStatus> VrelFilename::getAttributeData() const {
    const VrelOs::FileStatus status = VrelOs::fileStatus(m_text);
    return status.exists() ? std::optional(status) : std::nullopt;
}

VrelFilename VrelFilename::canonical() const { return VrelFilename(VrelOs::canonicalPath(m_text)); }
