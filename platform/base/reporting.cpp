#include "platform/base/reporting.h"

#include "platform/os/immortal.h"

using VrelOs::Immortal;
using VrelOs::Sink;

Sink<std::wstring, VrelLogSeverity>& logSink() {
    static Immortal<Sink<std::wstring, VrelLogSeverity>> sink(
        [](const std::wstring& text, VrelLogSeverity severity) {
            if (severity >= kLogWarning)
                VrelOs::printErrorLine(text);
        });
    return *sink;
}

void logMessage(const std::wstring& text, VrelLogSeverity severity) { logSink().send(text, severity); }

void beginTraceScope(const std::wstring& name) { logMessage(L"begin " + name, kLogTrace); }

void endTraceScope(const std::wstring& name) { logMessage(L"end " + name, kLogTrace); }

Sink<VrelEventKind, std::wstring, std::wstring>& eventSink() {
    static Immortal<Sink<VrelEventKind, std::wstring, std::wstring>> sink(
        [](VrelEventKind, const std::wstring& subject, const std::wstring& message) {
            VrelOs::printErrorLine(subject + L": " + message);
        });
    return *sink;
}

void reportEvent(VrelEventKind kind, const std::wstring& subject, const std::wstring& message) {
    eventSink().send(kind, subject, message);
}

Sink<VrelMessageDialog>& dialogSink() {
    static Immortal<Sink<VrelMessageDialog>> sink([](const VrelMessageDialog& dialog) {
        VrelOs::printErrorLine(dialog.firstText + L": " + dialog.secondText);
    });
    return *sink;
}

void VrelMessageDialog::show() const { dialogSink().send(*this); }

Sink<std::uint64_t>& VrelProgress::sink() {
    static Immortal<Sink<std::uint64_t>> progress;
    return *progress;
}

void VrelProgress::setProgressTaskStatus(std::uint64_t done) { sink().send(done); }

void VrelProgress::setProgressEnd() { sink().send(kEnd); }
