/*
 * Writes UTF-8 lines to the terminal and passes message boxes to a replaceable sink, whose
 * receiver has no say in the button answered.
 */
#include "platform/os/sink.h"

#include <cstdio>

#include "platform/os/immortal.h"
#include "platform/os/text.h"

namespace VrelOs {

void printLine(const std::wstring& text) { std::fputs((toUtf8(text) + '\n').c_str(), stdout); }

void printErrorLine(const std::wstring& text) { std::fputs((toUtf8(text) + '\n').c_str(), stderr); }

Sink<std::wstring, std::wstring>& messageBoxSink() {
    // Until it is replaced, the receiver prints `title: body` to standard error.
    static Immortal<Sink<std::wstring, std::wstring>> sink(
        [](const std::wstring& body, const std::wstring& title) { printErrorLine(title + L": " + body); });
    return *sink;
}

int showMessageBox(const std::wstring& body, const std::wstring& title) {
    messageBoxSink().send(body, title);
    return kMessageBoxOk;
}

}  // namespace VrelOs
