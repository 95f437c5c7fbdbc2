/*
 * Drives the program's own root view in a real window and checks the home page from outside:
 * header, menus, scenario views, the automatic serial connection and the sign-out. A case writes
 * its settings and credentials first, starts the engine with startHome or startProgram, then reads
 * QML properties by object name and sends mouse clicks. A recording HTTP server plays the backend,
 * and pseudo terminals or a simulator process play the scale; the program learns of both through
 * environment variables. The stores, the list of recorded requests and the scale path are shared
 * by the cases, so init empties the stores and the list before a case runs, and cleanup destroys
 * the engine afterwards.
 */
#include "ApiTestSupport.h"
#include "PseudoTerminal.h"
#include "CredentialStore.h"
#include "SettingsStore.h"
#include "Startup.h"
#include "TestSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQmlExpression>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>


#include <memory>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace {

// What the scale puts on the line: all of it, at once.
void send(PseudoTerminal &scale, const QByteArray &bytes)
{
    // On a mismatch QCOMPARE returns from this helper only: the case is marked as failed, but its
    // caller runs on.
    QCOMPARE(scale.write(bytes), qint64(bytes.size()));
}

// A null object reads as an invalid QVariant, which converts to false, 0 or an empty string. A
// check for any other value therefore also proves that the object was found.
QVariant prop(QObject *o, const char *name)
{
    return o ? o->property(name) : QVariant();
}

} // namespace

// Every component the scenario loader of a pushed home page is given, in order, from the
// page's creation on. The stack adopts a page before its bindings run and its creation
// completes, so even a choice dropped before anything is built is seen: an asynchronous
// loader that drops a queued view leaves no other trace.
class ScenarioChoices : public QObject
{
    Q_OBJECT

public:
    // The filter has to be installed before the navigation that pushes the page, because a child
    // added earlier raises no further event. Qt drops the filter by itself when this object is
    // destroyed.
    explicit ScenarioChoices(QObject *stack) { stack->installEventFilter(this); }

    // Borrowed pointers in the order of their appearance, used for comparing identity and not for
    // reading the components.
    QObjectList components;
    // Tells a filter that saw no page from one that saw a page without a component: in both cases
    // the list above stays empty.
    int loadersFollowed = 0;

    // Looks at each child the stack receives and follows the loader inside it, if there is one.
    // The event is passed on through the base class, so the stack works as it does without the
    // filter.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::ChildAdded) {
            QObject *page = static_cast<QChildEvent *>(event)->child();
            if (QObject *loader = page->findChild<QObject *>(QStringLiteral("scenarioView"))) {
                ++loadersFollowed;
                // The loader is known here only as a QObject, so its signals are connected by
                // their text signatures. Each of the three leads to the same reading of the
                // current component.
                for (const char *signal : {SIGNAL(sourceComponentChanged()), SIGNAL(statusChanged()), SIGNAL(itemChanged())})
                    connect(loader, signal, this, SLOT(note()));
                // The component may be set before the connections exist, and then no signal would
                // report it, so the state at adoption is recorded directly.
                record(loader);
            }
        }
        return QObject::eventFilter(watched, event);
    }

private slots:
    // sender() is valid only while a slot runs for a signal, so the loader is taken here and
    // handed on as an argument.
    void note() { record(sender()); }

private:
    // Whichever component the loader holds now, if it is a new one.
    void record(QObject *loader)
    {
        QObject *component = qvariant_cast<QObject *>(loader->property("sourceComponent"));
        // Only repeats in a row are folded: A, A, B gives A, B, while A, B, A keeps all three
        // entries, so a return to an earlier view stays visible. A loader without a component adds
        // nothing.
        if (component && (components.isEmpty() || components.last() != component))
            components << component;
    }
};

// One case per private slot. Engine and window are made anew for a case, while the backend, the
// temporary directory and the port numbers last for the whole run.
class TestHome : public QObject
{
    Q_OBJECT

private:
    // Declared before the engine and so destroyed after it: the server is still there while the
    // program shuts down.
    std::unique_ptr<ApiTestSupport::RecordingServer> m_backend;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    // Borrowed from the engine, which owns its root objects. It is null while no program runs, and
    // stopProgram clears it together with the engine.
    QQuickWindow *m_window = nullptr;
    // Holds the paths under which the cases make their ports appear. The directory goes with its
    // contents when the test object is destroyed.
    QTemporaryDir m_ports;
    // Only a name at first: a port exists there once a case opens a pseudo terminal or starts the
    // simulator on it. The program is told the same path through the environment.
    QString m_scalePath;
    quint16 m_deadPort = 0;

    // The test's own store: the same platform settings as the program's, read and written
    // before the program starts. Changes while it runs go through programSettings(), whose
    // valueChanged the views follow.
    SettingsStore *settings() { return SettingsStore::create(nullptr, nullptr); }
    // Created without an engine, so it can be used while no program is running, as init does.
    CredentialStore *credentials() { return CredentialStore::create(nullptr, nullptr); }
    // Needs a running program, since the singleton is looked up in the engine's own QML context.
    // It gives null if the lookup or the cast fails.
    SettingsStore *programSettings()
    {
        return qobject_cast<SettingsStore *>(qvariant_cast<QObject *>(eval(QStringLiteral("SettingsStore"))));
    }

    // Evaluated in the root view's context, where the module's singletons are in scope.
    QVariant eval(const QString &expression)
    {
        QQmlExpression e(qmlContext(m_window), m_window, expression);
        const QVariant result = e.evaluate();
        // An error is printed and does not fail the case by itself. The caller receives an invalid
        // value, so the check it makes on the result has to catch it.
        if (e.hasError())
            qWarning() << e.error().toString();
        return result;
    }

    // The route is pasted between single quotes into a script expression, so it must not contain a
    // quote or a backslash.
    void navigate(const QString &route) { eval(QStringLiteral("Router.navigate('%1')").arg(route)); }

    // Reads the manager the page has published to the router, which can then be compared with the
    // page's own child, or with null once the page is gone.
    QObject *publishedManager() { return qvariant_cast<QObject *>(eval(QStringLiteral("Router.serialPortManager"))); }

    // Asks the stack afresh at each call, so the answer changes with a navigation. It needs a
    // started program because m_window is used unchecked.
    QObject *currentPage()
    {
        QObject *stack = m_window->findChild<QObject *>(QStringLiteral("stack"));
        return stack ? qvariant_cast<QObject *>(stack->property("currentItem")) : nullptr;
    }

    // Passes a null parent through as null, so lookups can be nested and checked once at the end.
    // It searches QObject children at any depth and does not see items that are only visual
    // children.
    template <typename T = QObject>
    T *find(QObject *in, const char *name)
    {
        return in ? in->findChild<T *>(QString::fromLatin1(name)) : nullptr;
    }

    // Popups live in the window's overlay, and delegates are not object children of their
    // view: search the visual tree as well.
    static QQuickItem *findItem(QQuickItem *in, const QString &name)
    {
        if (!in)
            return nullptr;
        // The starting item itself can match. Otherwise the children are searched depth first, and
        // the first match in that order wins.
        if (in->objectName() == name)
            return in;
        const auto children = in->childItems();
        for (QQuickItem *child : children) {
            if (QQuickItem *found = findItem(child, name))
                return found;
        }
        return nullptr;
    }

    // The object tree is tried first; only names missing there cost a walk through the visual
    // tree. The result is a plain QObject, so callers that want to click it cast it to an item.
    QObject *findAnywhere(const char *name)
    {
        const QString n = QString::fromLatin1(name);
        if (QObject *o = m_window->findChild<QObject *>(n))
            return o;
        // Climbs to the item that has no visual parent, so that items lying beside the content,
        // such as those in an overlay, are within the search.
        QQuickItem *top = m_window->contentItem();
        while (top->parentItem())
            top = top->parentItem();
        return findItem(top, n);
    }

    // Clicks the middle of the item as a real mouse event at window coordinates, so whatever lies
    // on top at that point receives it. The item must therefore be in its final place. A null item
    // fails the case, but QVERIFY returns only from this helper.
    void click(QQuickItem *item)
    {
        QVERIFY(item);
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(m_window, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
    }

    // For clicks that are meant to miss every named item, such as one beside an open menu. The
    // point is in window coordinates.
    void clickAt(QPoint p) { QTest::mouseClick(m_window, Qt::LeftButton, Qt::NoModifier, p); }

    // Starts the program's own root view, as start-up does.
    void startProgram()
    {
        // The environment variables and the stored values a case relies on have to be in place
        // before this. If no root object loads, the function returns early and m_window stays
        // null, which startHome tests for.
        m_engine = std::make_unique<QQmlApplicationEngine>();
        Kelmor::loadRoot(*m_engine);
        QVERIFY(!m_engine->rootObjects().isEmpty());
        m_window = qobject_cast<QQuickWindow *>(m_engine->rootObjects().first());
        QVERIFY(m_window);
        // Without an exposed window no frames are drawn, and the later waits for transitions and
        // popups depend on frames.
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
    }

    // The program signed in: the home page on top of the sign-in page.
    QObject *startHome()
    {
        // Reports each failure as null instead of failing the case itself, so callers put the
        // result through QVERIFY. It returns only once the page accepts clicks and its scenario
        // view exists.
        startProgram();
        if (!m_window)
            return nullptr;
        navigate(QStringLiteral("/home"));
        // Read straight after the navigation: the new page is already the current item although
        // its transition is still running.
        QObject *home = currentPage();
        if (!home || home->objectName() != QLatin1String("homePage"))
            return nullptr;
        // The page stack takes no input while its push transition runs.
        QObject *stack = m_window->findChild<QObject *>(QStringLiteral("stack"));
        // qWaitFor keeps the event loop turning, which the transition needs in order to advance,
        // and gives false when its time runs out.
        if (!QTest::qWaitFor([stack] { return !stack->property("busy").toBool(); }))
            return nullptr;
        // The scenario page is built over the frames of the transition, and may take longer.
        QObject *view = find(home, "scenarioView");
        if (!view || !QTest::qWaitFor([view] { return view->property("item").value<QObject *>() != nullptr; }))
            return nullptr;
        return home;
    }

    // Destroying the engine destroys the window and the pages with it, so object pointers a case
    // still holds are invalid afterwards; only a QPointer turns null. Calling this with nothing
    // running has no effect.
    void stopProgram()
    {
        m_engine.reset();
        m_window = nullptr;
    }

    // As the operator does in the weighing-sensor dialog: 9600 baud, 8N1, no flow control.
    static bool openByHand(QObject *manager, const QString &path)
    {
        // Two results have to be true. invokeMethod only tells that a method with this name and
        // these argument types was called, while opened carries the manager's own answer.
        bool opened = false;
        return QMetaObject::invokeMethod(manager, "connectSerialPort", Q_RETURN_ARG(bool, opened),
                                         Q_ARG(QString, path), Q_ARG(int, 9600), Q_ARG(int, 8),
                                         Q_ARG(int, 0), Q_ARG(int, 1), Q_ARG(int, 0))
            && opened;
    }

    // Looked up on the current page at each call, so a pointer kept from here belongs to the page
    // that was on top at that moment.
    QQuickItem *header() { return find<QQuickItem>(currentPage(), "header"); }

    // The cases that need the credential store out of reach run in an entry of their own,
    // whose session bus points nowhere (tst_home.cmake).
    static bool isNoBusCase(const char *function)
    {
        // The name is compared as text, so renaming the slot means changing it here too. The same
        // holds for the list in isScaleCase.
        return QByteArray(function) == "switchAccountSignsOutWithTheRunningTokenWhenTheStoreIsUnreachable";
    }

    // Gives each case exactly one group, with the no-bus test first: savedBaudRateIsRead gives
    // "scale", headerBarGeometry gives "main". A new case lands in "main" until its name is
    // listed.
    static QByteArray caseGroup(const char *function)
    {
        if (isNoBusCase(function))
            return "nobus";
        return isScaleCase(function) ? "scale" : "main";
    }

    static bool isScaleCase(const char *function)
    {
        // QByteArray compares the characters. With a list of plain char pointers, contains would
        // compare addresses.
        static const QByteArrayList cases = {
            "savedBaudRateIsRead",
            "savedPortConnectsAndTheWeightFollowsTheScale",
            "savedPortOpensWithTheSavedLineSettings",
            "silentTransmitterDropsTheLiveWeight",
            "absentPortIsTriedOnEachPortListChangeTwelveTimesAtMost",
            "connectedByHandBeforeTheFirstTryEndsTheMachine",
        };
        return cases.contains(QByteArray(function));
    }

private slots:
    void initTestCase()
    {
        Kelmor::setApplicationIdentity();
        m_backend = std::make_unique<ApiTestSupport::RecordingServer>();
        // Port 0 means that the server is not listening, and no later case could reach it.
        QVERIFY(m_backend->port() != 0);
        // A port nobody listens on: the backend is down.
        QTcpServer probe;
        // Without a given number the system picks a free port. Its number is noted while the
        // listener is open, and closing it leaves an address where connections are refused.
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        m_deadPort = probe.serverPort();
        probe.close();
        // Set before any engine exists, so each program start finds the address. Cases that
        // replace it put it back with a scope guard.
        qputenv("KELMOR_API_BASE_URL", m_backend->baseUrl().toUtf8());
        QVERIFY(m_ports.isValid());
        m_scalePath = m_ports.filePath(QStringLiteral("scale"));
        qputenv("KELMOR_EXTRA_SERIAL_PORTS", m_scalePath.toLocal8Bit());
    }

    void init()
    {
        // ctest runs this test as two entries side by side (tst_home.cmake): the scale cases
        // in one, all others in the other. Run by hand, it runs every case.
        const QByteArray group = qgetenv("KELMOR_HOME_TEST_GROUP");
        // An unset or empty variable skips nothing. With "scale" set, a case of the group "main"
        // ends here, before the stores are touched.
        if (!group.isEmpty() && group != caseGroup(QTest::currentTestFunction()))
            QSKIP("runs in another group of this test");
        // init runs again for each data row, so every row starts from empty stores and a value one
        // row wrote cannot reach the next.
        settings()->clear();
        credentials()->remove(QStringLiteral("user/token"));
        m_backend->requests.clear();
    }

    // Runs after a failed case too, so the next case never starts with an old engine still holding
    // the port or the window.
    void cleanup() { stopProgram(); }

    // --- header -----------------------------------------------------------------------

    void nickNameShownFromSettings_data()
    {
        // An invalid QVariant means that the key is not written at all, while an empty string is
        // written as such. The two must look alike in the header: both show the dash.
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("label");
        QTest::newRow("missing") << QVariant() << QStringLiteral("昵称：-");
        QTest::newRow("empty") << QVariant(QString()) << QStringLiteral("昵称：-");
        QTest::newRow("one character") << QVariant(QStringLiteral("李")) << QStringLiteral("昵称：李");
        QTest::newRow("name") << QVariant(QStringLiteral("演示员")) << QStringLiteral("昵称：演示员");
    }

    void nickNameShownFromSettings()
    {
        QFETCH(QVariant, stored);
        QFETCH(QString, label);
        // QVariant(QString()) is valid, so the "empty" row does write its key; only the "missing"
        // row skips this step.
        if (stored.isValid())
            settings()->setValue(QStringLiteral("user/nickName"), stored);
        QVERIFY(startHome());
        QCOMPARE(prop(find(header(), "nickNameLabel"), "text").toString(), label);
    }

    void headerFollowsNickNameAndAvatar()
    {
        QVERIFY(startHome());
        QObject *label = find(header(), "nickNameLabel");
        QObject *avatarText = find(header(), "avatarText");
        QObject *avatarImage = find(header(), "avatarImage");
        // With nothing stored, the placeholder text and not the image is shown. This is the state
        // the header has to return to after the two removals at the end.
        QCOMPARE(prop(avatarText, "text").toString(), QStringLiteral("头像"));
        QVERIFY(prop(avatarText, "visible").toBool());
        QVERIFY(!prop(avatarImage, "visible").toBool());

        // The changes go through the program's own store because its signal drives the header. The
        // checks after them do not wait, so the header has to be up to date when setValue returns.
        eval(QStringLiteral("SettingsStore.setValue('user/nickName', '王五')"));
        eval(QStringLiteral("SettingsStore.setValue('user/avatarUrl', 'qrc:/qt/qml/Kelmor/src/qml/image/btn_close_normal.png')"));
        // A key the header does not show: announcing it must not disturb the two values set just
        // before.
        eval(QStringLiteral("SettingsStore.setValue('user/other', 'x')"));
        QCOMPARE(prop(label, "text").toString(), QStringLiteral("昵称：王五"));
        QVERIFY(!prop(avatarText, "visible").toBool());
        QVERIFY(prop(avatarImage, "visible").toBool());

        eval(QStringLiteral("SettingsStore.remove('user/nickName')"));
        eval(QStringLiteral("SettingsStore.remove('user/avatarUrl')"));
        QCOMPARE(prop(label, "text").toString(), QStringLiteral("昵称：-"));
        QVERIFY(prop(avatarText, "visible").toBool());
        QVERIFY(!prop(avatarImage, "visible").toBool());
    }

    // A clear of the store is one announcement with an empty key: the header falls back.
    void headerFollowsAClearOfTheStore()
    {
        // Written before the start, so the header first has to show stored values; only the clear
        // later goes through the running program's store.
        settings()->setValue(QStringLiteral("user/nickName"), QStringLiteral("王五"));
        settings()->setValue(QStringLiteral("user/avatarUrl"),
                             QStringLiteral("qrc:/qt/qml/Kelmor/src/qml/image/btn_close_normal.png"));
        QVERIFY(startHome());
        QObject *label = find(header(), "nickNameLabel");
        QCOMPARE(prop(label, "text").toString(), QStringLiteral("昵称：王五"));
        QVERIFY(prop(find(header(), "avatarImage"), "visible").toBool());

        eval(QStringLiteral("SettingsStore.clear()"));
        QCOMPARE(prop(label, "text").toString(), QStringLiteral("昵称：-"));
        QVERIFY(prop(find(header(), "avatarText"), "visible").toBool());
        QVERIFY(!prop(find(header(), "avatarImage"), "visible").toBool());
    }

    void headerBarGeometry()
    {
        // Five characters repeated 60 times make 300, far more than the bar can hold, so the name
        // has to be cut off rather than pushed into the buttons.
        settings()->setValue(QStringLiteral("user/nickName"), QStringLiteral("很长的昵称").repeated(60));
        QVERIFY(startHome());
        QQuickItem *bar = header();
        QCOMPARE(bar->height(), 56.0);
        QCOMPARE(bar->width(), 1280.0);
        auto *avatar = find<QQuickItem>(bar, "avatar");
        QCOMPARE(avatar->size(), QSizeF(45, 45));
        QCOMPARE(avatar->mapToItem(bar, QPointF()).x(), 10.0);
        auto *label = find<QQuickItem>(bar, "nickNameLabel");
        // The avatar begins at 10 and is 45 wide, so it ends at 55, and a gap of 10 puts the name
        // at 65.
        QCOMPARE(label->mapToItem(bar, QPointF()).x(), 65.0);
        QVERIFY(prop(label, "truncated").toBool());
        auto *pill = find<QQuickItem>(bar, "menuContainer");
        QCOMPARE(pill->height(), 40.0);
        QCOMPARE(pill->width(), find<QQuickItem>(bar, "menuRow")->implicitWidth() + 4);
        // Maps the right edge of the button group into the bar: 1280 less a margin of 10 is 1270.
        // The next check uses the left edge, where the name has to end at the latest.
        QCOMPARE(pill->mapToItem(bar, QPointF(pill->width(), 0)).x(), 1270.0);
        QVERIFY(label->mapToItem(bar, QPointF(label->width(), 0)).x() <= pill->mapToItem(bar, QPointF()).x());
        QCOMPARE(find<QQuickItem>(bar, "closeButton")->size(), QSizeF(36, 36));
        // The pressed and hovered tints cover the whole 36-pixel button.
        for (const char *name : {"dataStatsButton", "scenarioButton", "systemManageButton", "closeButton"}) {
            auto *button = find<QQuickItem>(bar, name);
            QCOMPARE(button->height(), 36.0);
            auto *background = qvariant_cast<QQuickItem *>(button->property("background"));
            QVERIFY2(background, name);
            QCOMPARE(QRectF(background->position(), background->size()), QRectF(QPointF(), button->size()));
        }
    }

    void menusOpenUnderTheirButtons_data()
    {
        // Each row ties a button to its menu, the edge the menu is aligned to, its full height,
        // and one entry whose size stands for its rows.
        QTest::addColumn<QByteArray>("button");
        QTest::addColumn<QByteArray>("menu");
        QTest::addColumn<bool>("rightAligned");
        QTest::addColumn<int>("height");
        QTest::addColumn<QByteArray>("item");
        QTest::newRow("system") << QByteArray("systemManageButton") << QByteArray("systemManageMenu") << false << 136
                                << QByteArray("weighSensorItem");
        QTest::newRow("close") << QByteArray("closeButton") << QByteArray("closeMenu") << true << 94
                               << QByteArray("quitItem");
    }

    void menusOpenUnderTheirButtons()
    {
        QFETCH(QByteArray, button);
        QFETCH(QByteArray, menu);
        QFETCH(bool, rightAligned);
        QFETCH(int, height);
        QFETCH(QByteArray, item);
        QVERIFY(startHome());
        auto *b = find<QQuickItem>(header(), button.constData());
        QObject *popup = find(header(), menu.constData());
        QVERIFY(popup);
        // Before its first opening the menu has no position of its own, so the coordinates checked
        // below come from opening it.
        QCOMPARE(prop(popup, "x").toReal(), 0.0);

        // The second round opens the same menu in a narrower window. A position remembered from
        // the first opening would be wrong there.
        for (int width : {1280, 1100}) {
            m_window->setWidth(width);
            QTRY_COMPARE(header()->width(), qreal(width));
            click(b);
            QTRY_VERIFY(prop(popup, "opened").toBool());
            QCOMPARE(prop(popup, "width").toReal(), 140.0);
            QCOMPARE(prop(popup, "height").toReal(), qreal(height));
            // Taken after the resize and in scene coordinates, the system in which the menu's x
            // and y are compared.
            const QPointF under = b->mapToScene(QPointF(0, b->height()));
            QCOMPARE(prop(popup, "y").toReal(), under.y() + 8);
            // The menu is 140 wide. For the 36 pixel close button, equal right edges mean that the
            // menu starts 104 pixels to the left of the button; the other menu shares its button's
            // left edge.
            if (rightAligned)
                QCOMPARE(prop(popup, "x").toReal() + 140, under.x() + b->width());
            else
                QCOMPARE(prop(popup, "x").toReal(), under.x());
            // An item's tint covers its whole row, the menu's width less its padding by 36.
            auto *entry = qobject_cast<QQuickItem *>(findAnywhere(item.constData()));
            QVERIFY(entry);
            // 140 less a padding of 8 on both sides leaves 124.
            QCOMPARE(entry->size(), QSizeF(140 - 2 * 8, 36));
            auto *background = qvariant_cast<QQuickItem *>(entry->property("background"));
            QVERIFY(background);
            QCOMPARE(QRectF(background->position(), background->size()), QRectF(QPointF(), entry->size()));
            QTest::keyClick(m_window, Qt::Key_Escape);
            // Waits until the menu is gone altogether, since the next round's click would
            // otherwise meet one that is still closing.
            QTRY_VERIFY(!prop(popup, "visible").toBool());
        }
    }

    void secondTapClosesTheMenu()
    {
        QVERIFY(startHome());
        auto *b = find<QQuickItem>(header(), "systemManageButton");
        QObject *popup = find(header(), "systemManageMenu");
        click(b);
        QTRY_VERIFY(prop(popup, "opened").toBool());
        // The press on the button is also a press outside the menu. If it closed the menu and the
        // click then opened it again, the tap would seem to do nothing.
        click(b);
        QTRY_VERIFY(!prop(popup, "visible").toBool());
        // Checks once more after a short while, so that a menu closed first and reopened a moment
        // later is noticed.
        QTest::qWait(50);
        QVERIFY(!prop(popup, "visible").toBool());
        // The third tap has to open the menu again, so whatever holds back the reopening must not
        // last. The click after it lands on the page, away from menu and button.
        click(b);
        QTRY_VERIFY(prop(popup, "opened").toBool());
        clickAt(QPoint(600, 400));
        QTRY_VERIFY(!prop(popup, "visible").toBool());
    }

    void systemMenuOpensTheDialogs_data()
    {
        // The close button is named per row because the two dialogs have differently named ones.
        QTest::addColumn<QByteArray>("item");
        QTest::addColumn<QByteArray>("dialog");
        QTest::addColumn<QByteArray>("closeButton");
        QTest::newRow("sensor") << QByteArray("weighSensorItem") << QByteArray("scaleSensorConfig")
                                << QByteArray("scaleSensorCloseButton");
        QTest::newRow("printer") << QByteArray("printerItem") << QByteArray("printerConfig")
                                 << QByteArray("printerCloseButton");
    }

    void systemMenuOpensTheDialogs()
    {
        QFETCH(QByteArray, item);
        QFETCH(QByteArray, dialog);
        QFETCH(QByteArray, closeButton);
        QObject *home = startHome();
        QVERIFY(home);
        QObject *popup = find(header(), "systemManageMenu");
        click(find<QQuickItem>(header(), "systemManageButton"));
        QTRY_VERIFY(prop(popup, "opened").toBool());
        click(qobject_cast<QQuickItem *>(findAnywhere(item.constData())));
        // Choosing an entry has to close the menu by itself. Only then is the dialog looked up,
        // among the home page's own children.
        QTRY_VERIFY(!prop(popup, "visible").toBool());
        QObject *d = find(home, dialog.constData());
        QVERIFY(d);
        QTRY_VERIFY(prop(d, "opened").toBool());
        QCOMPARE(prop(d, "width").toReal(), 980.0);
        QCOMPARE(prop(d, "height").toReal(), 690.0);
        // The button is looked for repeatedly, because the dialog's contents may be found only
        // some time after the dialog itself.
        QTRY_VERIFY(findAnywhere(closeButton.constData()));
        click(qobject_cast<QQuickItem *>(findAnywhere(closeButton.constData())));
        QTRY_VERIFY(!prop(d, "visible").toBool());
    }

    void headerButtonsWithoutAnAction()
    {
        QObject *home = startHome();
        QVERIFY(home);
        // Has to come before the click that logs the message. An announced message that never
        // arrives fails the case, so this line is also the check that the button did something.
        QTest::ignoreMessage(QtDebugMsg, "data stats");
        click(find<QQuickItem>(header(), "dataStatsButton"));
        QObject *popup = find(header(), "systemManageMenu");
        click(find<QQuickItem>(header(), "systemManageButton"));
        QTRY_VERIFY(prop(popup, "opened").toBool());
        QTest::ignoreMessage(QtDebugMsg, "system settings");
        click(qobject_cast<QQuickItem *>(findAnywhere("systemSettingsItem")));
        QTRY_VERIFY(!prop(popup, "visible").toBool());
        // Neither of the two entries may leave the home page.
        QCOMPARE(currentPage(), home);
    }

    void closeProgramQuitsWithZeroAfterTheSignal()
    {
        QVERIFY(startHome());
        // The home page answers closeRequested with exit(0); the header then asks to quit.
        QStringList order;
        // Both signals write to one list, since their order is what is tested. Destroying the
        // engine in cleanup ends the connections.
        connect(m_engine.get(), &QQmlEngine::exit, this, [&order](int code) { order << QStringLiteral("exit %1").arg(code); });
        connect(m_engine.get(), &QQmlEngine::quit, this, [&order] { order << QStringLiteral("quit"); });
        QObject *popup = find(header(), "closeMenu");
        click(find<QQuickItem>(header(), "closeButton"));
        QTRY_VERIFY(prop(popup, "opened").toBool());
        click(qobject_cast<QQuickItem *>(findAnywhere("quitItem")));
        // Compared without waiting: both signals have to be emitted while the click is being
        // handled.
        QCOMPARE(order, QStringList({ QStringLiteral("exit 0"), QStringLiteral("quit") }));
        QTRY_VERIFY(!prop(popup, "visible").toBool());
    }

    // --- home page --------------------------------------------------------------------

    void scenarioViewFillsTheSpaceBetweenHeaderAndFooter()
    {
        QObject *home = startHome();
        QVERIFY(home);
        auto *view = find<QQuickItem>(home, "scenarioView");
        QVERIFY(view);
        // The header takes 56 pixels and the view 614, which adds up to 670. The footer begins at
        // 680, leaving a gap of 10, and its 40 pixels end at 720.
        QCOMPARE(view->size(), QSizeF(1280, 614));
        auto *page = qvariant_cast<QQuickItem *>(view->property("item"));
        QVERIFY(page);
        QCOMPARE(page->size(), QSizeF(1280, 614));
        auto *footer = find<QQuickItem>(home, "footer");
        QCOMPARE(footer->height(), 40.0);
        QCOMPARE(footer->mapToScene(QPointF()).y(), 680.0);
        // The manager reached through the router has to be the very object the page owns, not a
        // second one.
        QCOMPARE(publishedManager(),
                 find(home, "serialPortManager"));
    }

    void savedScenarioIsShown_data()
    {
        // Each stored value is paired with the page it opens and the key the panel highlights.
        // Keys are matched exactly: "Pick" is not "pick" and falls back to the weighing page, as
        // an unknown or absent key does.
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("highlighted");
        QTest::newRow("none") << QVariant() << QStringLiteral("weightPage") << QStringLiteral("weigh");
        QTest::newRow("pick") << QVariant(QStringLiteral("pick")) << QStringLiteral("pickPage") << QStringLiteral("pick");
        QTest::newRow("inventory") << QVariant(QStringLiteral("inventory")) << QStringLiteral("stockPage")
                                   << QStringLiteral("inventory");
        QTest::newRow("receiving") << QVariant(QStringLiteral("receiving")) << QStringLiteral("receivingPage")
                                   << QStringLiteral("receiving");
        QTest::newRow("other case") << QVariant(QStringLiteral("Pick")) << QStringLiteral("weightPage")
                                    << QStringLiteral("weigh");
        QTest::newRow("unknown") << QVariant(QStringLiteral("x")) << QStringLiteral("weightPage") << QStringLiteral("weigh");
    }

    void savedScenarioIsShown()
    {
        QFETCH(QVariant, stored);
        QFETCH(QString, page);
        QFETCH(QString, highlighted);
        if (stored.isValid())
            settings()->setValue(QStringLiteral("home/scenarioKey"), stored);
        QObject *home = startHome();
        QVERIFY(home);
        auto *view = qvariant_cast<QObject *>(find(home, "scenarioView")->property("item"));
        QCOMPARE(view->objectName(), page);
        QCOMPARE(prop(find(home, "scenarioPanel"), "selectedKey").toString(), highlighted);
        // An odd stored value stays until a scenario is chosen.
        QCOMPARE(settings()->value(QStringLiteral("home/scenarioKey")), stored);
    }

    // Nothing of another scenario is built first: no other page, and no product request from
    // a picker that is not shown.
    void onlyTheSavedScenarioIsCreated_data()
    {
        // The last column is the number of product list requests: one for the two scenarios that
        // show a picker at once, none for the other two.
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("page");
        QTest::addColumn<int>("productRequests");
        QTest::newRow("weigh") << QStringLiteral("weigh") << QStringLiteral("weightPage") << 1;
        QTest::newRow("inventory") << QStringLiteral("inventory") << QStringLiteral("stockPage") << 1;
        QTest::newRow("pick") << QStringLiteral("pick") << QStringLiteral("pickPage") << 0;
        QTest::newRow("receiving") << QStringLiteral("receiving") << QStringLiteral("receivingPage") << 0;
    }

    void onlyTheSavedScenarioIsCreated()
    {
        QFETCH(QString, stored);
        QFETCH(QString, page);
        QFETCH(int, productRequests);
        settings()->setValue(QStringLiteral("home/scenarioKey"), stored);
        // startHome is not used here because it returns only after the view has been built, which
        // is too late to see what happened on the way.
        startProgram();
        // Drops what the start itself may have requested, so the counts below belong to the home
        // page alone.
        m_backend->requests.clear();
        // Has to stand between the start, which creates the stack, and the navigation, which adds
        // the page to it.
        ScenarioChoices choices(m_window->findChild<QObject *>(QStringLiteral("stack")));
        // A page the loader replaces is deleted later: right after the push it would still
        // be found.
        navigate(QStringLiteral("/home"));
        QObject *home = currentPage();
        QVERIFY(home);
        // With 0 the recorded list would say nothing about the page; with 2 it would mix the
        // choices of two loaders.
        QCOMPARE(choices.loadersFollowed, 1);
        const QStringList pages { QStringLiteral("weightPage"), QStringLiteral("stockPage"),
                                  QStringLiteral("pickPage"), QStringLiteral("receivingPage") };
        // Names the wrong pages that exist anywhere below the home page, so a failure prints which
        // one was built. It is asked right after the push and again once the view is loaded.
        auto others = [&] {
            QStringList found;
            for (const QString &name : pages) {
                if (name != page && home->findChild<QObject *>(name))
                    found << name;
            }
            return found;
        };
        QCOMPARE(others(), QStringList());
        QObject *view = find(home, "scenarioView");
        QTRY_VERIFY(qvariant_cast<QObject *>(view->property("item")));
        QCOMPARE(qvariant_cast<QObject *>(view->property("item"))->objectName(), page);
        QCOMPARE(others(), QStringList());
        // The loader was never given another scenario's view, not even for a moment.
        QCOMPARE(choices.components, QObjectList({qvariant_cast<QObject *>(view->property("sourceComponent"))}));
        auto productCalls = [this] {
            int n = 0;
            // The program may ask the backend for other things too, so only requests for the
            // product path are counted.
            for (const auto &r : m_backend->requests)
                n += r.path == QLatin1String("/v1/sku/products") ? 1 : 0;
            return n;
        };
        // Waiting helps only where a request is expected: a comparison with 0 would hold at once
        // and prove nothing until the pause below has passed.
        if (productRequests > 0)
            QTRY_COMPARE(productCalls(), productRequests);
        // Long enough for a request from a page created and dropped at once to arrive.
        QTest::qWait(500);
        QCOMPARE(productCalls(), productRequests);
    }

    void choosingAScenarioSwitchesAndSurvivesARestart()
    {
        QObject *home = startHome();
        QVERIFY(home);
        QObject *loader = find(home, "scenarioView");
        // A QPointer, because the case has to see this view being deleted once another one is
        // chosen.
        QPointer<QObject> weighing = qvariant_cast<QObject *>(loader->property("item"));
        QCOMPARE(weighing->objectName(), QStringLiteral("weightPage"));

        // The same scenario keeps its view and writes the key again.
        QSignalSpy written(programSettings(), &SettingsStore::valueChanged);
        // A function written in QML takes its arguments as QVariant, so the string has to be
        // wrapped for the call to find it.
        QVERIFY(QMetaObject::invokeMethod(home, "_setScenario", Q_ARG(QVariant, QStringLiteral("weigh"))));
        QCOMPARE(qvariant_cast<QObject *>(loader->property("item")), weighing.data());
        QCOMPARE(written.count(), 1);

        // Through the panel, as the operator does it.
        QObject *panel = find(home, "scenarioPanel");
        click(find<QQuickItem>(header(), "scenarioButton"));
        // At position 1 the panel has slid in completely. Before that the card would still be
        // moving, and the click would land beside it.
        QTRY_COMPARE(prop(panel, "position").toReal(), 1.0);
        click(qobject_cast<QQuickItem *>(findAnywhere("scenarioCard_inventory")));
        QTRY_VERIFY(!prop(panel, "visible").toBool());
        QCOMPARE(qvariant_cast<QObject *>(loader->property("item"))->objectName(), QStringLiteral("stockPage"));
        // The new view is in place before the old one has gone, since the loader deletes the old
        // one later.
        QTRY_VERIFY(weighing.isNull());
        // Read through the test's own store, so the choice has really reached the shared settings
        // and not just the page.
        QCOMPARE(settings()->value(QStringLiteral("home/scenarioKey")).toString(), QStringLiteral("inventory"));
        QCOMPARE(prop(panel, "selectedKey").toString(), QStringLiteral("inventory"));

        // Empty keys are ignored.
        QVERIFY(QMetaObject::invokeMethod(home, "_setScenario", Q_ARG(QVariant, QString())));
        QCOMPARE(prop(home, "_scenarioKey").toString(), QStringLiteral("inventory"));

        // A chosen view is there at once, not some frames later.
        auto shown = [loader] {
            QObject *item = qvariant_cast<QObject *>(loader->property("item"));
            return item ? item->objectName() : QString();
        };
        QVERIFY(QMetaObject::invokeMethod(home, "_setScenario", Q_ARG(QVariant, QStringLiteral("pick"))));
        QCOMPARE(shown(), QStringLiteral("pickPage"));
        QVERIFY(QMetaObject::invokeMethod(home, "_setScenario", Q_ARG(QVariant, QStringLiteral("inventory"))));
        QCOMPARE(shown(), QStringLiteral("stockPage"));

        // Stops and starts within one case, so init does not clear the store in between and the
        // second start finds the chosen key. The pointers from the first run must not be used
        // after this.
        stopProgram();
        home = startHome();
        QVERIFY(home);
        QCOMPARE(qvariant_cast<QObject *>(find(home, "scenarioView")->property("item"))->objectName(),
                 QStringLiteral("stockPage"));
    }

    void savedBaudRateIsRead_data()
    {
        // The rows follow JavaScript's parseInt: leading blanks are skipped, reading stops at the
        // first character that does not fit, and 0x2580 is 9600. Where no number comes out, 115200
        // is used.
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<int>("rate");
        QTest::newRow("missing") << QVariant() << 115200;
        QTest::newRow("number") << QVariant(9600) << 9600;
        QTest::newRow("text") << QVariant(QStringLiteral("9600")) << 9600;
        QTest::newRow("double") << QVariant(38400.0) << 38400;
        QTest::newRow("trailing letters") << QVariant(QStringLiteral("19200baud")) << 19200;
        QTest::newRow("leading blanks") << QVariant(QStringLiteral("  57600")) << 57600;
        QTest::newRow("hexadecimal") << QVariant(QStringLiteral("0x2580")) << 9600;
        QTest::newRow("empty") << QVariant(QString()) << 115200;
        QTest::newRow("words") << QVariant(QStringLiteral("fast")) << 115200;
    }

    void savedBaudRateIsRead()
    {
        QFETCH(QVariant, stored);
        QFETCH(int, rate);
        if (stored.isValid())
            settings()->setValue(QStringLiteral("serial/baudRate"), stored);
        QObject *home = startHome();
        QVERIFY(home);
        QCOMPARE(prop(home, "_autoBaudRate").toInt(), rate);
        // No saved port: the machine is never armed and the footer shows no sensor.
        QCOMPARE(prop(home, "_autoConnectPending").toBool(), false);
        // The port name is not stored in any row, so the rate has to be read without a single
        // attempt at opening something.
        QCOMPARE(prop(home, "_autoConnectAttempts").toInt(), 0);
        QCOMPARE(prop(find(home, "sensorIndicator"), "label").toString(), QStringLiteral("称重传感器：未连接"));
    }

    void savedPortConnectsAndTheWeightFollowsTheScale()
    {
        PseudoTerminal scale;
        // The port exists before the program starts, so the first try has to succeed; the attempt
        // count of 1 below confirms it.
        QVERIFY(scale.open(m_scalePath));
        settings()->setValue(QStringLiteral("serial/portName"), m_scalePath);
        settings()->setValue(QStringLiteral("serial/baudRate"), 9600);
        QObject *home = startHome();
        QVERIFY(home);
        QObject *manager = find(home, "serialPortManager");
        QTRY_VERIFY(prop(manager, "isConnected").toBool());
        QCOMPARE(prop(home, "_autoConnectAttempts").toInt(), 1);
        QCOMPARE(prop(home, "_autoConnectPending").toBool(), false);
        QObject *sensor = find(home, "sensorIndicator");
        QCOMPARE(prop(sensor, "label").toString(), QStringLiteral("称重传感器：已连接"));

        QObject *page = qvariant_cast<QObject *>(find(home, "scenarioView")->property("item"));
        QObject *panel = find(page, "weightDisplay");
        QVERIFY(panel);
        // The weighing page has to work on the same manager that made the connection, or no frame
        // would reach it.
        QCOMPARE(qvariant_cast<QObject *>(page->property("serialPort")), manager);

        // Two frames in one write: both are complete, and the later one decides, so the page shows
        // -0.04 and not 5.2. The field after the weight says stable, the last one overload.
        send(scale, "ST005.20,1,0\r\nST-00000.040,1,0\r\n");
        QTRY_COMPARE(prop(page, "scaleWeight").toReal(), -0.04);
        QVERIFY(prop(page, "scaleStable").toBool());
        QVERIFY(!prop(page, "scaleOverload").toBool());
        QCOMPARE(prop(panel, "weightValue").toReal(), -0.04);
        QCOMPARE(prop(panel, "stableText").toString(), QStringLiteral("稳定"));

        // Half a frame changes nothing; its completion does.
        send(scale, "ST+0001.500,0,");
        QTest::qWait(100);
        QCOMPARE(prop(page, "scaleWeight").toReal(), -0.04);
        // Together with the part sent before, this makes ST+0001.500,0,0: a weight of 1.5 that is
        // not stable.
        send(scale, "0\r\n");
        QTRY_COMPARE(prop(page, "scaleWeight").toReal(), 1.5);
        QCOMPARE(prop(panel, "stableText").toString(), QStringLiteral("不稳定"));

        send(scale, "OL+9999.999,0,1\r\n");
        QTRY_VERIFY(prop(page, "scaleOverload").toBool());
        // The frame is both unstable and overloaded, and the overload is what the panel has to
        // name.
        QCOMPARE(prop(panel, "stableText").toString(), QStringLiteral("超载"));

        // Pulling the adapter: at once no live weight and no connection, and no reconnect.
        scale.close();
        QTRY_VERIFY(!prop(manager, "isConnected").toBool());
        // These checks do not wait: by the time the manager reports the loss, the page must
        // already have dropped weight, stability and overload.
        QCOMPARE(prop(page, "scaleWeight").toReal(), 0.0);
        QCOMPARE(prop(page, "scaleStable").toBool(), false);
        QCOMPARE(prop(page, "scaleOverload").toBool(), false);
        QCOMPARE(prop(panel, "stableText").toString(), QStringLiteral("不稳定"));
        QCOMPARE(prop(sensor, "label").toString(), QStringLiteral("称重传感器：未连接"));

        // The same path comes back and the port list is refreshed, yet the count stays at 1: after
        // a successful connection the automatic tries are over, and reopening is left to the
        // operator.
        PseudoTerminal again;
        QVERIFY(again.open(m_scalePath));
        QVERIFY(QMetaObject::invokeMethod(manager, "refreshPorts"));
        QTest::qWait(100);
        QVERIFY(!prop(manager, "isConnected").toBool());
        QCOMPARE(prop(home, "_autoConnectAttempts").toInt(), 1);

        // Reopened by hand: the frames read before the unplug are not live again.
        QVERIFY(openByHand(manager, m_scalePath));
        send(again, "ST+00");
        QTest::qWait(100);
        QCOMPARE(prop(page, "scaleWeight").toReal(), 0.0);
        QCOMPARE(prop(page, "scaleStable").toBool(), false);
        // Completes the ST+00 sent before to ST+0002.000,1,0. Until this arrives the page has to
        // stay at 0, without falling back on a frame from the earlier connection.
        send(again, "02.000,1,0\r\n");
        QTRY_COMPARE(prop(page, "scaleWeight").toReal(), 2.0);
        QVERIFY(prop(page, "scaleStable").toBool());

        // A steady scale sends the same frame after a replug as before it: it shows again.
        again.close();
        QTRY_COMPARE(prop(page, "scaleStable").toBool(), false);
        QCOMPARE(prop(page, "scaleWeight").toReal(), 0.0);
        PseudoTerminal third;
        QVERIFY(third.open(m_scalePath));
        QVERIFY(openByHand(manager, m_scalePath));
        // Reopening has to start with an empty buffer, or old text would be joined to the first
        // new bytes.
        QCOMPARE(prop(manager, "receivedData").toString(), QString());
        // The stream sets in halfway through a frame, then a whole one follows with the same 2.0
        // as before the unplugging. A page that reacted only to changed values would stay at 0.
        send(third, "02.000,1,0\r\nST+00002.000,1,0\r\n");
        QTRY_COMPARE(prop(page, "scaleWeight").toReal(), 2.0);
        QVERIFY(prop(page, "scaleStable").toBool());
    }

    // The line as the transmitter's side sees it after the page connected by itself: the
    // saved speed and 8 data bits, no parity, one stop bit, no flow control.
    void savedPortOpensWithTheSavedLineSettings_data()
    {
        // The speed column holds the termios constants, since cfgetospeed returns such codes and
        // they need not equal the number of baud.
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<int>("speed");
        QTest::newRow("9600") << QVariant(9600) << int(B9600);
        QTest::newRow("text 38400") << QVariant(QStringLiteral("38400")) << int(B38400);
        QTest::newRow("missing: 115200") << QVariant() << int(B115200);
    }

    void savedPortOpensWithTheSavedLineSettings()
    {
        QFETCH(QVariant, stored);
        QFETCH(int, speed);
        PseudoTerminal scale;
        QVERIFY(scale.open(m_scalePath));
        settings()->setValue(QStringLiteral("serial/portName"), m_scalePath);
        if (stored.isValid())
            settings()->setValue(QStringLiteral("serial/baudRate"), stored);
        QObject *home = startHome();
        QVERIFY(home);
        QTRY_VERIFY(prop(find(home, "serialPortManager"), "isConnected").toBool());

        // Line settings belong to the terminal device, so a second descriptor sees what the
        // program has set. O_NOCTTY keeps the terminal from becoming the test's controlling one,
        // and O_NONBLOCK keeps the open from waiting.
        const int fd = ::open(QFile::encodeName(scale.slavePath()).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        QVERIFY(fd >= 0);
        termios line {};
        // The result is kept and the descriptor closed before anything is compared, because a
        // failing QCOMPARE leaves the function at once.
        const int got = tcgetattr(fd, &line);
        ::close(fd);
        QCOMPARE(got, 0);
        QCOMPARE(int(cfgetospeed(&line)), speed);
        QCOMPARE(int(cfgetispeed(&line)), speed);
        // CSIZE is a field of several bits, so it is masked and compared as a whole; the single
        // flags after it only have to be 0.
        QCOMPARE(int(line.c_cflag & CSIZE), int(CS8));
        QCOMPARE(int(line.c_cflag & PARENB), 0);
        QCOMPARE(int(line.c_cflag & CSTOPB), 0);
        QCOMPARE(int(line.c_cflag & CRTSCTS), 0);
        QCOMPARE(int(line.c_iflag & (IXON | IXOFF)), 0);
    }

    // A transmitter that falls silent with the port open (auto-upload switched off) must not
    // leave its last weight on show: after a second without a frame the page shows what it
    // shows for a closed port, until the next frame.
    void silentTransmitterDropsTheLiveWeight_data()
    {
        // Pairs a simulator script with the state the page has to show for it, so that both a
        // stable and an overloaded reading are seen to vanish and return.
        QTest::addColumn<QString>("script");
        QTest::addColumn<double>("weight");
        QTest::addColumn<bool>("stable");
        QTest::addColumn<bool>("overload");
        QTest::newRow("steady") << QStringLiteral("steady:5.2") << 5.2 << true << false;
        QTest::newRow("overload") << QStringLiteral("overload") << 99999.999 << false << true;
    }

    void silentTransmitterDropsTheLiveWeight()
    {
        QFETCH(QString, script);
        QFETCH(double, weight);
        QFETCH(bool, stable);
        QFETCH(bool, overload);
        QProcess sim;
        sim.setProgram(QDir(TestSupport::buildDir()).filePath(QStringLiteral("kelmor-scale-sim")));
        sim.setArguments({QStringLiteral("--link"), m_scalePath, QStringLiteral("--rate"), QStringLiteral("10"),
                          QStringLiteral("--weight"), script});
        sim.start();
        QVERIFY(sim.waitForStarted());
        // The simulator is given the path to link, so its ready line is awaited before the program
        // starts and tries that path.
        QTRY_VERIFY(sim.canReadLine());
        QVERIFY(sim.readLine().startsWith("ready "));
        // Ends the simulator on every way out, failed checks included. It is asked to quit first
        // and killed if it has not gone after three seconds; the last wait keeps the QProcess from
        // being destroyed while its process still runs.
        auto stopSim = qScopeGuard([&sim] {
            sim.write("quit\n");
            if (!sim.waitForFinished(3000))
                sim.kill();
            sim.waitForFinished(3000);
        });

        settings()->setValue(QStringLiteral("serial/portName"), m_scalePath);
        QObject *home = startHome();
        QVERIFY(home);
        QObject *page = qvariant_cast<QObject *>(find(home, "scenarioView")->property("item"));
        QObject *panel = find(page, "weightDisplay");
        QTRY_COMPARE(prop(page, "scaleWeight").toDouble(), weight);
        QCOMPARE(prop(page, "scaleStable").toBool(), stable);
        QCOMPARE(prop(page, "scaleOverload").toBool(), overload);

        // Frames keep it live well past the silence limit.
        QTest::qWait(1500);
        QCOMPARE(prop(page, "scaleWeight").toDouble(), weight);

        QElapsedTimer silence;
        sim.write("auto 0\n");
        // Started only after the command was written, so the measured time does not include
        // anything before the silence was asked for.
        silence.start();
        QTRY_COMPARE_WITH_TIMEOUT(prop(page, "scaleWeight").toDouble(), 0.0, 5000);
        // Not before a second without a frame (the last one came at most a frame period before).
        QVERIFY2(silence.elapsed() >= 800, qPrintable(QString::number(silence.elapsed())));
        QCOMPARE(prop(page, "scaleStable").toBool(), false);
        QCOMPARE(prop(page, "scaleOverload").toBool(), false);
        QCOMPARE(prop(panel, "stableText").toString(), QStringLiteral("不稳定"));
        // Only the live reading is dropped. The port stays open, which sets this state apart from
        // an unplugged adapter.
        QVERIFY(prop(find(home, "serialPortManager"), "isConnected").toBool());

        // A reply to a command is no frame: the weight stays down.
        QVERIFY(QMetaObject::invokeMethod(find(home, "serialPortManager"), "sendData",
                                          Q_ARG(QString, QStringLiteral("AT+AUTO?\r")), Q_ARG(bool, false)));
        // The reply does arrive in the manager's buffer, so the unchanged weight below means that
        // it was read and not taken for a frame.
        QTRY_VERIFY(prop(find(home, "serialPortManager"), "receivedData").toString().contains("AT+AUTO=0"));
        QTest::qWait(100);
        QCOMPARE(prop(page, "scaleWeight").toDouble(), 0.0);

        // The next frame makes it live again.
        sim.write("auto 1\n");
        // No reconnecting and no restart is needed: the same page and connection pick up the
        // reading again.
        QTRY_COMPARE(prop(page, "scaleWeight").toDouble(), weight);
        QCOMPARE(prop(page, "scaleStable").toBool(), stable);
        QCOMPARE(prop(page, "scaleOverload").toBool(), overload);
    }

    void absentPortIsTriedOnEachPortListChangeTwelveTimesAtMost()
    {
        settings()->setValue(QStringLiteral("serial/portName"), m_scalePath);
        QObject *home = startHome();
        QVERIFY(home);
        QObject *manager = find(home, "serialPortManager");
        // The first try runs later, from the event loop, hence the wait. It fails because nothing
        // exists at the path, and the machine stays armed.
        QTRY_COMPARE(prop(home, "_autoConnectAttempts").toInt(), 1);
        QVERIFY(prop(home, "_autoConnectPending").toBool());

        // A path that shows up in the list but is not a terminal: each try opens and fails.
        for (int change = 0; change < 14; ++change) {
            // Even rounds create the file and odd ones remove it, so every refresh finds a changed
            // list.
            if (change % 2 == 0) {
                QFile f(m_scalePath);
                QVERIFY(f.open(QIODevice::WriteOnly));
            } else {
                QFile::remove(m_scalePath);
            }
            QVERIFY(QMetaObject::invokeMethod(manager, "refreshPorts"));
            // Two turns of the event loop let the queued try, and what it posts in turn, run
            // before the next change is made.
            QTest::qWait(0);
            QTest::qWait(0);
        }
        QFile::remove(m_scalePath);
        QTRY_COMPARE(prop(home, "_autoConnectPending").toBool(), false);
        // The first try and the changes 0 to 10 make 12, so the last three changes must add
        // nothing. Removals count as changes too: with the seven creations alone the count would
        // end at 8.
        QCOMPARE(prop(home, "_autoConnectAttempts").toInt(), 12);
        QVERIFY(!prop(manager, "isConnected").toBool());
    }

    void connectedByHandBeforeTheFirstTryEndsTheMachine()
    {
        PseudoTerminal other;
        const QString otherPath = m_ports.filePath(QStringLiteral("other"));
        QVERIFY(other.open(otherPath));
        settings()->setValue(QStringLiteral("serial/portName"), m_scalePath);
        // startHome would wait for the transition, and the queued first try would run in that
        // time. Here control returns to the case before the event loop turns.
        startProgram();
        navigate(QStringLiteral("/home"));
        QObject *home = currentPage();
        QObject *manager = find(home, "serialPortManager");
        // Before the queued first try runs.
        QVERIFY(openByHand(manager, otherPath));
        // Gives the queued try the chance to run. It has to find the port already open and end the
        // machine without counting an attempt.
        QTest::qWait(50);
        QCOMPARE(prop(home, "_autoConnectPending").toBool(), false);
        QCOMPARE(prop(home, "_autoConnectAttempts").toInt(), 0);
    }

    void switchAccountItemWaitsWhileTheSignOutIsPending()
    {
        // A backend that takes the connection and does not answer until told to.
        QTcpServer silent;
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        // Replaced before the program starts, so this start talks to the silent server. The guard
        // puts the shared backend back for the cases that follow, even after a failed check.
        qputenv("KELMOR_API_BASE_URL", QByteArrayLiteral("http://127.0.0.1:") + QByteArray::number(silent.serverPort()) + "/v1");
        const auto restore = qScopeGuard([this] { qputenv("KELMOR_API_BASE_URL", m_backend->baseUrl().toUtf8()); });
        QVERIFY(credentials()->setValue(QStringLiteral("user/token"), QStringLiteral("tok-1")));
        // The page is deleted at the end of the sign-out, and the QPointer turning null is how the
        // case sees that.
        QPointer<QObject> home = startHome();
        QVERIFY(home);

        QObject *popup = find(header(), "closeMenu");
        auto *closeButton = find<QQuickItem>(header(), "closeButton");
        click(closeButton);
        QTRY_VERIFY(prop(popup, "opened").toBool());
        QObject *item = findAnywhere("switchAccountItem");
        QCOMPARE(prop(item, "text").toString(), QStringLiteral("切换账号"));
        click(qobject_cast<QQuickItem *>(item));
        QTRY_VERIFY(!prop(popup, "visible").toBool());
        // The weighing page's product list connects too: find the sign-out's connection.
        QList<QTcpSocket *> connections;
        // Collects the bytes per connection, since a request may arrive in pieces: "DEL" followed
        // by "ETE " still counts as the start of a DELETE.
        QHash<QTcpSocket *, QByteArray> heads;
        QTcpSocket *connection = nullptr;
        // The lambda runs again at each retry. It accepts new connections and reads what has come
        // in, until one of them turns out to carry the sign-out.
        QTRY_VERIFY([&] {
            while (silent.hasPendingConnections())
                connections << silent.nextPendingConnection();
            for (QTcpSocket *c : connections) {
                heads[c] += c->readAll();
                if (heads[c].startsWith("DELETE "))
                    connection = c;
            }
            return connection != nullptr;
        }());

        // Opened again while the call is pending: the item says so and takes no click.
        click(closeButton);
        QTRY_VERIFY(prop(popup, "opened").toBool());
        QCOMPARE(prop(item, "text").toString(), QStringLiteral("切换中..."));
        QVERIFY(!prop(item, "enabled").toBool());
        QVERIFY(prop(header(), "_switchingAccount").toBool());
        // The home page has to stay on top until the backend has answered.
        QCOMPARE(currentPage(), home.data());

        // The backend answers with an error: a failure ends the switch like a success.
        connection->write("HTTP/1.1 500 Internal Server Error\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        connection->flush();
        QTRY_VERIFY_WITH_TIMEOUT(home.isNull(), 10000);
        // The switch has to end on the sign-in page with the token gone from both stores, although
        // the backend refused the request.
        QCOMPARE(currentPage()->property("_route").toString(), QStringLiteral("/login"));
        QVERIFY(!settings()->contains(QStringLiteral("user/token")));
        QCOMPARE(credentials()->value(QStringLiteral("user/token")), QString());
    }

    void switchAccountReturnsToSignIn_data()
    {
        // The rows vary what can go wrong in a sign-out: a backend that answers, no token to send,
        // and a port where nobody listens. The outcome on the screen has to be the same.
        QTest::addColumn<bool>("backendUp");
        QTest::addColumn<QString>("token");
        QTest::newRow("backend up") << true << QStringLiteral("tok-1");
        QTest::newRow("no token stored") << true << QString();
        QTest::newRow("backend down") << false << QStringLiteral("tok-1");
    }

    void switchAccountReturnsToSignIn()
    {
        QFETCH(bool, backendUp);
        QFETCH(QString, token);
        if (!backendUp)
            qputenv("KELMOR_API_BASE_URL", QByteArrayLiteral("http://127.0.0.1:") + QByteArray::number(m_deadPort) + "/v1");
        const auto restore = qScopeGuard([this] { qputenv("KELMOR_API_BASE_URL", m_backend->baseUrl().toUtf8()); });
        PseudoTerminal scale;
        // The port is open during the switch, so the case also covers a page that is torn down
        // while connected.
        QVERIFY(scale.open(m_scalePath));
        settings()->setValue(QStringLiteral("serial/portName"), m_scalePath);
        if (!token.isEmpty())
            QVERIFY(credentials()->setValue(QStringLiteral("user/token"), token));
        settings()->setValue(QStringLiteral("user/phoneNumber"), QStringLiteral("13800000000"));
        settings()->setValue(QStringLiteral("user/nickName"), QStringLiteral("演示员"));
        settings()->setValue(QStringLiteral("user/avatarUrl"), QStringLiteral("qrc:/qt/qml/Kelmor/src/qml/image/btn_close_normal.png"));
        settings()->setValue(QStringLiteral("login/remember"), true);
        settings()->setValue(QStringLiteral("login/phoneNumber"), QStringLiteral("13800000000"));
        QPointer<QObject> home = startHome();
        QVERIFY(home);
        QPointer<QObject> manager = find(home, "serialPortManager");
        QTRY_VERIFY(prop(manager, "isConnected").toBool());

        QObject *popup = find(header(), "closeMenu");
        click(find<QQuickItem>(header(), "closeButton"));
        QTRY_VERIFY(prop(popup, "opened").toBool());
        // Held in a QPointer because the switch may take the page, and the header with it, at any
        // moment after the click.
        QPointer<QQuickItem> bar = header();
        click(qobject_cast<QQuickItem *>(findAnywhere("switchAccountItem")));
        // A second request while the first is pending makes no second call.
        if (bar)
            QVERIFY(QMetaObject::invokeMethod(bar, "switchAccount"));

        // Longer than the other waits; the row without a backend has to come to its end within it
        // as well.
        QTRY_VERIFY_WITH_TIMEOUT(home.isNull(), 20000);
        QCOMPARE(currentPage()->property("_route").toString(), QStringLiteral("/login"));
        // The manager has to go with the page, and the router must not keep a pointer to it, which
        // the next line checks.
        QVERIFY(manager.isNull());
        QCOMPARE(publishedManager(), nullptr);
        // Everything about the user is removed, while the two login/ keys below stay.
        for (const char *key : {"user/token", "user/phoneNumber", "user/nickName", "user/avatarUrl"})
            QVERIFY2(!settings()->contains(QString::fromLatin1(key)), key);
        QCOMPARE(credentials()->value(QStringLiteral("user/token")), QString());
        QVERIFY(settings()->contains(QStringLiteral("login/remember")));
        QVERIFY(settings()->contains(QStringLiteral("login/phoneNumber")));
        if (backendUp) {
            // The weighing page asks for its products; the session sees one call.
            QList<ApiTestSupport::RecordedRequest> session;
            for (const auto &r : m_backend->requests) {
                if (r.path == QLatin1String("/v1/session"))
                    session << r;
            }
            QCOMPARE(session.size(), 1);
            QCOMPARE(session.first().method, QByteArray("DELETE"));
            QCOMPARE(session.first().path, QStringLiteral("/v1/session"));
            // Without a token the call is still made, but with no authorization at all rather than
            // a Bearer with nothing after it.
            QCOMPARE(session.first().authorization,
                     token.isEmpty() ? QByteArray() : "Bearer " + token.toUtf8());
        }

        // The port went with the page: it can be opened again.
        PseudoTerminal probe;
        QVERIFY(probe.open(m_ports.filePath(QStringLiteral("probe"))));
    }

    // Signed in through the page while the store cannot keep the token: the request layer
    // still holds it, and the sign-out must carry it so that the backend session ends.
    void switchAccountSignsOutWithTheRunningTokenWhenTheStoreIsUnreachable()
    {
        // Only the entry without a bus can promise a store that refuses to write. Run by hand, the
        // case goes on with a store that may work, and the sign-out has to carry the same token.
        if (qgetenv("KELMOR_HOME_TEST_GROUP") == "nobus")
            QVERIFY(!credentials()->setValue(QStringLiteral("user/token"), QStringLiteral("probe")));
        // The token in this reply is found nowhere else in the test, so a sign-out that carries it
        // must have received it through this sign-in.
        m_backend->setReply(QStringLiteral("/v1/session"), 200, "{\"Token\":\"live-tok\",\"NickName\":\"n\"}");
        const auto restore = qScopeGuard([this] { m_backend->setReply(QStringLiteral("/v1/session"), 200, "{}"); });
        startProgram();
        QObject *login = currentPage();
        QCOMPARE(prop(login, "_route").toString(), QStringLiteral("/login"));
        // The page reads its stored state just after its first frame; no sign-in before that.
        QTRY_VERIFY(prop(login, "_rememberInitDone").toBool());
        // The fields are filled and the button's signal is raised directly; typing and clicking
        // are not what is tested here.
        find(login, "phoneField")->setProperty("text", QStringLiteral("13800138000"));
        find(login, "passwordField")->setProperty("text", QStringLiteral("kelmor123"));
        QVERIFY(QMetaObject::invokeMethod(find(login, "loginButton"), "clicked"));
        QTRY_VERIFY_WITH_TIMEOUT(currentPage() && currentPage()->objectName() == QLatin1String("homePage"), 10000);
        QPointer<QObject> home = currentPage();
        QObject *stack = m_window->findChild<QObject *>(QStringLiteral("stack"));
        // The page is current as soon as it is pushed, so the case waits for the transition to end
        // before it asks for the switch.
        QTRY_VERIFY(!stack->property("busy").toBool());
        // Removes the requests of the sign-in, so the list holds only what was sent once the home
        // page was up.
        m_backend->requests.clear();

        QVERIFY(QMetaObject::invokeMethod(header(), "switchAccount"));
        QTRY_VERIFY_WITH_TIMEOUT(home.isNull(), 10000);
        QList<ApiTestSupport::RecordedRequest> signOuts;
        // The method is compared as well as the path, because signing in and signing out use the
        // same one.
        for (const auto &r : m_backend->requests) {
            if (r.method == "DELETE" && r.path == QLatin1String("/v1/session"))
                signOuts << r;
        }
        QCOMPARE(signOuts.size(), 1);
        QCOMPARE(signOuts.first().authorization, QByteArray("Bearer live-tok"));
    }
};

// Both Q_OBJECT classes are defined in a source file and not in a header, so the code moc
// generates for them has to be included after their definitions.
QTEST_MAIN(TestHome)
#include "tst_home.moc"
