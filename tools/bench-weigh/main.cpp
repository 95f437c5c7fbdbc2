// kelmor-bench-weigh [--searches N]
//
// Starts the backend stand-in (kelmor-backend beside this program, fresh seed data, free
// port), signs in, shows the product picker in a 820x640 window and waits for its first
// load. Then, N times (default 20) with alternating keywords, it types the keyword on the
// picker's keyboard, clicks the keyboard's confirm key and takes the time until the first
// frame that shows the new cards; after each search the same GET goes through a plain
// QNetworkAccessManager. Prints both medians and maxima, and checks that the picker's
// median stays within the plain round trip's median plus 100 ms and that no search takes
// more than 300 ms. Exit code 0 when both hold.
#include "Startup.h"
#include "BenchSupport.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlExpression>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrlQuery>

#include <algorithm>
#include <cstdio>

namespace {

// configure() and start() are separate so that the picker is created only after the API has its
// address and token. pickerItem follows the Loader's item and is null until start() has run.
const char kScene[] = R"QML(
import QtQuick
import Kelmor
import "qrc:/qt/qml/Kelmor/src/api/index.js" as Api

Window {
    id: window
    width: 820
    height: 640
    visible: true
    function configure(baseUrl, token) {
        Api.setContext({ tools: Tools, network: Network, router: Router })
        Api.configure({ baseUrl: baseUrl, token: token })
        return true
    }
    Loader {
        id: loader
        anchors.fill: parent
        active: false
        sourceComponent: ProductList { anchors.fill: parent }
    }
    property var pickerItem: loader.item
    function start() { loader.active = true; return true }
}
)QML";

using BenchSupport::median;

// Polls the condition and handles pending events between the checks, without sleeping. A condition
// that already holds returns before any event is handled. It is called many times, so it may do a
// small step of work on each call, as the one that reads the backend's output does.
bool waitFor(const std::function<bool()> &done, int timeoutMs)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// Depth-first search through the visual children, which also reaches items created by a delegate
// that have no matching QObject parent. A null root gives null, so a lookup that failed earlier
// can be passed straight in.
QQuickItem *findItem(QQuickItem *root, const QString &name)
{
    if (!root)
        return nullptr;
    if (root->objectName() == name)
        return root;
    for (QQuickItem *child : root->childItems()) {
        if (QQuickItem *found = findItem(child, name))
            return found;
    }
    return nullptr;
}

} // namespace

// Returns 2 when the setup, a search or a plain GET fails, 1 when a limit is exceeded and 0 when
// both hold. The first failed search ends the program without a summary.
int main(int argc, char *argv[])
{
    // Must be set before the QGuiApplication is constructed, since that is when the platform is
    // chosen.
    if (!qEnvironmentVariableIsSet("DISPLAY") && !qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    Kelmor::setApplicationIdentity();
    int searches = 20;
    const QStringList args = app.arguments();
    const int at = args.indexOf(QStringLiteral("--searches"));
    // Index 0 is the program's own name. An option without a value keeps the default of 20, and a
    // value that is not a number becomes 1, so at least one search runs and the maxima below have
    // a sample.
    if (at > 0 && at + 1 < args.size())
        searches = std::max(1, args.at(at + 1).toInt());

    QTemporaryDir dir;
    QProcess backend;
    // The backend's error output goes straight to this program's, which leaves only its standard
    // output to be read for the address.
    backend.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    backend.start(QCoreApplication::applicationDirPath() + QStringLiteral("/kelmor-backend"),
                  { QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--data"),
                    dir.filePath(QStringLiteral("bench.sqlite")) });
    QString baseUrl;
    // The condition also turns true when the process has stopped, which ends the wait early; the
    // check for an empty address after it tells that case from a real start.
    if (!waitFor([&] {
            const QByteArray line = backend.readLine();
            const int pos = line.indexOf("http://");
            if (pos >= 0)
                baseUrl = QString::fromUtf8(line.mid(pos).trimmed());
            return !baseUrl.isEmpty() || backend.state() == QProcess::NotRunning;
        }, 30000) || baseUrl.isEmpty()) {
        std::fprintf(stderr, "bench-weigh: the backend stand-in did not start\n");
        return 2;
    }

    QNetworkAccessManager nam;
    // A null body makes it a GET, anything else a POST, and a null reply pointer drops the answer.
    // It blocks in a local event loop until the reply has finished, and returns false for network
    // errors as well as for HTTP error statuses.
    auto fetch = [&](QNetworkRequest request, const QByteArray *body, QByteArray *reply) {
        QNetworkReply *r = body ? nam.post(request, *body) : nam.get(request);
        QEventLoop loop;
        QObject::connect(r, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
        if (reply)
            *reply = r->readAll();
        const bool ok = r->error() == QNetworkReply::NoError;
        r->deleteLater();
        return ok;
    };

    // Sign in as the demo operator, as the sign-in page does.
    QNetworkRequest signIn(QUrl(baseUrl + QStringLiteral("/session")));
    signIn.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json"));
    // The password is sent as the upper-case hex text of its MD5 digest.
    const QByteArray credentials = QJsonDocument(QJsonObject{
        { QStringLiteral("phoneNumber"), QStringLiteral("13800138000") },
        { QStringLiteral("password"), QString::fromLatin1(QCryptographicHash::hash("kelmor123", QCryptographicHash::Md5).toHex().toUpper()) } })
        .toJson(QJsonDocument::Compact);
    QByteArray signInReply;
    if (!fetch(signIn, &credentials, &signInReply)) {
        std::fprintf(stderr, "bench-weigh: sign-in failed\n");
        return 2;
    }
    const QJsonObject session = QJsonDocument::fromJson(signInReply).object();
    // The token is looked for at the top level of the reply first and then inside its data object.
    QString token = session.value(QStringLiteral("Token")).toString();
    if (token.isEmpty())
        token = session.value(QStringLiteral("data")).toObject().value(QStringLiteral("Token")).toString();
    if (token.isEmpty()) {
        std::fprintf(stderr, "bench-weigh: no token in the sign-in reply\n");
        return 2;
    }

    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    QQmlComponent component(&engine);
    component.setData(kScene, QUrl(QStringLiteral("qrc:/bench-weigh.qml")));
    QObject *root = component.create();
    auto *window = qobject_cast<QQuickWindow *>(root);
    if (!window) {
        std::fprintf(stderr, "bench-weigh: %s\n", qPrintable(component.errorString()));
        return 2;
    }
    // The order matters: start() creates the picker at once, and the picker's first load already
    // needs the address and token. For the same reason pickerItem can be read right after the two
    // calls.
    QMetaObject::invokeMethod(root, "configure", Q_ARG(QVariant, baseUrl), Q_ARG(QVariant, token));
    QMetaObject::invokeMethod(root, "start");
    auto *picker = qvariant_cast<QQuickItem *>(root->property("pickerItem"));
    if (!picker) {
        std::fprintf(stderr, "bench-weigh: no picker\n");
        return 2;
    }
    QObject *model = qvariant_cast<QObject *>(picker->property("productModel"));
    // Both helpers read the live property on each call, so they can be used inside wait conditions
    // and in the frame handler.
    auto loading = [picker] { return picker->property("_loading").toBool(); };
    auto count = [model] { return model->property("count").toInt(); };
    // A lowered _loading alone could also mean that the load has not begun, so goods in the model
    // are required too.
    if (!waitFor([&] { return !loading() && count() > 0; }, 30000)) {
        std::fprintf(stderr, "bench-weigh: the first load did not arrive\n");
        return 2;
    }
    std::printf("first load: %d goods\n", count());

    QQuickItem *field = findItem(picker, QStringLiteral("searchField"));
    // The keyboard is searched for among the QObject children and kept as a plain QObject; its
    // keys are found later through its contentItem.
    QObject *keyboard = picker->findChild<QObject *>(QStringLiteral("alphaKeyboard"));
    if (!field || !keyboard) {
        std::fprintf(stderr, "bench-weigh: search field or keyboard missing\n");
        return 2;
    }

    // Alternating the two makes each search change the keyword: the searches at i = 0, 2, 4 use
    // PG, and those between them clear it again.
    const QStringList keywords = { QStringLiteral("PG"), QStringLiteral("") };
    QList<double> ui;
    QList<double> plain;
    for (int i = 0; i < searches; ++i) {
        const QString keyword = keywords.at(i % keywords.size());
        // Open the keyboard with a tap on the field, type the keyword.
        QTest::mouseClick(window, Qt::LeftButton, {}, field->mapToScene(QPointF(field->width() / 2, field->height() / 2)).toPoint());
        if (!waitFor([&] { return keyboard->property("opened").toBool(); }, 5000)) {
            std::fprintf(stderr, "bench-weigh: the keyboard did not open\n");
            return 2;
        }
        // The text is set as a property instead of key by key, before the clock starts, so typing
        // is not part of the result.
        keyboard->setProperty("text", keyword);
        auto *contentItem = qvariant_cast<QQuickItem *>(keyboard->property("contentItem"));
        QQuickItem *confirm = findItem(contentItem, QStringLiteral("key_confirm"));
        if (!confirm) {
            std::fprintf(stderr, "bench-weigh: no confirm key\n");
            return 2;
        }
        // Mouse events are sent to the window, so the key's centre is converted from its own
        // coordinates to the scene's.
        const QPoint confirmPoint = confirm->mapToScene(QPointF(confirm->width() / 2, confirm->height() / 2)).toPoint();
        // Let the keyboard finish its entry before the measured press.
        QTest::qWait(50);

        bool sawLoad = false;
        bool done = false;
        QElapsedTimer clock;
        qint64 shownNs = 0;
        // The first frame swapped after the release with _loading down stops the clock; done then
        // keeps later frames from overwriting the time. Naming the window as context makes the
        // handler run in the window's thread even if frames are swapped on a render thread, so the
        // shared locals need no lock.
        auto conn = QObject::connect(window, &QQuickWindow::frameSwapped, window, [&] {
            if (sawLoad && !done && !loading()) {
                shownNs = clock.nsecsElapsed();
                done = true;
            }
        });
        // The key confirms on its release; the clock starts just before it.
        QTest::mousePress(window, Qt::LeftButton, {}, confirmPoint);
        // Started ahead of the release, so that the work done inside the key's handler is counted.
        clock.start();
        QTest::mouseRelease(window, Qt::LeftButton, {}, confirmPoint);
        // Raised only once the release has been delivered, so frames drawn for the press or the
        // keyboard's opening cannot end the measurement.
        sawLoad = true;
        if (!waitFor([&] { return done; }, 10000)) {
            std::fprintf(stderr, "bench-weigh: search %d did not show\n", i);
            return 2;
        }
        // The handler refers to variables of this pass, so it has to be gone before they are.
        QObject::disconnect(conn);
        ui << double(shownNs) / 1e6;

        QUrl url(baseUrl + QStringLiteral("/sku/products"));
        QUrlQuery query;
        query.addQueryItem(QStringLiteral("page_index"), QStringLiteral("0"));
        query.addQueryItem(QStringLiteral("page_size"), QStringLiteral("60"));
        query.addQueryItem(QStringLiteral("name"), QString()); // the keywords are letters: pinyin
        query.addQueryItem(QStringLiteral("code"), QString());
        query.addQueryItem(QStringLiteral("barcode"), QString());
        query.addQueryItem(QStringLiteral("pinyin"), keyword);
        url.setQuery(query);
        QNetworkRequest request(url);
        request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
        // Started once the request is built, so the time covers the round trip and reading the
        // body; the JSON is not parsed here.
        QElapsedTimer t;
        t.start();
        QByteArray body;
        if (!fetch(request, nullptr, &body)) {
            std::fprintf(stderr, "bench-weigh: plain GET failed\n");
            return 2;
        }
        plain << double(t.nsecsElapsed()) / 1e6;
        std::printf("search %2d %-3s cards %2d  picker %7.1f ms  plain GET %6.1f ms\n", i + 1,
                    keyword.isEmpty() ? "\"\"" : qPrintable(keyword), count(), ui.last(), plain.last());
    }

    const double uiMedian = median(ui);
    const double plainMedian = median(plain);
    const double uiMax = *std::max_element(ui.begin(), ui.end());
    // With a plain median of 20 ms the picker may take up to 120 ms. The limit on the maximum is
    // separate: one search of 310 ms fails the run even when the median is well within bounds.
    const bool medianOk = uiMedian <= plainMedian + 100.0;
    const bool maxOk = uiMax <= 300.0;
    std::printf("picker: median %.1f ms, max %.1f ms; plain GET: median %.1f ms, max %.1f ms\n", uiMedian, uiMax,
                plainMedian, *std::max_element(plain.begin(), plain.end()));
    std::printf("median within plain + 100 ms: %s; none over 300 ms: %s\n", medianOk ? "yes" : "NO", maxOk ? "yes" : "NO");
    // The scene is deleted while its engine still exists, as the engine is only destroyed when
    // main returns.
    delete root;
    backend.terminate();
    // Lets the backend exit before the temporary directory with its data file is removed.
    backend.waitForFinished(5000);
    return medianOk && maxOk ? 0 : 1;
}
