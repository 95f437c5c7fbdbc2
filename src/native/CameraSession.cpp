#include "CameraSession.h"

#include <QCamera>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QImageCapture>
#include <QMediaCaptureSession>
#include <QMutex>
#include <QSet>
#include <QThread>
#include <QTimer>
#include <QVideoFrame>
#include <QWaitCondition>

#include <memory>
#include <utility>

namespace {

// The sink holds only the first frame while the pipeline starts; the second one passes once
// it plays. From then on the session can be torn down.
constexpr int kSteadyFrames = 2;
// A camera that shows no frame for this long is stopped all the same.
constexpr int kFramelessGraceMs = 3000;

void tearDownAtExit();

// The thread the frame sinks live on: a sink hands each frame to its own thread and waits
// for it, so on this thread no frame ever waits for the GUI.
class FrameThread
{
public:
    static QVideoSink *makeSink()
    {
        if (!s_thread) {
            s_thread = new QThread;
            s_thread->setObjectName(QStringLiteral("camera frames"));
            s_thread->start();
            qAddPostRoutine(tearDownAtExit);
        }
        // Made here and moved: what the sink's platform part keeps per thread while it is
        // being made stays on this thread.
        auto *sink = new QVideoSink;
        sink->moveToThread(s_thread);
        return sink;
    }

    static void stop()
    {
        if (!s_thread)
            return;
        s_thread->quit(); // deferred deletes of the thread's objects run as it finishes
        s_thread->wait();
        delete s_thread;
        s_thread = nullptr;
    }

private:
    static inline QThread *s_thread = nullptr;
};

} // namespace

// What the frame thread hands to the GUI thread: the newest frame (older ones are dropped
// when the GUI is busy) and how many frames have passed.
struct FrameMailbox
{
    QMutex mutex;
    QWaitCondition steady;
    QVideoFrame latest;
    int frames = 0;
    bool pending = false;
    QPointer<CameraRig> rig; // read on the GUI thread only

    void post(const QVideoFrame &frame, const std::shared_ptr<FrameMailbox> &self)
    {
        QMutexLocker lock(&mutex);
        latest = frame;
        if (++frames == kSteadyFrames)
            steady.wakeAll();
        if (pending)
            return;
        pending = true;
        QMetaObject::invokeMethod(qApp, [self] { self->deliver(); }, Qt::QueuedConnection);
    }

    void deliver();

    bool waitSteady(QDeadlineTimer deadline)
    {
        QMutexLocker lock(&mutex);
        while (frames < kSteadyFrames) {
            if (!steady.wait(&mutex, deadline))
                break;
        }
        return frames >= kSteadyFrames;
    }

    bool isSteady() { return waitSteady(QDeadlineTimer(0)); }
};

// One capture session with its camera, still capture and frame sink. It belongs to a
// CameraSession until dropped, and tears the pipeline down when deleted.
class CameraRig : public QObject
{
public:
    CameraRig(CameraSession *owner, bool cameraActive, QVideoSink *display)
        : m_owner(owner), m_display(display), m_box(std::make_shared<FrameMailbox>())
    {
        ++s_alive;
        m_box->rig = this;
        m_camera = new QCamera;
        m_camera->setActive(cameraActive);
        m_imageCapture = new QImageCapture;
        m_frames = FrameThread::makeSink();
        // Runs on the frame thread, where the sink emits.
        QObject::connect(m_frames, &QVideoSink::videoFrameChanged, m_frames,
                         [box = m_box](const QVideoFrame &frame) { box->post(frame, box); }, Qt::DirectConnection);

        QObject::connect(m_camera, &QCamera::activeChanged, this, [this] {
            if (m_owner)
                m_owner->updateRunning();
        });
        QObject::connect(m_camera, &QCamera::errorOccurred, this, [this](QCamera::Error error, const QString &text) {
            if (m_owner)
                emit m_owner->cameraErrorOccurred(int(error), text);
        });
        QObject::connect(m_imageCapture, &QImageCapture::imageSaved, this, [this](int id, const QString &fileName) {
            if (m_owner)
                emit m_owner->imageSaved(id, fileName);
        });
        QObject::connect(m_imageCapture, &QImageCapture::errorOccurred, this,
                         [this](int id, QImageCapture::Error error, const QString &text) {
                             if (m_owner)
                                 emit m_owner->imageErrorOccurred(id, int(error), text);
                         });

        // The sink first: one set under a running camera makes the pipeline start again.
        m_session = new QMediaCaptureSession;
        m_session->setVideoSink(m_frames);
        m_session->setImageCapture(m_imageCapture);
        m_session->setCamera(m_camera); // the camera starts here
    }

    ~CameraRig() override
    {
        s_dropped.remove(this);
        m_box->waitSteady(m_grace);
        // The session stops the camera, then takes its sink and still capture off.
        delete m_session;
        delete m_camera;
        delete m_imageCapture;
        m_frames->deleteLater();
        --s_alive;
    }

    QCamera *camera() const { return m_camera; }
    QImageCapture *imageCapture() const { return m_imageCapture; }
    void setDisplay(QVideoSink *display) { m_display = display; }

    // The owner lets go: nothing more reaches it. A pipeline that is still starting is torn
    // down once its frames pass, or once the grace time is over.
    void drop()
    {
        m_owner = nullptr;
        m_display = nullptr;
        if (m_box->isSteady() || m_grace.hasExpired()) {
            delete this;
            return;
        }
        m_dropped = true;
        s_dropped.insert(this);
        QTimer::singleShot(int(m_grace.remainingTime()), this, [this] { deleteLater(); });
    }

    void frameArrived(const QVideoFrame &frame, int frames)
    {
        if (m_display)
            m_display->setVideoFrame(frame);
        if (m_dropped && frames >= kSteadyFrames)
            deleteLater();
    }

    static inline int s_alive = 0;
    static inline QSet<CameraRig *> s_dropped;

private:
    QPointer<CameraSession> m_owner;
    QPointer<QVideoSink> m_display;
    std::shared_ptr<FrameMailbox> m_box;
    QDeadlineTimer m_grace { kFramelessGraceMs };
    bool m_dropped = false;
    QCamera *m_camera = nullptr;
    QImageCapture *m_imageCapture = nullptr;
    QVideoSink *m_frames = nullptr;
    QMediaCaptureSession *m_session = nullptr;
};

void FrameMailbox::deliver()
{
    QVideoFrame frame;
    int count = 0;
    {
        QMutexLocker lock(&mutex);
        frame = std::exchange(latest, QVideoFrame());
        count = frames;
        pending = false;
    }
    if (CameraRig *target = rig)
        target->frameArrived(frame, count);
}

namespace {

// Sessions dropped while starting go before the application does, then the frame thread.
void tearDownAtExit()
{
    while (!CameraRig::s_dropped.isEmpty())
        delete *CameraRig::s_dropped.begin();
    FrameThread::stop();
}

} // namespace

CameraSession::CameraSession(QObject *parent)
    : QObject(parent)
{
}

CameraSession::~CameraSession()
{
    if (m_rig)
        std::exchange(m_rig, nullptr)->drop();
}

void CameraSession::setWanted(bool wanted)
{
    if (m_wanted == wanted)
        return;
    m_wanted = wanted;
    emit wantedChanged();
    update();
}

void CameraSession::setCameraActive(bool active)
{
    if (m_cameraActive == active)
        return;
    m_cameraActive = active;
    if (m_rig)
        m_rig->camera()->setActive(active);
    emit cameraActiveChanged();
}

void CameraSession::updateRunning()
{
    const bool running = m_rig && m_rig->camera()->isActive();
    if (running == m_running)
        return;
    m_running = running;
    emit runningChanged();
}

void CameraSession::setVideoSink(QVideoSink *sink)
{
    if (m_videoSink == sink)
        return;
    m_videoSink = sink;
    if (m_rig)
        m_rig->setDisplay(sink);
    emit videoSinkChanged();
}

int CameraSession::captureToFile(const QString &path)
{
    return m_rig ? m_rig->imageCapture()->captureToFile(path) : -1;
}

int CameraSession::sessionsAlive()
{
    return CameraRig::s_alive;
}

bool CameraSession::waitForDroppedSessions(int milliseconds)
{
    QDeadlineTimer deadline(milliseconds);
    while (!CameraRig::s_dropped.isEmpty() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QThread::msleep(1);
    }
    return CameraRig::s_dropped.isEmpty();
}

void CameraSession::update()
{
    if (m_wanted && !m_rig) {
        m_rig = new CameraRig(this, m_cameraActive, m_videoSink);
        emit liveChanged();
    } else if (!m_wanted && m_rig) {
        std::exchange(m_rig, nullptr)->drop();
        emit liveChanged();
    }
    updateRunning();
}
