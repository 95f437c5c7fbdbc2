/*
 * Creates a pseudo-terminal pair, publishes its slave side under a path and moves bytes through
 * the master without blocking. open builds the pair step by step, and any failing step goes
 * through fail, which records the reason and undoes the earlier steps by calling close. Input is
 * announced by a notifier on the master; the receiver then drains it with readAll.
 */
#include "PseudoTerminal.h"

#include <QFile>
#include <QSocketNotifier>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

PseudoTerminal::PseudoTerminal(QObject *parent)
    : QObject(parent)
{
}

PseudoTerminal::~PseudoTerminal()
{
    close();
}

// The message is built before close(), whose system calls may change errno. close() leaves m_error
// alone, so the reason outlives the cleanup.
bool PseudoTerminal::fail(const QString &what)
{
    m_error = QStringLiteral("%1: %2").arg(what, QString::fromLocal8Bit(std::strerror(errno)));
    close();
    return false;
}

bool PseudoTerminal::open(const QString &linkPath)
{
    close();
    m_error.clear();
    m_master = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (m_master < 0)
        return fail(QStringLiteral("posix_openpt"));
    if (::grantpt(m_master) != 0 || ::unlockpt(m_master) != 0)
        return fail(QStringLiteral("unlockpt"));
    char name[128] = {};
    if (::ptsname_r(m_master, name, sizeof name) != 0)
        return fail(QStringLiteral("ptsname"));
    m_slavePath = QString::fromLocal8Bit(name);

    m_slaveHold = ::open(name, O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (m_slaveHold < 0)
        return fail(QStringLiteral("open %1").arg(m_slavePath));
    // Raw line: no echo, no translation of line ends, no signals from control bytes.
    termios tio {};
    if (::tcgetattr(m_slaveHold, &tio) == 0) {
        ::cfmakeraw(&tio);
        ::tcsetattr(m_slaveHold, TCSANOW, &tio);
    }

    if (!linkPath.isEmpty()) {
        const QByteArray link = QFile::encodeName(linkPath);
        ::unlink(link.constData());
        if (::symlink(name, link.constData()) != 0)
            return fail(QStringLiteral("symlink %1").arg(linkPath));
        // Set after symlink() has succeeded, so that close() doesn't remove a path this object
        // failed to create.
        m_linkPath = linkPath;
    }

    m_notifier = new QSocketNotifier(m_master, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &PseudoTerminal::readyRead);
    return true;
}

void PseudoTerminal::close()
{
    // The notifier goes before its descriptor is closed, since it must not watch a closed or
    // reused number.
    delete m_notifier;
    m_notifier = nullptr;
    if (!m_linkPath.isEmpty()) {
        ::unlink(QFile::encodeName(m_linkPath).constData());
        m_linkPath.clear();
    }
    if (m_slaveHold >= 0) {
        ::close(m_slaveHold);
        m_slaveHold = -1;
    }
    if (m_master >= 0) {
        ::close(m_master);
        m_master = -1;
    }
    m_slavePath.clear();
}

// A full line is not an error: the result is then the count so far, possibly 0. An error after
// some bytes were taken also returns that count.
qint64 PseudoTerminal::write(const QByteArray &bytes)
{
    if (m_master < 0)
        return -1;
    qint64 total = 0;
    while (total < bytes.size()) {
        const ssize_t n = ::write(m_master, bytes.constData() + total, size_t(bytes.size() - total));
        if (n > 0) {
            total += n;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && total == 0)
            return -1;
        break;
    }
    return total;
}

QByteArray PseudoTerminal::readAll()
{
    QByteArray out;
    if (m_master < 0)
        return out;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(m_master, buffer, sizeof buffer);
        if (n > 0) {
            out.append(buffer, n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        // End of data, "nothing more now" and real errors all end the loop, and what was read so
        // far is returned.
        break;
    }
    return out;
}
