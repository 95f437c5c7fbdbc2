#pragma once

#include "PseudoTerminal.h"
#include "WeightScript.h"

#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QTimer>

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
};
