// kelmor-bench-startup [--runs N] [--shot FILE.png] [--signin-shot FILE.png] [--scenario KEY]
//
// Starts itself N times in each of three modes, interleaved with the order rotating from run
// to run, and medians what each child reports:
//   program  the program's own start-up against the backend stand-in (started once, on a free
//            port): the first frame on which the sign-in page is drawn (visible in the window),
//            and beside it the first frame on which it is the stack's current item; then, once
//            the page has finished its own start-up (stored token and remembered fields in
//            place), the sign-in call through the request layer, as the sign-in page makes it,
//            storing the reply and navigating to "/home"; from the call's answer (its
//            promise settling) to the first frame synced after the push began, and to the
//            first frame synced with the home page in place (the stack no longer busy and the
//            scenario view's page there); the slide as it ran (the stack turning busy to it
//            turning idle); the longest interval between frames from the pause before the
//            slide's first frame to the in-place frame; with the product picker, to the first
//            frame synced with its cards; resident memory at the sign-in frame and in place.
//            Each frame is judged by what the page state was just before its sync and timed
//            when it is swapped;
//   stack    a window of the same stack and nothing of the program: Quick Controls with the
//            Material colours, one line of Chinese text in the CJK font, one OpacityMask;
//   bare     one empty 1280x720 Qt Quick window.
// Offscreen without DISPLAY, the xcb platform with DISPLAY=:N. Run it as the program runs, on
// a session bus with a Secret Service (scripts/with-keyring.sh): the sign-in page reads the
// credential store just after its first frame, the home page while it is created. --shot runs
// one program child that grabs the window when the in-place frame is reported (a new drawing
// of the scene at that moment: what came after that frame's sync, the picker's cards say, is
// in it); --signin-shot FILE.png runs one with remembered credentials (记住密码 on)
// and grabs the window when the second frame after the sign-in page's first is reported, with
// each frame described as it was synced. --scenario KEY saves the home page's scenario ("weigh", "inventory", "pick",
// "receiving") before the sign-in; by default none is saved.
//
// kelmor-bench-startup --streaming SECONDS: one program child, signed in, with the simulator
// streaming 10 frames a second on the saved port and an animation that asks for every
// frame; prints the longest interval between frames over SECONDS and what ran inside it
// (a port poll of the serial manager, a weight update, or neither).
#include "Startup.h"
#include "BenchSupport.h"
#include "CredentialStore.h"
#include "SettingsStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QJsonDocument>
#include <QMutex>
#include <QJsonObject>
#include <QProcess>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQmlExpression>
#include <QQuickWindow>
#include <QPointer>
#include <QQuickItem>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>
#include <vector>

namespace {

const char *const kPhone = "13800138000";
const char *const kPassword = "kelmor123";

qint64 monotonicNs()
{
    timespec ts {};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

using BenchSupport::residentKb;

void say(const QByteArray &line)
{
    std::printf("%s\n", line.constData());
    std::fflush(stdout);
}

// The request layer's answer reaches the child through this object.
class Probe : public QObject
{
    Q_OBJECT
public:
    std::function<void()> onAnswer;
    std::function<void()> onPageReady;
    Q_INVOKABLE void pageReady()
    {
        if (onPageReady)
            onPageReady();
    }
    Q_INVOKABLE void answered()
    {
        if (onAnswer)
            onAnswer();
    }
    Q_INVOKABLE void failed(const QString &why)
    {
        std::fprintf(stderr, "bench-startup: sign-in failed: %s\n", qPrintable(why));
        QCoreApplication::exit(4);
    }
};

QVariant evaluate(QObject *scope, const QString &expression)
{
    QQmlExpression e(qmlContext(scope), scope, expression);
    const QVariant v = e.evaluate();
    if (e.hasError())
        std::fprintf(stderr, "bench-startup: %s\n", qPrintable(e.error().toString()));
    return v;
}

// What each frame of a window showed, and when it was swapped: `read` runs on the GUI thread
// just before each sync (afterAnimating: the frame's animation step and polish are done), its
// answer is latched for that frame while the GUI thread waits in the sync
// (afterSynchronizing), and `swapped` gets it with the frame's swap time, on the thread that
// swapped it (the render thread with the threaded loop). A state read when the frame is
// reported instead may already be a later one's.
template <typename State>
class FrameLatch
{
public:
    std::function<State()> read;
    std::function<void(const State &, qint64)> swapped;

    void hook(QQuickWindow *window, QObject *context)
    {
        QObject::connect(window, &QQuickWindow::afterAnimating, context, [this] {
            if (read)
                m_gui = read();
        }, Qt::DirectConnection);
        QObject::connect(window, &QQuickWindow::afterSynchronizing, context, [this] {
            m_frame = m_gui; // the GUI thread waits in this sync
        }, Qt::DirectConnection);
        QObject::connect(window, &QQuickWindow::frameSwapped, context, [this] {
            const qint64 now = monotonicNs();
            if (swapped)
                swapped(m_frame, now);
        }, Qt::DirectConnection);
    }

private:
    State m_gui {}, m_frame {};
};

// Start-up part: which frames show the sign-in page. Hooked to the program's window before
// it exists (the page is created, and frames can go out, before loadRoot returns).
class SignInFrames : public QObject
{
public:
    struct Frame {
        qint64 ns = 0;
        qint64 kb = 0;
    };
    // Frames swapped since the first with the page visible (0 on that frame), -1 before it.
    std::atomic<int> framesSinceVisible { -1 };
    // Called on the GUI thread (queued) for each frame from the first with the page visible:
    // its number since that one, what describe() said of it just before its sync, its swap time.
    std::function<void(int, const QByteArray &, qint64)> onVisibleFrame;
    std::function<QByteArray()> describe;
    std::function<void()> onRecorded;          // both frames known; GUI thread, queued

    void watch() { qApp->installEventFilter(this); }

    QQuickWindow *window() const { return m_window; }
    QQuickItem *page() const { return m_page; }
    Frame visible() const { return { m_visibleNs.load(), m_visibleKb.load() }; }
    Frame current() const { return { m_currentNs.load(), m_currentKb.load() }; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *window = qobject_cast<QQuickWindow *>(watched);
        if (window && !m_window) {
            m_window = window;
            qApp->removeEventFilter(this);
            m_latch.read = [this] { return snapshot(); };
            m_latch.swapped = [this](const State &frame, qint64 now) { swapped(frame, now); };
            m_latch.hook(m_window, this);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    struct State {
        bool visible = false, current = false;
        QByteArray description;
    };

    void swapped(const State &frame, qint64 now)
    {
        if (frame.visible && !m_visibleNs.load()) {
            m_visibleKb = residentKb();
            m_visibleNs = now;
        }
        if (frame.current && !m_currentNs.load()) {
            m_currentKb = residentKb();
            m_currentNs = now;
            QMetaObject::invokeMethod(this, [this] {
                if (onRecorded)
                    onRecorded();
            }, Qt::QueuedConnection);
        }
        if (m_visibleNs.load()) {
            const int n = ++framesSinceVisible;
            QMetaObject::invokeMethod(this, [this, n, description = frame.description, now] {
                if (onVisibleFrame)
                    onVisibleFrame(n, description, now);
            }, Qt::QueuedConnection);
        }
    }

    static double effectiveOpacity(const QQuickItem *item)
    {
        double opacity = 1;
        for (; item; item = item->parentItem())
            opacity *= item->opacity();
        return opacity;
    }

    // GUI thread, just before the frame's sync: what that frame will show.
    State snapshot()
    {
        State state;
        if (m_visibleNs.load() && m_currentNs.load() && !describe)
            return state;
        if (!m_page)
            m_page = qobject_cast<QQuickItem *>(BenchSupport::findNamed(m_window->contentItem(), QStringLiteral("loginPage")));
        if (!m_stack)
            m_stack = BenchSupport::findNamed(m_window->contentItem(), QStringLiteral("stack"));
        if (m_page && m_page->window() == m_window && m_page->isVisible() && effectiveOpacity(m_page) > 0) {
            const QRectF area = m_page->mapRectToScene(QRectF(0, 0, m_page->width(), m_page->height()));
            state.visible = area.intersects(QRectF(QPointF(0, 0), QSizeF(m_window->size())));
        }
        state.current = state.visible && m_stack && qvariant_cast<QObject *>(m_stack->property("currentItem")) == m_page;
        if (describe)
            state.description = describe();
        return state;
    }

    QPointer<QQuickWindow> m_window;
    QPointer<QQuickItem> m_page;
    QPointer<QObject> m_stack;
    FrameLatch<State> m_latch;
    std::atomic<qint64> m_visibleNs { 0 }, m_visibleKb { 0 }, m_currentNs { 0 }, m_currentKb { 0 };
};

// Calls `then` once the sign-in page has finished its own start-up (its remembered fields
// and the stored token in place), at once when it already has.
void whenSignInPageReady(QObject *page, Probe &probe, std::function<void()> then)
{
    if (!page || page->property("_rememberInitDone").toBool()) {
        then();
        return;
    }
    probe.onPageReady = [page, &probe, then] {
        if (!page->property("_rememberInitDone").toBool())
            return;
        QObject::disconnect(page, SIGNAL(_rememberInitDoneChanged()), &probe, SLOT(pageReady()));
        // Clearing the handler destroys this closure: keep what it still needs.
        const std::function<void()> next = then;
        probe.onPageReady = nullptr;
        next();
    };
    QObject::connect(page, SIGNAL(_rememberInitDoneChanged()), &probe, SLOT(pageReady()));
}

void reportSignInFrames(const SignInFrames &frames)
{
    say("visible " + QByteArray::number(frames.visible().ns) + ' ' + QByteArray::number(frames.visible().kb));
    say("signin " + QByteArray::number(frames.current().ns) + ' ' + QByteArray::number(frames.current().kb));
    say("ready " + QByteArray::number(monotonicNs()));
}

// A QML object's signal (a property's change signal, say) reaching a C++ function.
class Relay : public QObject
{
    Q_OBJECT
public:
    std::function<void()> fired;
public slots:
    void fire()
    {
        if (fired)
            fired();
    }
};

// From the sign-in answer to the home page in place, frame by frame, each frame judged by what
// it was synced with and timed at its swap: the first frame synced with the home page as the
// stack's current item (the slide's first), the frames of the slide, and the first synced once
// the stack is no longer busy with the scenario view's page there (in place). The longest
// interval counts the pause before the slide's first frame (from the frame before it, or from
// the answer when none came after it) and the in-place frame's own. Beside it the slide as it
// ran, from the stack turning busy to it turning idle (the threaded loop steps animations by a
// vsync that Xvfb does not keep: there the 400 ms slide is over far sooner), and, when the page
// holds the product picker, the first frame synced with its cards.
class HomeWatch : public QObject
{
public:
    std::function<void()> onDone;

    HomeWatch(QQuickWindow *window, QObject *stack, const QString &shot)
        : m_window(window), m_stack(stack), m_shot(shot)
    {
        // --scenario KEY: the scenario the home page restores, saved before the sign-in.
        const QString key = qEnvironmentVariable("KELMOR_BENCH_SCENARIO");
        if (!key.isEmpty())
            evaluate(stack, QStringLiteral("SettingsStore.setValue(Def.homeScenarioKey, '%1')").arg(key));
        // The frame after the slide's last step may need asking for.
        QObject::connect(stack, SIGNAL(busyChanged()), window, SLOT(requestUpdate()));
        QObject::connect(stack, SIGNAL(busyChanged()), &m_busy, SLOT(fire()));
        m_busy.fired = [this] {
            if (!m_answerNs)
                return;
            if (m_stack->property("busy").toBool())
                m_busyNs = monotonicNs();
            else
                m_idleNs = monotonicNs();
        };
        m_latch.read = [this] { return read(); };
        m_latch.swapped = [this](const State &state, qint64 swapped) {
            QMetaObject::invokeMethod(this, [this, state, swapped] { frame(state, swapped); }, Qt::QueuedConnection);
        };
        m_latch.hook(window, this);
    }

    void answered() { m_answerNs = monotonicNs(); }

private:
    struct State {
        bool home = false;     // the home page is the stack's current item
        bool busy = false;     // the stack's transition runs
        bool scenario = false; // the scenario view has its page
        bool picker = false;   // that page holds the product picker
        bool cards = false;    // and the picker has cards (read only once the stack is idle)
    };

    enum { Push, Slide, Cards, Done } m_state = Push;
    QQuickWindow *m_window;
    QObject *m_stack;
    QString m_shot;
    Relay m_busy;
    FrameLatch<State> m_latch;
    QPointer<QObject> m_view, m_cards;
    qint64 m_answerNs = 0, m_lastFrameNs = 0, m_longestNs = 0, m_busyNs = 0, m_idleNs = 0;

    // GUI thread, just before a frame's sync.
    State read()
    {
        State state;
        if (!m_answerNs)
            return state;
        auto *home = qvariant_cast<QObject *>(m_stack->property("currentItem"));
        state.home = home && home->property("_route").toString() == QLatin1String("/home");
        if (!state.home)
            return state;
        state.busy = m_stack->property("busy").toBool();
        if (!m_view)
            m_view = home->findChild<QObject *>(QStringLiteral("scenarioView"));
        QObject *page = m_view ? qvariant_cast<QObject *>(m_view->property("item")) : nullptr;
        state.scenario = page != nullptr;
        // (Not during the slide: its frames are not to carry the search.)
        if (page && !state.busy) {
            if (!m_cards)
                m_cards = page->findChild<QObject *>(QStringLiteral("productCards"));
            state.picker = m_cards != nullptr;
            state.cards = m_cards && m_cards->property("count").toInt() > 0;
        }
        return state;
    }

    // GUI thread, each swapped frame in turn.
    void frame(const State &state, qint64 swapped)
    {
        switch (m_state) {
        case Push:
            if (!state.home) {
                m_lastFrameNs = swapped;
                return;
            }
            say("answer " + QByteArray::number(m_answerNs));
            say("pushframe " + QByteArray::number(swapped));
            m_longestNs = swapped - std::max(m_lastFrameNs, m_answerNs);
            m_lastFrameNs = swapped;
            m_state = Slide;
            inPlace(state, swapped);
            return;
        case Slide:
            m_longestNs = std::max(m_longestNs, swapped - m_lastFrameNs);
            m_lastFrameNs = swapped;
            inPlace(state, swapped);
            return;
        case Cards:
            if (state.cards)
                cards(swapped);
            return;
        case Done:
            return;
        }
    }

    // Reports the frame when it is in place, then waits for the picker's cards when the page
    // has a picker.
    void inPlace(const State &state, qint64 swapped)
    {
        if (state.busy || !state.scenario)
            return;
        say("settled " + QByteArray::number(swapped) + ' ' + QByteArray::number(residentKb()));
        say("slidelongest " + QByteArray::number(m_longestNs));
        say("slide " + QByteArray::number(std::max<qint64>(0, m_idleNs - m_busyNs)));
        say("transition " + evaluate(m_stack, QStringLiteral(
                "(function longest(a) { var m = 0; if (!a) return 0;"
                "  if (a.duration !== undefined && a.duration > 0) m = a.duration;"
                "  var list = a.animations || [];"
                "  for (var i = 0; i < list.length; ++i) m = Math.max(m, longest(list[i]));"
                "  return m })(stack.pushEnter)")).toString().toUtf8());
        if (!m_shot.isEmpty())
            m_window->grabWindow().save(m_shot);
        if (state.cards) {
            cards(swapped);
        } else if (state.picker) {
            m_state = Cards;
            // No card after 5 s: reported as none.
            QTimer::singleShot(5000, this, [this] {
                if (m_state == Cards)
                    cards(0);
            });
        } else {
            finish();
        }
    }

    void cards(qint64 swapped)
    {
        say("cards " + QByteArray::number(swapped));
        finish();
    }

    void finish()
    {
        m_state = Done;
        if (onDone)
            onDone();
    }
};

int runProgram(QGuiApplication &app, const QString &shot)
{
    QQmlApplicationEngine engine;
    Probe probe;
    engine.rootContext()->setContextProperty(QStringLiteral("benchProbe"), &probe);
    Kelmor::setApplicationIdentity();
    Kelmor::exitOnCreationFailure(engine, app);
    SignInFrames frames;
    frames.watch();
    Kelmor::loadRoot(engine);
    // Main and the sign-in page are created by now; what follows until the first frame is
    // the scene graph's work (and the event loop's start).
    say("created " + QByteArray::number(monotonicNs()));
    if (engine.rootObjects().isEmpty())
        return 2;
    auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().first());
    QObject *stack = window ? window->findChild<QObject *>(QStringLiteral("stack")) : nullptr;
    if (!stack)
        return 2;

    HomeWatch home(window, stack, shot);
    // The sign-in page's own steps after a successful sign-in: store the reply (the token in
    // the credential store), hand the token to the request layer, navigate.
    const QString signIn = QStringLiteral(
        "Api.configure({ baseUrl: Def.apiBaseUrl, token: '' });"
        "Api.user.signIn(stack, { phoneNumber: '%1', password: '%2' }).then(function (r) {"
        "  benchProbe.answered();"
        "  function t(v) { return v === undefined || v === null ? '' : String(v) }"
        "  SettingsStore.setValue(Def.userAvatarUrl, t(r.AvatarUrl));"
        "  SettingsStore.setValue(Def.userNickName, t(r.NickName));"
        "  SettingsStore.setValue(Def.userPhoneNumber, t(r.PhoneNumber));"
        "  CredentialStore.setValue(Def.userToken, t(r.Token));"
        "  Api.configure({ token: t(r.Token) });"
        "  Router.navigate('/home');"
        "}, function (e) { benchProbe.failed(JSON.stringify(e)) })")
                                 .arg(QLatin1String(kPhone), QLatin1String(kPassword));
    probe.onAnswer = [&] { home.answered(); };
    // The sign-in starts once the page is drawn, current and done with its own start-up.
    bool signInStarted = false;
    frames.onRecorded = [&] {
        if (signInStarted)
            return;
        signInStarted = true;
        whenSignInPageReady(frames.page(), probe, [&] {
            reportSignInFrames(frames);
            QTimer::singleShot(0, window, [&] { evaluate(stack, signIn); });
        });
    };
    if (frames.visible().ns && frames.current().ns)
        frames.onRecorded();
    home.onDone = [] { QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); }); };
    QTimer::singleShot(60000, &app, [] { QCoreApplication::exit(3); });
    return app.exec();
}

// --signin-shot: the program with remembered credentials (记住密码 ticked at the last sign-in),
// the window saved two frames after the first that shows the sign-in page. Each frame from
// that one is described as it was synced: the box and the two fields.
int runSignInShot(QGuiApplication &app, const QString &file)
{
    Kelmor::setApplicationIdentity();
    SettingsStore *settings = SettingsStore::create(nullptr, nullptr);
    settings->setValue(QStringLiteral("login/remember"), true);
    settings->setValue(QStringLiteral("login/phoneNumber"), QString::fromLatin1(kPhone));
    if (!CredentialStore::create(nullptr, nullptr)->setValue(QStringLiteral("login/password"), QString::fromLatin1(kPassword)))
        return 5;
    QQmlApplicationEngine engine;
    Kelmor::exitOnCreationFailure(engine, app);
    SignInFrames frames;
    frames.describe = [&frames] {
        QQuickItem *page = frames.page();
        if (!page)
            return QByteArray("no page");
        auto text = [page](const char *name) {
            QObject *o = BenchSupport::findNamed(page, QString::fromLatin1(name));
            return o ? o->property("text").toString() : QStringLiteral("?");
        };
        QObject *box = BenchSupport::findNamed(page, QStringLiteral("rememberBox"));
        return QStringLiteral("记住密码 %1, phone \"%2\", password %3 characters")
            .arg(box && box->property("checked").toBool() ? QStringLiteral("on") : QStringLiteral("off"), text("phoneField"))
            .arg(text("passwordField").size())
            .toUtf8();
    };
    // The frame two after the first is saved as asked; frames go on being described (and
    // the first with the box ticked saved beside it) until the remembered fields show.
    const QString filledFile = QFileInfo(file).path() + '/' + QFileInfo(file).completeBaseName() + QStringLiteral("-filled.png");
    bool savedSecond = false, savedFilled = false;
    QTimer idle;
    idle.setSingleShot(true);
    idle.setInterval(200);
    QObject::connect(&idle, &QTimer::timeout, &app, [&frames] { frames.window()->requestUpdate(); });
    frames.onVisibleFrame = [&](int n, const QByteArray &description, qint64 swapped) {
        if (savedSecond && savedFilled)
            return;
        const double ms = double(swapped - frames.visible().ns) / 1e6;
        say("frame " + QByteArray::number(n) + " (" + QByteArray::number(ms, 'f', 1) + " ms after the first): " + description);
        const bool filled = description.startsWith("记住密码 on");
        if (n == 2) {
            savedSecond = true;
            if (!frames.window()->grabWindow().save(file))
                QCoreApplication::exit(6);
        }
        if (filled && !savedFilled) {
            savedFilled = true;
            if (n != 2 && !frames.window()->grabWindow().save(filledFile))
                QCoreApplication::exit(6);
            say("first frame with the remembered fields: " + QByteArray::number(n)
                + (n == 2 ? QByteArray() : " (saved as " + filledFile.toUtf8() + ")"));
        }
        if ((savedSecond && savedFilled) || n >= 20) {
            QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
            return;
        }
        // Frames come when something changes; when nothing does for a while, ask for one.
        idle.start();
    };
    frames.watch();
    Kelmor::loadRoot(engine);
    if (engine.rootObjects().isEmpty())
        return 2;
    QTimer::singleShot(60000, &app, [] { QCoreApplication::exit(3); });
    return app.exec();
}

int runStreaming(QGuiApplication &app, const QString &scalePath, int seconds)
{
    QQmlApplicationEngine engine;
    Probe probe;
    engine.rootContext()->setContextProperty(QStringLiteral("benchProbe"), &probe);
    Kelmor::setApplicationIdentity();
    Kelmor::exitOnCreationFailure(engine, app);
    Kelmor::loadRoot(engine);
    if (engine.rootObjects().isEmpty())
        return 2;
    auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().first());
    QObject *stack = window ? window->findChild<QObject *>(QStringLiteral("stack")) : nullptr;
    if (!stack)
        return 2;
    // The port the home page connects by itself after the sign-in.
    evaluate(stack, QStringLiteral("SettingsStore.setValue('serial/portName', '%1');"
                                   "SettingsStore.setValue('serial/baudRate', 115200);"
                                   "Router.navigate('/home')").arg(scalePath));
    // Something on screen that changes every frame, so that every frame is drawn.
    evaluate(stack, QStringLiteral(
        "Qt.createQmlObject('import QtQuick; Rectangle { width: 4; height: 4; z: 20000;"
        " NumberAnimation on rotation { from: 0; to: 360; duration: 1000; loops: Animation.Infinite } }',"
        " stack.parent)"));

    std::vector<qint64> frames, polls, updates;
    frames.reserve(size_t(seconds) * 200);
    QMutex framesLock;
    bool recording = false;
    QObject::connect(window, &QQuickWindow::frameSwapped, window, [&] {
        const qint64 now = monotonicNs();
        QMutexLocker lock(&framesLock);
        if (recording)
            frames.push_back(now);
    }, Qt::DirectConnection);

    QObject *manager = nullptr;
    QTimer ticker;
    ticker.setInterval(200);
    QObject::connect(&ticker, &QTimer::timeout, &app, [&] {
        if (manager)
            return;
        QObject *home = qvariant_cast<QObject *>(stack->property("currentItem"));
        manager = home && !stack->property("busy").toBool()
            ? home->findChild<QObject *>(QStringLiteral("serialPortManager")) : nullptr;
        if (!manager || !manager->property("isConnected").toBool()) {
            manager = nullptr;
            return;
        }
        ticker.stop();
        // The manager's own port-list timer and its received text, timed as they fire.
        if (QTimer *poll = manager->findChild<QTimer *>())
            QObject::connect(poll, &QTimer::timeout, &app, [&] { polls.push_back(monotonicNs()); });
        QObject::connect(manager, SIGNAL(receivedDataChanged()), &probe, SLOT(answered()));
        probe.onAnswer = [&] { updates.push_back(monotonicNs()); };
        {
            QMutexLocker lock(&framesLock);
            recording = true;
        }
        QTimer::singleShot(seconds * 1000, &app, [&] {
            {
                QMutexLocker lock(&framesLock);
                recording = false;
            }
            qint64 longest = 0, at = 0;
            int over = 0;
            for (size_t i = 1; i < frames.size(); ++i) {
                const qint64 gap = frames[i] - frames[i - 1];
                if (gap > 33000000)
                    ++over;
                if (gap > longest) {
                    longest = gap;
                    at = frames[i];
                }
            }
            auto inside = [&](const std::vector<qint64> &events, qint64 from, qint64 to) {
                return std::any_of(events.begin(), events.end(), [&](qint64 t) { return t >= from && t <= to; });
            };
            // Cause of the longest gap, and of every gap over 33 ms: a poll fired inside it.
            int overWithPoll = 0;
            for (size_t i = 1; i < frames.size(); ++i) {
                if (frames[i] - frames[i - 1] > 33000000 && inside(polls, frames[i - 1], frames[i]))
                    ++overWithPoll;
            }
            QStringList cause;
            if (inside(polls, at - longest, at))
                cause << QStringLiteral("port poll");
            if (inside(updates, at - longest, at))
                cause << QStringLiteral("weight update");
            if (cause.isEmpty())
                cause << QStringLiteral("neither a poll nor a weight update");
            std::printf("frames %zu polls %zu weight updates %zu\n", frames.size(), polls.size(), updates.size());
            std::printf("median interval %.1f ms\n", [&] {
                std::vector<qint64> gaps;
                for (size_t i = 1; i < frames.size(); ++i)
                    gaps.push_back(frames[i] - frames[i - 1]);
                if (gaps.empty())
                    return 0.0;
                std::nth_element(gaps.begin(), gaps.begin() + gaps.size() / 2, gaps.end());
                return gaps[gaps.size() / 2] / 1e6;
            }());
            std::printf("longest interval %.1f ms (%s)\n", longest / 1e6, qPrintable(cause.join(QStringLiteral(", "))));
            std::printf("intervals over 33 ms: %d, of which with a port poll inside: %d\n", over, overWithPoll);
            std::fflush(stdout);
            QCoreApplication::exit(0);
        });
    });
    ticker.start();
    QTimer::singleShot((seconds + 60) * 1000, &app, [] { QCoreApplication::exit(3); });
    return app.exec();
}

int runReference(QGuiApplication &app, bool sameStack)
{
    QQmlApplicationEngine engine;
    if (sameStack) {
        // What every program window of this stack carries before any page of its own.
        engine.loadData("import QtQuick\n"
                        "import QtQuick.Controls\n"
                        "import QtQuick.Controls.Material\n"
                        "import Qt5Compat.GraphicalEffects\n"
                        "ApplicationWindow {\n"
                        "  width: 1280; height: 720; visible: true\n"
                        "  color: Material.background\n"
                        "  Label { x: 40; y: 40; text: \"智能称重 请登录\"; font.family: \"Noto Sans CJK SC\";"
                        "    font.pixelSize: 24; color: Material.foreground }\n"
                        "  Rectangle { id: picture; x: 40; y: 100; width: 40; height: 40; color: Material.accent; visible: false }\n"
                        "  Rectangle { id: round; x: 40; y: 100; width: 40; height: 40; radius: 20; visible: false }\n"
                        "  OpacityMask { x: 40; y: 100; width: 40; height: 40; source: picture; maskSource: round }\n"
                        "}\n");
    } else {
        engine.loadData("import QtQuick\nWindow { width: 1280; height: 720; visible: true }\n");
    }
    if (engine.rootObjects().isEmpty())
        return 2;
    auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().first());
    if (!window)
        return 2;
    QObject::connect(window, &QQuickWindow::frameSwapped, window, [window] {
        say("frame " + QByteArray::number(monotonicNs()) + ' ' + QByteArray::number(residentKb()));
        QObject::disconnect(window, &QQuickWindow::frameSwapped, window, nullptr);
        QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
    });
    QTimer::singleShot(60000, &app, [] { QCoreApplication::exit(3); });
    return app.exec();
}

struct Sample {
    double firstMs = 0;     // process start to the first frame showing the sign-in page (or the reference's)
    double createdMs = 0;   // process start to Main and the sign-in page created
    double firstRssMb = 0;
    double currentMs = 0;   // process start to the first frame with the page as the stack's current item
    double currentRssMb = 0;
    double readyMs = 0;     // process start to the page's own start-up done (remembered fields in place)
    double pushMs = 0;      // answer to the first frame after the push began
    double settledMs = 0;   // answer to the first frame with the home page in place
    double settledRssMb = 0;
    double transitionMs = 0;    // the push transition's duration as set
    double slideMs = 0;         // the slide as it ran: the stack turning busy to it turning idle
    double slideLongestMs = 0;  // longest interval from the frame before the slide's first to the in-place frame
    double cardsMs = -1;        // answer to the first frame with the picker's cards (-1: none)
};

// The lines of the sign-in answer to the home page in place.
bool readHomeLine(const QList<QByteArray> &f, qint64 *answer, Sample *out)
{
    if (f.size() == 2 && f[0] == "answer") {
        *answer = f[1].toLongLong();
    } else if (f.size() == 2 && f[0] == "pushframe") {
        out->pushMs = double(f[1].toLongLong() - *answer) / 1e6;
    } else if (f.size() == 3 && f[0] == "settled") {
        out->settledMs = double(f[1].toLongLong() - *answer) / 1e6;
        out->settledRssMb = double(f[2].toLongLong()) / 1024.0;
    } else if (f.size() == 2 && f[0] == "transition") {
        out->transitionMs = f[1].toDouble();
    } else if (f.size() == 2 && f[0] == "slide") {
        out->slideMs = double(f[1].toLongLong()) / 1e6;
    } else if (f.size() == 2 && f[0] == "slidelongest") {
        out->slideLongestMs = double(f[1].toLongLong()) / 1e6;
    } else if (f.size() == 2 && f[0] == "cards") {
        out->cardsMs = f[1].toLongLong() > 0 ? double(f[1].toLongLong() - *answer) / 1e6 : -1;
    } else {
        return false;
    }
    return true;
}

bool runOnce(const QString &self, const QString &mode, const QProcessEnvironment &env, Sample *out,
             const QString &shot = QString())
{
    QProcess child;
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QStringList args { QStringLiteral("--child"), mode };
    if (!shot.isEmpty())
        args << shot;
    const qint64 started = monotonicNs();
    child.start(self, args);
    if (!child.waitForFinished(90000) || child.exitCode() != 0)
        return false;
    qint64 answer = 0;
    bool complete = false;
    for (const QByteArray &line : child.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> f = line.split(' ');
        if (f.size() == 3 && (f[0] == "frame" || f[0] == "visible")) {
            out->firstMs = double(f[1].toLongLong() - started) / 1e6;
            out->firstRssMb = double(f[2].toLongLong()) / 1024.0;
            complete = f[0] == "frame";
        } else if (f.size() == 3 && f[0] == "signin") {
            out->currentMs = double(f[1].toLongLong() - started) / 1e6;
            out->currentRssMb = double(f[2].toLongLong()) / 1024.0;
        } else if (f.size() == 2 && f[0] == "ready") {
            out->readyMs = double(f[1].toLongLong() - started) / 1e6;
        } else if (f.size() == 2 && f[0] == "created") {
            out->createdMs = double(f[1].toLongLong() - started) / 1e6;
        } else if (readHomeLine(f, &answer, out)) {
            complete = complete || f[0] == "settled";
        }
    }
    return complete;
}

using BenchSupport::median;

double medianOf(const QList<Sample> &list, double Sample::*field)
{
    QList<double> v;
    for (const Sample &s : list)
        v << s.*field;
    return median(v);
}

// Medians of the sign-in answer to the home page in place, and its targets: in place within
// the slide plus 150 ms offscreen, each run against the slide as it ran in that run; no
// interval from the pause before the slide to the in-place frame over 50 ms on xcb.
void printHome(const QList<Sample> &program, bool offscreen, const QString &scenario)
{
    const double push = medianOf(program, &Sample::pushMs), settled = medianOf(program, &Sample::settledMs);
    const double slide = medianOf(program, &Sample::slideMs), transition = medianOf(program, &Sample::transitionMs);
    const double longest = medianOf(program, &Sample::slideLongestMs);
    QList<double> beyond, ratio;
    for (const Sample &s : program) {
        beyond << s.settledMs - s.slideMs;
        ratio << (s.slideMs > 0 ? s.settledMs / s.slideMs : 0);
    }
    std::printf("2 (saved scenario: %s) sign-in answer to the first frame after the push began: %.0f ms\n",
                scenario.isEmpty() ? "none saved" : qPrintable(scenario), push);
    std::printf("2 sign-in answer to the home page in place (first frame synced with the stack idle and the scenario page there): %.0f ms;"
                " slide %.0f ms as it ran, the stack busy to idle (set to %.0f ms);"
                " in place - slide = %.0f ms, ratio %.2f (medians of each run's)\n",
                settled, slide, transition, median(beyond), median(ratio));
    std::printf("2 longest interval between frames, from the pause before the slide's first frame to the in-place frame: %.1f ms\n", longest);
    QList<double> cards;
    for (const Sample &s : program) {
        if (s.cardsMs >= 0)
            cards << s.cardsMs;
    }
    if (!cards.isEmpty())
        std::printf("2 sign-in answer to the first frame with the picker's cards: %.0f ms (%lld of %lld runs)\n",
                    median(cards), qint64(cards.size()), qint64(program.size()));
    if (offscreen)
        std::printf("targets 2: in place - slide <= 150 ms: %s\n", median(beyond) <= 150 ? "met" : "missed");
    else
        std::printf("targets 2: longest interval up to in place <= 50 ms: %s\n", longest <= 50 ? "met" : "missed");
}

// The backend stand-in beside this program, on a free port with data of its own.
bool startBackend(QProcess &backend, const QString &dataDir, QString *baseUrl)
{
    const QString program = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("kelmor-backend"));
    backend.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    backend.start(program, {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--data"),
                            QDir(dataDir).filePath(QStringLiteral("backend.sqlite"))});
    if (!backend.waitForStarted(10000))
        return false;
    const QRegularExpression listening(QStringLiteral("listening on (http://\\S+)"));
    QByteArray seen;
    while (backend.waitForReadyRead(30000)) {
        seen += backend.readAllStandardOutput();
        const auto m = listening.match(QString::fromUtf8(seen));
        if (m.hasMatch()) {
            *baseUrl = m.captured(1);
            return true;
        }
    }
    return false;
}

// Start-up figures: the first frame showing the sign-in page, the first with it as the
// stack's current item and the page's own start-up, against the two references.
void printSignInFigures(const QList<Sample> &program, const QList<Sample> &stack, const QList<Sample> &bare,
                        bool offscreen)
{
    const double visible = medianOf(program, &Sample::firstMs), visibleRss = medianOf(program, &Sample::firstRssMb);
    const double current = medianOf(program, &Sample::currentMs), currentRss = medianOf(program, &Sample::currentRssMb);
    const double ready = medianOf(program, &Sample::readyMs);
    const double sameMs = medianOf(stack, &Sample::firstMs), sameRss = medianOf(stack, &Sample::firstRssMb);
    const double bareMs = medianOf(bare, &Sample::firstMs), bareRss = medianOf(bare, &Sample::firstRssMb);
    std::printf("1 start to the first frame showing the sign-in page: %.0f ms; same-stack window %.0f ms (ratio %.2f); bare window %.0f ms (ratio %.2f)\n",
                visible, sameMs, visible / sameMs, bareMs, visible / bareMs);
    std::printf("  of which process start to Main and the sign-in page created: %.0f ms\n", medianOf(program, &Sample::createdMs));
    std::printf("  the first frame with it as the stack's current item: %.0f ms (ratio %.2f); its own start-up done (remembered fields, token): %.0f ms\n",
                current, current / sameMs, ready);
    std::printf("3 resident memory at 1: %.1f MiB; same-stack window %.1f MiB (+%.1f MiB); bare window %.1f MiB (+%.1f MiB); at the current-item frame %.1f MiB\n",
                visibleRss, sameRss, visibleRss - sameRss, bareRss, visibleRss - bareRss, currentRss);
    const double limit = offscreen ? 2.0 : 1.5;
    std::printf("targets: 1 <= %.1fx same-stack: %s; memory at 1 <= same-stack + 40 MiB: %s\n", limit,
                visible / sameMs <= limit ? "met" : "missed", visibleRss - sameRss <= 40 ? "met" : "missed");
}

// Runs the --signin-shot child and prints what it said of each frame.
int saveSignInShot(const QString &self, const QProcessEnvironment &env, const QString &file)
{
    QProcess child;
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(self, { QStringLiteral("--child"), QStringLiteral("signinshot"), file });
    if (!child.waitForFinished(90000) || child.exitCode() != 0) {
        std::fprintf(stderr, "bench-startup: the sign-in shot child failed (exit code %d)\n", child.exitCode());
        return 1;
    }
    std::printf("%s", child.readAllStandardOutput().constData());
    std::printf("saved the window as grabbed when the second frame after the sign-in page's first was reported, as %s\n", qPrintable(file));
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc >= 3 && std::strcmp(argv[1], "--child") == 0) {
        QGuiApplication app(argc, argv);
        if (std::strcmp(argv[2], "program") == 0)
            return runProgram(app, argc >= 4 ? QString::fromLocal8Bit(argv[3]) : QString());
        if (std::strcmp(argv[2], "signinshot") == 0 && argc >= 4)
            return runSignInShot(app, QString::fromLocal8Bit(argv[3]));
        if (std::strcmp(argv[2], "streaming") == 0 && argc >= 5)
            return runStreaming(app, QString::fromLocal8Bit(argv[3]), std::atoi(argv[4]));
        return runReference(app, std::strcmp(argv[2], "stack") == 0);
    }

    QCoreApplication app(argc, argv);
    int runs = 5;
    QString shot;
    const QStringList args = app.arguments();
    qsizetype at = args.indexOf(QStringLiteral("--runs"));
    if (at >= 0 && at + 1 < args.size())
        runs = std::max(1, args[at + 1].toInt());
    at = args.indexOf(QStringLiteral("--scenario"));
    const QString scenario = at >= 0 && at + 1 < args.size() ? args[at + 1] : QString();
    at = args.indexOf(QStringLiteral("--shot"));
    if (at >= 0 && at + 1 < args.size())
        shot = QFileInfo(args[at + 1]).absoluteFilePath();
    at = args.indexOf(QStringLiteral("--signin-shot"));
    const QString signInShot = at >= 0 && at + 1 < args.size() ? QFileInfo(args[at + 1]).absoluteFilePath() : QString();

    QTemporaryDir work;
    QProcess backend;
    QString baseUrl;
    if (!startBackend(backend, work.path(), &baseUrl)) {
        std::fprintf(stderr, "bench-startup: the backend stand-in (kelmor-backend) did not start\n");
        return 1;
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // A settings folder of its own: no saved port, no saved scenario, nothing of the user's.
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), QDir(work.path()).filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), QDir(work.path()).filePath(QStringLiteral("cache")));
    env.insert(QStringLiteral("KELMOR_API_BASE_URL"), baseUrl);
    env.remove(QStringLiteral("KELMOR_EXTRA_SERIAL_PORTS"));
    if (!scenario.isEmpty())
        env.insert(QStringLiteral("KELMOR_BENCH_SCENARIO"), scenario);
    else
        env.remove(QStringLiteral("KELMOR_BENCH_SCENARIO"));
    const bool offscreen = !env.contains(QStringLiteral("DISPLAY")) || env.value(QStringLiteral("QT_QPA_PLATFORM")) == QLatin1String("offscreen");
    if (!env.contains(QStringLiteral("DISPLAY")) && !env.contains(QStringLiteral("QT_QPA_PLATFORM")))
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));

    auto finish = [&backend](int code) {
        backend.terminate();
        if (!backend.waitForFinished(5000))
            backend.kill();
        return code;
    };

    at = args.indexOf(QStringLiteral("--streaming"));
    if (at >= 0 && at + 1 < args.size()) {
        const int seconds = std::max(1, args[at + 1].toInt());
        const QString link = QDir(work.path()).filePath(QStringLiteral("scale"));
        QProcess sim;
        sim.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        sim.start(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("kelmor-scale-sim")),
                  {QStringLiteral("--link"), link, QStringLiteral("--rate"), QStringLiteral("10"),
                   QStringLiteral("--weight"), QStringLiteral("ramp:0:5.2@2;unstable:5.2:0.02@1;steady:5.2@2")});
        if (!sim.waitForStarted(10000) || !sim.waitForReadyRead(10000)) {
            std::fprintf(stderr, "bench-startup: the scale simulator (kelmor-scale-sim) did not start\n");
            return finish(1);
        }
        QProcessEnvironment streamEnv = env;
        streamEnv.insert(QStringLiteral("KELMOR_EXTRA_SERIAL_PORTS"), link);
        QProcess child;
        child.setProcessEnvironment(streamEnv);
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start(app.applicationFilePath(), {QStringLiteral("--child"), QStringLiteral("streaming"), link,
                                                QString::number(seconds)});
        const bool ok = child.waitForFinished((seconds + 90) * 1000) && child.exitCode() == 0;
        std::printf("platform: %s; scale streaming 10 frames a second for %d s\n", offscreen ? "offscreen" : "xcb", seconds);
        sim.write("quit\n");
        if (!sim.waitForFinished(5000))
            sim.kill();
        return finish(ok ? 0 : 1);
    }

    if (!signInShot.isEmpty())
        return finish(saveSignInShot(app.applicationFilePath(), env, signInShot));

    if (!shot.isEmpty()) {
        Sample s;
        if (!runOnce(app.applicationFilePath(), QStringLiteral("program"), env, &s, shot))
            return finish(1);
        std::printf("saved the window as grabbed when the in-place frame (%.0f ms after the answer) was reported, as %s\n", s.settledMs, qPrintable(shot));
        return finish(0);
    }

    const QStringList modes { QStringLiteral("program"), QStringLiteral("stack"), QStringLiteral("bare") };
    QList<Sample> program, stack, bare;
    for (int i = 0; i < runs; ++i) {
        for (int k = 0; k < modes.size(); ++k) {
            const QString mode = modes[(i + k) % modes.size()];
            Sample s;
            if (!runOnce(app.applicationFilePath(), mode, env, &s)) {
                std::fprintf(stderr, "bench-startup: a %s child did not report its frames\n", qPrintable(mode));
                return finish(1);
            }
            (mode == QLatin1String("program") ? program : mode == QLatin1String("stack") ? stack : bare) << s;
        }
    }
    const double settledRss = medianOf(program, &Sample::settledRssMb);
    const double sameRss = medianOf(stack, &Sample::firstRssMb);

    std::printf("platform: %s; %d runs of each, interleaved, medians\n", offscreen ? "offscreen" : "xcb", runs);
    printSignInFigures(program, stack, bare, offscreen);
    printHome(program, offscreen, scenario);
    std::printf("3 resident memory at 2 (settled): %.1f MiB (+%.1f MiB over the same-stack window)\n", settledRss,
                settledRss - sameRss);
    return finish(0);
}

#include "main.moc"
