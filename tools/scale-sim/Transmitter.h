#pragma once

#include "PseudoTerminal.h"
#include "WeightScript.h"

#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QStringList>
#include <QTimer>

#include <algorithm>

// The load-cell transmitter as the program sees it on the line: answers the AT commands,
// streams weight frames while auto-upload is on, and can be unplugged and plugged back.
class Transmitter : public QObject
{
    Q_OBJECT
public:
    explicit Transmitter(QObject *parent = nullptr);

    bool plug(const QString &linkPath);
    void unplug();
    bool replug();
    bool isPlugged() const { return m_pty.isOpen(); }
    QString portPath() const { return m_pty.portPath(); }
    QString errorString() const { return m_pty.errorString(); }

    void setScript(const WeightScript &script) { m_script = script; }
    // Frames per second while auto-upload is on; any positive rate, above the
    // transmitter's own limit of 30 for load tests. 0 stops the stream.
    void setRate(double framesPerSecond);
    void setAutoUpload(bool on);
    void setCalibrationDelayMs(int ms) { m_calibrationDelayMs = ms; }
    // "AT+WCAL=n" asks for the n g reference weight until the scripted load is n g, and only
    // then calibrates.
    void setReferenceCheck(bool on) { m_referenceCheck = on; }

    // Reply faults of a flaky or odd transmitter. They touch replies and calibration
    // sentences only, never the weight frames.
    void setSilent(bool on) { m_silent = on; }
    void setReplyDelayMs(int ms) { m_replyDelayMs = std::max(0, ms); }
    void setLowerCaseEchoes(bool on) { m_lowerCaseEchoes = on; }
    // Each reply goes out in two writes: all but its last character, then the rest.
    void setSplitReplies(bool on) { m_splitReplies = on; }
    void dropReplies(int count) { m_dropReplies = std::max(0, count); }

    // Every command received since the start or the last clear, in order, without terminator.
    QStringList receivedCommands() const { return m_commands; }
    void clearReceivedCommands() { m_commands.clear(); }
    quint64 framesSent() const { return m_framesSent; }
    quint64 framesDropped() const { return m_framesDropped; }

    QByteArray frame();

signals:
    void commandReceived(const QString &command);

private:
    void onReadable();
    void handleCommand(const QString &command);
    void reply(const QString &line);
    // The progress sentence at once, the completion sentence when the calibration is done.
    void calibrate(const QString &started, const QString &completed);
    void streamTick();
    void restartStream();
    int decimals() const;
    void write(const QByteArray &bytes, int delayMs);
    // Everything goes onto the line through here, whole and in order.
    void toLine(const QByteArray &bytes);
    void flushLine();
    void checkReference();

    PseudoTerminal m_pty;
    QString m_linkPath;
    QByteArray m_input;
    WeightScript m_script;
    QElapsedTimer m_clock;
    QTimer m_streamTimer;
    QElapsedTimer m_streamClock;
    double m_rate = 10;
    quint64 m_streamBase = 0;
    quint64 m_framesSent = 0;
    quint64 m_framesDropped = 0;
    double m_zeroOffset = 0;
    double m_tare = 0;
    int m_calibrationDelayMs = 1500;
    QHash<QString, QString> m_params;
    bool m_referenceCheck = false;
    int m_referenceGrams = -1;
    QTimer m_referenceTimer;
    bool m_silent = false;
    int m_replyDelayMs = 0;
    bool m_lowerCaseEchoes = false;
    bool m_splitReplies = false;
    int m_dropReplies = 0;
    QStringList m_commands;
    // What the line has not taken yet: a frame or reply is finished before anything else
    // goes out, as a transmitter's UART would, never cut off mid-line.
    QByteArray m_lineBacklog;
    QTimer m_flushTimer;
    // While a reply is between its two pieces, nothing else may go into the middle of it.
    int m_lineHeld = 0;
    QByteArray m_heldOutput;
    // Bumped on unplug, so that pieces scheduled before it are not written after a replug.
    quint64 m_plugGeneration = 0;
};
