#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

class QSocketNotifier;

// A pseudo-terminal pair standing in for a serial device: programs open the slave side
// (or a symbolic link to it) like a serial port, this object reads and writes the master.
// Closing the master is what an unplugged USB adapter looks like to the other side.
class PseudoTerminal : public QObject
{
    Q_OBJECT
public:
    explicit PseudoTerminal(QObject *parent = nullptr);
    ~PseudoTerminal() override;

    // Creates the pair and, when linkPath is given, a symbolic link to the slave there
    // (replacing an existing link). Returns false with errorString() set on failure.
    bool open(const QString &linkPath = QString());
    // Closes the master and removes the link.
    void close();

    bool isOpen() const { return m_master >= 0; }
    QString slavePath() const { return m_slavePath; }
    QString linkPath() const { return m_linkPath; }
    // The path a port should be opened by: the link when there is one.
    QString portPath() const { return m_linkPath.isEmpty() ? m_slavePath : m_linkPath; }
    QString errorString() const { return m_error; }

    // Non-blocking: returns the bytes taken (fewer when the line's buffer is full), -1 on error.
    qint64 write(const QByteArray &bytes);
    QByteArray readAll();

signals:
    void readyRead();

private:
    bool fail(const QString &what);

    int m_master = -1;
    // Held open so the master never sees a hang-up while no program has the port open
    // (which would make its read notifier fire without end).
    int m_slaveHold = -1;
    QSocketNotifier *m_notifier = nullptr;
    QString m_slavePath;
    QString m_linkPath;
    QString m_error;
};
