/*
 * A background thread wakes about every 100 ms and compares the steady clock with the time of the
 * last kick; past the limit it reports and aborts. The mutex guards the step text and the stop
 * flag, while the kick time is atomic, so kick() never waits for a lock.
 */
#include "Watchdog.h"

#include <QStandardPaths>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

long long nowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

} // namespace

Watchdog::Watchdog(int limitMs)
    : m_limitMs(limitMs), m_lastKickMs(nowMs())
{
    m_thread = std::thread([this] { watch(); });
}

Watchdog::~Watchdog()
{
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    // Destroying a thread that is still joinable would terminate the process.
    m_thread.join();
}

void Watchdog::kick()
{
    m_lastKickMs = nowMs();
}

void Watchdog::setStep(const QByteArray &step)
{
    std::lock_guard lock(m_mutex);
    m_step = step;
    m_lastKickMs = nowMs();
}

void Watchdog::watch()
{
    std::unique_lock lock(m_mutex);
    while (!m_stop) {
        // The wait releases the mutex, which lets setStep() and the destructor in between checks.
        m_wake.wait_for(lock, std::chrono::milliseconds(100));
        const long long held = nowMs() - m_lastKickMs;
        // With a limit of 5000, 5000 ms passes and 5001 is reported.
        if (m_stop || held <= m_limitMs)
            continue;
        std::fprintf(stderr, "FAIL! watchdog: no progress for %lld ms in: %s\n", held, m_step.constData());
        std::fflush(stderr);
        // The stacks say where it stopped; gdb is a developer's tool, so only where present.
        const QString gdb = QStandardPaths::findExecutable(QStringLiteral("gdb"));
        if (!gdb.isEmpty()) {
            const std::string command = gdb.toStdString() + " -p " + std::to_string(::getpid())
                    + " -batch -ex 'thread apply all bt 30' 1>&2";
            if (std::system(command.c_str()) != 0)
                std::fprintf(stderr, "watchdog: gdb could not read the stacks\n");
        }
        std::abort();
    }
}
