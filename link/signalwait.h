#pragma once

#include <coroutine>
#include <memory>

#include <QObject>
#include <QPointer>
#include <QTimer>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define Q3L_LEAK_CHECKED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define Q3L_LEAK_CHECKED 1
#endif
#ifdef Q3L_LEAK_CHECKED
#include <sanitizer/lsan_interface.h>
#endif

namespace q3l {

// Waits inside a coroutine for the first of several signals, or for a time-out. Every signal
// is connected before the operation that may raise it starts, so one raised at once is not
// missed. The coroutine is resumed from the event loop, never from inside the emitting
// object, and only while the guard object lives: a wait whose owner is destroyed stays
// suspended instead of running on into freed state. The guard (a link) lives as long as the
// window or dialog that owns it, so in the program this happens only when it ends; a
// suspended chain cannot be destroyed from outside, so it is left behind, and marked as such
// for the leak checker of the sanitizer build.
//
//     SignalWait wait(3000, this);
//     wait.on(socket, &QTcpSocket::connected, Connected).on(socket, &QObject::destroyed, Gone);
//     socket->connectToHost(...);
//     const int why = co_await wait; // Connected, Gone or SignalWait::TimedOut
class SignalWait
{
public:
    static constexpr int TimedOut = -1;

    // timeoutMs < 0: no time-out.
    SignalWait(int timeoutMs, QObject *guard)
        : m_state(std::make_unique<State>())
    {
        m_state->guard = guard;
        m_state->timer.setSingleShot(true);
        m_state->timer.setTimerType(Qt::PreciseTimer);
        m_state->timeoutMs = timeoutMs;
        State *state = m_state.get();
        QObject::connect(&state->timer, &QTimer::timeout, &state->context, [state] { state->fire(TimedOut); });
        if (guard)
            QObject::connect(guard, &QObject::destroyed, &state->context, [state] { state->abandon(); });
    }
    SignalWait(const SignalWait &) = delete;
    SignalWait &operator=(const SignalWait &) = delete;

    // Ends the wait with tag when sender emits signal (a null sender is ignored).
    template <typename Sender, typename Signal> SignalWait &on(Sender *sender, Signal signal, int tag)
    {
        if (sender) {
            State *state = m_state.get();
            QObject::connect(sender, signal, &state->context, [state, tag] { state->fire(tag); });
        }
        return *this;
    }

    bool await_ready() const noexcept { return m_state->fired; }
    void await_suspend(std::coroutine_handle<> handle)
    {
        m_state->handle = handle;
        if (m_state->timeoutMs >= 0)
            m_state->timer.start(m_state->timeoutMs);
    }
    int await_resume() const noexcept { return m_state->tag; }

private:
    struct State {
        QObject context; // owns every connection: they end with the wait
        QTimer timer;
        QPointer<QObject> guard;
        std::coroutine_handle<> handle;
        int timeoutMs = -1;
        int tag = TimedOut;
        bool fired = false;
        bool resumed = false;

        void fire(int why)
        {
            if (fired)
                return;
            fired = true;
            tag = why;
            timer.stop();
            if (!handle || !guard)
                return;
            const std::coroutine_handle<> resume = handle;
            QMetaObject::invokeMethod(
                guard.data(),
                [this, resume] {
                    resumed = true;
                    resume.resume();
                },
                Qt::QueuedConnection);
        }

        // The guard is going: a resume already queued to it is dropped with it.
        void abandon()
        {
            timer.stop();
            fired = true;
            if (!handle || resumed)
                return;
#ifdef Q3L_LEAK_CHECKED
            // Everything the suspended chain holds is reachable from its innermost frame.
            __lsan_ignore_object(handle.address());
#endif
        }
    };
    std::unique_ptr<State> m_state;
};

} // namespace q3l
