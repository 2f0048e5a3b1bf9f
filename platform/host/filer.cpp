#include "platform/host/filer.h"

#include <fmt/core.h>

#include "platform/host/database.h"

namespace {

constexpr wchar_t kForeignMark = L'x';

}  // namespace

void ZkDbFiler::field(const char* name, std::wstring& text) {
    if (isReading()) {
        text = VrelWin32Utils::getXmlStringAttribute(m_element, name);
    } else if (!text.empty()) {
        VrelWin32Utils::setXmlStringAttribute(m_element, name, text);
    }
}

void ZkDbFiler::field(const char* name, bool& flag) {
    std::wstring text = flag ? L"true" : L"";
    field(name, text);
    flag = text == L"true";
}

void ZkDbFiler::field(const char* name, double& number) {
    std::wstring text = isReading() ? L"" : VrelOs::fromUtf8(fmt::format("{}", number));
    field(name, text);
    number = parsed<double>(text);
}

void ZkDbFiler::field(const char* name, ZkDbObjectId& id) {
    std::wstring text;
    if (id.isForeign())
        text = kForeignMark + std::to_wstring(id.handle());
    if (id.database() == &m_drawing)
        text = std::to_wstring(id.handle());
    field(name, text);
    if (!isReading())
        return;

    if (text.starts_with(kForeignMark)) {
        id = ZkDbObjectId::foreign(parsed<ZkDbHandle>(text.substr(1)));
    } else {
        id = text.empty() ? ZkDbObjectId() : m_drawing.idOf(parsed<ZkDbHandle>(text));
    }
}
