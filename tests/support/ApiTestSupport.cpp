/*
 * Lets C++ tests run the QML script API and look at both ends of a call. ScriptHarness evaluates
 * expressions in a small QML object and keeps one promise result at a time in that object's
 * properties, so a newly tracked promise replaces the previous outcome. Requests can go to
 * RecordingServer, which logs them in arrival order and answers in-process, or to BackendProcess,
 * whose address is known once start() has read it from the child's output. The in-process server
 * needs the event loop, which await() keeps turning.
 */
#include "ApiTestSupport.h"

#include "TestSupport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QJSValue>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlExpression>
#include <QRegularExpression>
#include <QTest>

namespace ApiTestSupport {

RecordingServer::RecordingServer()
{
    // The server asks its fallback last, so a built-in path such as /echo is answered there and
    // does not reach the requests list; paths under /v1 do not collide.
    m_server.setFallback([this](const LoopbackHttpServer::Received &in) {
        RecordedRequest r;
        r.method = in.method.toLatin1();
        r.path = in.path;
        r.query = in.rawQuery;
        r.contentType = in.header("Content-Type");
        r.authorization = in.header("Authorization");
        r.body = in.body;
        requests.append(r);
        LoopbackHttpServer::Response out;
        // A handler overrides the canned replies for all paths, status included.
        const Reply reply = m_handler ? Reply{200, m_handler(r), QByteArray("application/json")}
                                      : m_replies.value(r.path, Reply{200, QByteArray("{\"Code\":0}"), QByteArray("application/json")});
        out.status = reply.status;
        out.headers = {{QByteArray("Content-Type"), reply.contentType}};
        out.body = reply.body;
        return out;
    });
}

QString RecordingServer::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1/v1").arg(m_server.port());
}

void RecordingServer::setReply(const QString &path, int status, const QByteArray &body, const QByteArray &contentType)
{
    // The key is the whole URL path: a reply for baseUrl() plus /goods belongs under /v1/goods. A
    // second call for the same path replaces the first.
    m_replies.insert(path, Reply{status, body, contentType});
}

static const char kHarness[] = R"QML(
import QtQml
import Kelmor
import "qrc:/qt/qml/Kelmor/src/api/index.js" as Api
import "qrc:/qt/qml/Kelmor/src/api/request.js" as Request

QtObject {
    id: root
    property var blocks: []
    property QtObject overlay: QtObject {
        property bool visible: false
        property bool paused: false
        function append(text) { root.blocks.push(text) }
    }
    property QtObject router: QtObject {
        property QtObject debugWindow: root.overlay
    }
    property bool settled: false
    property bool rejected: false
    property var outcome
    property var scratch
    property QtObject owner

    function useContext() {
        Api.setContext({ tools: Tools, network: Network, router: root.router })
    }
    function track(promise) {
        settled = false
        rejected = false
        outcome = undefined
        promise.then(function (v) { outcome = v; settled = true },
                     function (e) { outcome = e; rejected = true; settled = true })
        return true
    }
    function outcomeJson() {
        return outcome === undefined ? "undefined" : JSON.stringify(outcome)
    }
}
)QML";

ScriptHarness::ScriptHarness(const QByteArray &qml)
{
    m_engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    QQmlComponent component(&m_engine);
    component.setData(qml.isEmpty() ? QByteArray(kHarness) : qml, QUrl(QStringLiteral("qrc:/qt/qml/Kelmor/tests/ApiHarness.qml")));
    // A document that fails to compile gives null here; check isValid() before evaluating
    // anything.
    m_root = component.create();
    if (!m_root)
        m_errors = component.errorString();
}

ScriptHarness::~ScriptHarness()
{
    // Runs before the members are destroyed, so the object goes while its engine still exists.
    delete m_root;
}

QVariant ScriptHarness::eval(const QString &expression)
{
    QQmlExpression expr(qmlContext(m_root), m_root, expression);
    QVariant v = expr.evaluate();
    // A successful evaluation leaves an older message in place, which is why await() clears it
    // first.
    if (expr.hasError())
        m_errors = expr.error().toString();
    if (v.canConvert<QJSValue>())
        v = v.value<QJSValue>().toVariant();
    return v;
}

bool ScriptHarness::await(const QString &expression, int timeoutMs)
{
    m_errors.clear();
    // track() returns true once its callbacks are attached, so an expression that throws ends here
    // at once instead of using up the timeout.
    if (!eval(QStringLiteral("root.track(%1)").arg(expression)).toBool())
        return false;
    QDeadlineTimer deadline(timeoutMs);
    while (!m_root->property("settled").toBool() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QTest::qWait(5);
    }
    // A rejection counts as settled too, so true does not mean success; ask rejected() as well.
    return m_root->property("settled").toBool();
}

bool ScriptHarness::rejected()
{
    return m_root->property("rejected").toBool();
}

QVariant ScriptHarness::outcome()
{
    return eval(QStringLiteral("root.outcome"));
}

QString ScriptHarness::outcomeJson()
{
    return eval(QStringLiteral("root.outcomeJson()")).toString();
}

QStringList ScriptHarness::debugBlocks()
{
    return eval(QStringLiteral("root.blocks")).toStringList();
}

BackendProcess::BackendProcess(const QString &dataFile, const QStringList &extraArguments)
    : m_dataFile(dataFile), m_extraArguments(extraArguments)
{
}

BackendProcess::~BackendProcess()
{
    stop();
}

bool BackendProcess::start(QString *error)
{
    const QString program = TestSupport::buildDir() + QStringLiteral("/kelmor-backend");
    m_process.setProcessChannelMode(QProcess::SeparateChannels);
    m_process.start(program, QStringList{QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--data"), m_dataFile}
                                 + m_extraArguments);
    if (!m_process.waitForStarted(5000)) {
        *error = QStringLiteral("cannot start %1: %2").arg(program, m_process.errorString());
        return false;
    }
    static const QRegularExpression listening(QStringLiteral("listening on (http://127\\.0\\.0\\.1:[0-9]+/v1)"));
    QByteArray out;
    // Seeding a new data file with many goods takes a while under the sanitizers on a busy machine.
    QDeadlineTimer deadline(60000);
    // The wait also ends as soon as the child exits, so a failed launch does not cost the full
    // minute.
    while (!deadline.hasExpired() && m_process.state() == QProcess::Running) {
        m_process.waitForReadyRead(100);
        out += m_process.readAllStandardOutput();
        const auto match = listening.match(QString::fromUtf8(out));
        if (match.hasMatch()) {
            m_baseUrl = match.captured(1);
            return true;
        }
    }
    *error = QStringLiteral("backend did not report its port: %1 %2")
                 .arg(QString::fromUtf8(out), QString::fromUtf8(m_process.readAllStandardError()));
    return false;
}

void BackendProcess::stop()
{
    // Waits up to 5 s for a normal exit and 2 s more after a kill. A process that is not running
    // is left alone, so the destructor can follow an explicit stop().
    if (m_process.state() != QProcess::NotRunning) {
        m_process.terminate();
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished(2000);
        }
    }
}

} // namespace ApiTestSupport
