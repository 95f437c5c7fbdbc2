/*
 * Puts one process-wide Qt message handler in front of the previous one and copies each message it
 * receives into every live log object. Creating or clearing a log moves the handler to the front
 * again, and destroying the last log puts the previous handler back. The list of logs, their lines
 * and the previous handler are shared between threads under one mutex.
 */
#include "QmlMessageLog.h"

#include <QList>
#include <QMutex>
#include <QRegularExpression>
#include <QVariant>

namespace {
QtMessageHandler g_previous = nullptr;
QList<QmlMessageLog *> g_logs;
QMutex g_mutex; // messages may come from worker threads
}

// The test library installs its own handler when a run starts, after the test file's
// objects exist: take the front of the chain again whenever asked.
static void ensureInstalled(QtMessageHandler ours)
{
    // The call returns the handler it replaced. When that is already ours it must not be stored,
    // or the handler would pass each message on to itself without end.
    const QtMessageHandler previous = qInstallMessageHandler(ours);
    if (previous != ours)
        g_previous = previous;
}

QmlMessageLog::QmlMessageLog(QObject *parent) : QObject(parent)
{
    QMutexLocker locker(&g_mutex);
    ensureInstalled(&QmlMessageLog::handler);
    g_logs << this;
}

QmlMessageLog::~QmlMessageLog()
{
    QMutexLocker locker(&g_mutex);
    g_logs.removeAll(this);
    if (g_logs.isEmpty())
        qInstallMessageHandler(g_previous);
}

QStringList QmlMessageLog::lines() const
{
    QMutexLocker locker(&g_mutex);
    return m_lines;
}

void QmlMessageLog::clear()
{
    QMutexLocker locker(&g_mutex);
    ensureInstalled(&QmlMessageLog::handler);
    m_lines.clear();
}

int QmlMessageLog::count(const QVariant &pattern) const
{
    // lines() locks the mutex and returns a copy, so the matching runs unlocked on a fixed
    // snapshot.
    const QStringList recorded = lines();
    int n = 0;
    if (pattern.metaType().id() == QMetaType::QRegularExpression) {
        const QRegularExpression re = pattern.toRegularExpression();
        for (const QString &line : recorded)
            n += re.match(line).hasMatch() ? 1 : 0;
    } else {
        const QString text = pattern.toString();
        for (const QString &line : recorded)
            n += line.contains(text) ? 1 : 0;
    }
    return n;
}

void QmlMessageLog::handler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    static const char *const names[] = {"debug", "warning", "critical", "fatal", "info"};
    // The names stand in the order of the QtMsgType values; a value past the table is labelled
    // "debug".
    const QString line = QString::fromLatin1(names[int(type) < 5 ? int(type) : 0]) + QStringLiteral(": ") + message;
    QtMessageHandler previous;
    {
        QMutexLocker locker(&g_mutex);
        for (QmlMessageLog *log : std::as_const(g_logs))
            log->m_lines << line;
        // Copied under the lock and called after it is released, so the mutex is not held while
        // the other handler runs.
        previous = g_previous;
    }
    if (previous)
        previous(type, context, message);
}
