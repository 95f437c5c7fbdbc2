#pragma once

#include <QByteArray>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

// Ends the test process when the thread under watch stops making progress: a hang in a
// platform library holds that thread for good, so no check on it could ever report. The
// watched thread calls kick() whenever it gets past a step and names the step it is in with
// setStep(); past the time limit without a kick, the watchdog writes the step and the time
// to standard error, adds every thread's stack where gdb is installed, and aborts.
class Watchdog
{
public:
    explicit Watchdog(int limitMs);
    ~Watchdog();

    Watchdog(const Watchdog &) = delete;
    Watchdog &operator=(const Watchdog &) = delete;

    void kick();
    void setStep(const QByteArray &step);

private:
    void watch();

    const int m_limitMs;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stop = false;
    QByteArray m_step;
    std::atomic<long long> m_lastKickMs;
    std::thread m_thread;
};
