#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVideoSink>
#include <QtQml/qqmlregistration.h>

class CameraRig;

// The default camera's capture session with a still capture, for the photo panel, made so
// that it can go at any moment without holding the GUI thread.
//
// Qt 6.4's GStreamer pipeline stops a capture session's camera before its video sink. While
// the camera starts, the sink holds its first frame until the pipeline plays, and a camera
// stopped then waits for that sink for good. A running sink hands every frame to the thread
// it lives on and waits for it, so a GUI thread that stops the camera also waits for itself,
// up to a second. Hence:
// - the frames go to a sink of our own on a thread of its own, and are handed on to
//   `videoSink` (the picture on screen);
// - a session that is dropped before its first frames have passed is stopped once they have
//   (or after a few seconds without a frame), not at once.
class CameraSession : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    // Whether the session should be up: the camera attached and streaming.
    Q_PROPERTY(bool wanted READ isWanted WRITE setWanted NOTIFY wantedChanged)
    // A capture session is up (starting or streaming).
    Q_PROPERTY(bool live READ isLive NOTIFY liveChanged)
    // Asks the camera to run (the camera's own `active`).
    Q_PROPERTY(bool cameraActive READ cameraActive WRITE setCameraActive NOTIFY cameraActiveChanged)
    // The session is up and the camera reports itself active.
    Q_PROPERTY(bool running READ isRunning NOTIFY runningChanged)
    // Where the live picture goes, typically a VideoOutput's videoSink.
    Q_PROPERTY(QVideoSink *videoSink READ videoSink WRITE setVideoSink NOTIFY videoSinkChanged)

public:
    explicit CameraSession(QObject *parent = nullptr);
    ~CameraSession() override;

    bool isWanted() const { return m_wanted; }
    void setWanted(bool wanted);
    bool isLive() const { return m_rig != nullptr; }
    bool cameraActive() const { return m_cameraActive; }
    void setCameraActive(bool active);
    bool isRunning() const { return m_running; }
    QVideoSink *videoSink() const { return m_videoSink; }
    void setVideoSink(QVideoSink *sink);

    // Starts a still capture into the file; the outcome comes by imageSaved or
    // imageErrorOccurred. Without a session nothing is captured (-1).
    Q_INVOKABLE int captureToFile(const QString &path);

    // Capture sessions of the process that are not torn down yet, dropped ones included.
    static int sessionsAlive();
    // Waits, up to the time given, until every dropped session is torn down.
    static bool waitForDroppedSessions(int milliseconds);

signals:
    void wantedChanged();
    void liveChanged();
    void cameraActiveChanged();
    void runningChanged();
    void videoSinkChanged();
    void cameraErrorOccurred(int error, const QString &errorString);
    void imageSaved(int requestId, const QString &fileName);
    void imageErrorOccurred(int requestId, int error, const QString &errorString);

private:
    friend class CameraRig;
    void update();
    void updateRunning();

    bool m_wanted = false;
    bool m_cameraActive = true;
    bool m_running = false;
    QPointer<QVideoSink> m_videoSink;
    CameraRig *m_rig = nullptr;
};
