#include "platform/base/resource_string.h"

#include <fmt/printf.h>
#include <fmt/xchar.h>

namespace {

constexpr std::pair<unsigned, std::wstring_view> kLandTexts[] = {
    {8772, L"The object \"%s\" has the recorded handle, but the shortcut does not match by handle. Use it?"},
    {8773, L"The object \"%s\" was found only by its name and type. Use it?"},
    {8787, L"Creating a reference to %s"},
    {8788, L"The source of %s is not available"},
    {8789, L"The reference to %s could not be created"},
    {8790, L"The drawing already has a reference to %s"},
    {8791, L"Created the reference to %s"},
    {8792, L"Source corridor %s is out of date"},
    {8793, L"Rebuild the corridor %s in its own drawing, then synchronize the reference."},
    {8794, L"The baseline on the alignment %s has no reference in this drawing, and none could be created."},
};

}  // namespace

QelResString::QelResString(std::wstring_view module, unsigned id) {
    for (const auto& [textId, text] : kLandTexts) {
        if (module == L"VrelLand130" && textId == id)
            m_text = text;
    }
}

std::wstring QelResString::format(const std::wstring& argument) const {
    return fmt::sprintf(m_text, argument);
}
