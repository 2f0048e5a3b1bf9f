#pragma once

#include <cstdint>
#include <string>

#include "platform/os/sink.h"

// The ways to the user and to the log. By default warnings, errors, events and dialogs go to the terminal,
// and traces and progress nowhere.

enum VrelLogSeverity { kLogTrace = 0, kLogInformation = 1, kLogWarning = 2, kLogError = 3 };

void logMessage(const std::wstring& text, VrelLogSeverity severity);
VrelOs::Sink<std::wstring, VrelLogSeverity>& logSink();

/// Both write a trace line to the log.
void beginTraceScope(const std::wstring& name);
void endTraceScope(const std::wstring& name);

class [[nodiscard]] VrelTraceScope {
public:
    explicit VrelTraceScope(std::wstring name) : m_name(std::move(name)) { beginTraceScope(m_name); }
    VrelTraceScope(const VrelTraceScope&) = delete;
    VrelTraceScope& operator=(const VrelTraceScope&) = delete;
    ~VrelTraceScope() { endTraceScope(m_name); }

private:
    std::wstring m_name;
};

enum VrelEventKind { kEventWarning = 2, kEventError = 4 };

/// Posts to the product's event list.
void reportEvent(VrelEventKind kind, const std::wstring& subject, const std::wstring& message);
VrelOs::Sink<VrelEventKind, std::wstring /*subject*/, std::wstring /*message*/>& eventSink();

struct VrelMessageDialog {
    enum Kind { kNone = 0, kInformation = 1, kError = 2 };
    enum Style { kPlain = 0, kOkButton = 8 };

    void show() const;

    Kind kind = kNone;
    std::wstring firstText;
    std::wstring secondText;
    Style style = kPlain;
};

VrelOs::Sink<VrelMessageDialog>& dialogSink();

namespace VrelProgress {

void setProgressTaskStatus(std::uint64_t done);
void setProgressEnd();

/// Receives each position, and `kEnd` at the end.
inline constexpr std::uint64_t kEnd = UINT64_MAX;
VrelOs::Sink<std::uint64_t>& sink();

}  // namespace VrelProgress
