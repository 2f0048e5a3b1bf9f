#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <utility>

namespace VrelOs {

/// An output channel whose receiver the embedding program can replace. Any thread may send; the receiver
/// is entered by one thread at a time. Without a receiver, what is sent is dropped.
template <class... Arguments>
class Sink {
public:
    using Receiver = std::function<void(const Arguments&...)>;

    explicit Sink(Receiver receiver = {}) : m_receiver(std::move(receiver)) {}

    /// Answers the receiver that was in place.
    Receiver replace(Receiver receiver) {
        const std::scoped_lock lock(m_mutex);
        return std::exchange(m_receiver, std::move(receiver));
    }

    void send(const Arguments&... arguments) {
        const std::scoped_lock lock(m_mutex);
        if (m_receiver)
            m_receiver(arguments...);
    }

private:
    std::recursive_mutex m_mutex;
    Receiver m_receiver;
};

/// Redirects a sink for the length of a scope.
template <class... Arguments>
class [[nodiscard]] SinkRedirection {
public:
    SinkRedirection(Sink<Arguments...>& sink, typename Sink<Arguments...>::Receiver receiver)
        : m_sink(sink), m_previous(sink.replace(std::move(receiver))) {}
    SinkRedirection(const SinkRedirection&) = delete;
    SinkRedirection& operator=(const SinkRedirection&) = delete;
    ~SinkRedirection() { m_sink.replace(std::move(m_previous)); }

private:
    Sink<Arguments...>& m_sink;
    typename Sink<Arguments...>::Receiver m_previous;
};

/// One line to the terminal's standard output or standard error: what the default receivers use.
void printLine(const std::wstring& text);
void printErrorLine(const std::wstring& text);

/// Shows a box with an OK button and answers the button pressed, which is always `kMessageBoxOk`.
inline constexpr int kMessageBoxOk = 1;
int showMessageBox(const std::wstring& body, const std::wstring& title);
Sink<std::wstring /*body*/, std::wstring /*title*/>& messageBoxSink();

}  // namespace VrelOs
