// kelmor-scale-sim: a stand-in for the load-cell weighing transmitter on a pseudo-terminal.
// Control lines on standard input: unplug | replug | weight SCRIPT | rate N | auto 0|1 |
// silent 0|1 | delay MS | lower 0|1 | split 0|1 | drop [N] | commands | clear-commands |
// stats | quit. Replies and events go to standard output, one line each; every command
// received goes to standard error as "rx COMMAND".
#include "Transmitter.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTextStream>
#include <QTimer>

#include <csignal>
#include <unistd.h>

namespace {
// Qt::endl flushes each line, so a program reading this output through a pipe gets it at once and
// not when a buffer fills.
void say(const QString &line)
{
    QTextStream out(stdout);
    out << line << Qt::endl;
}

// The quit is queued, so it runs from the event loop and main() still gets to its unplug after
// exec() returns.
void onSignal(int)
{
    QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit, Qt::QueuedConnection);
}
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("kelmor-scale-sim"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Simulated weighing transmitter on a pseudo-terminal."));
    parser.addHelpOption();
    QCommandLineOption link(QStringLiteral("link"), QStringLiteral("Publish the port as a symbolic link at <path>."),
                            QStringLiteral("path"), QStringLiteral("/tmp/kelmor-scale"));
    QCommandLineOption rate(QStringLiteral("rate"), QStringLiteral("Weight frames per second while auto-upload is on."),
                            QStringLiteral("fps"), QStringLiteral("10"));
    // The default script loops every 3 + 2 + 2 + 6 + 2 + 3 = 18 s and passes through rest,
    // loading, settling, a steady load, overload and a slightly negative reading.
    QCommandLineOption weight(QStringLiteral("weight"),
                              QStringLiteral("Weight script: segments steady:KG, negative:KG, ramp:FROM:TO, "
                                             "unstable:KG:SPREAD, overload, counter, each with optional @SECONDS, "
                                             "joined by ';' and repeated."),
                              QStringLiteral("script"),
                              QStringLiteral("steady:0@3;ramp:0:5.2@2;unstable:5.2:0.02@2;steady:5.2@6;"
                                             "overload@2;negative:-0.04@3"));
    QCommandLineOption autoUpload(QStringLiteral("auto"), QStringLiteral("Auto-upload at start (0 or 1)."),
                                  QStringLiteral("on"), QStringLiteral("1"));
    QCommandLineOption unplugAfter(QStringLiteral("unplug-after"), QStringLiteral("Unplug after <s> seconds."),
                                   QStringLiteral("s"));
    QCommandLineOption replugAfter(QStringLiteral("replug-after"),
                                   QStringLiteral("Plug back in <s> seconds after an unplug."), QStringLiteral("s"));
    QCommandLineOption calibration(QStringLiteral("calibration-ms"),
                                   QStringLiteral("Time a calibration takes."), QStringLiteral("ms"),
                                   QStringLiteral("1500"));
    QCommandLineOption referenceCheck(QStringLiteral("reference-check"),
                                      QStringLiteral("Answer AT+WCAL=n with a request for the n g standard weight "
                                                     "until the scripted load is n g."));
    QCommandLineOption silent(QStringLiteral("silent"), QStringLiteral("Answer nothing (frames still stream)."));
    QCommandLineOption delay(QStringLiteral("reply-delay-ms"), QStringLiteral("Write every reply <ms> late."),
                             QStringLiteral("ms"), QStringLiteral("0"));
    QCommandLineOption lower(QStringLiteral("lower-case-echoes"), QStringLiteral("Write echo lines in lower case."));
    QCommandLineOption split(QStringLiteral("split-replies"),
                             QStringLiteral("Write every reply in two pieces, the last character 50 ms later."));
    QCommandLineOption drop(QStringLiteral("drop-replies"), QStringLiteral("Drop the first <n> replies."),
                            QStringLiteral("n"), QStringLiteral("0"));
    parser.addOptions({link, rate, weight, autoUpload, unplugAfter, replugAfter, calibration, referenceCheck, silent,
                       delay, lower, split, drop});
    // Handles --help and unknown options itself by printing a message and ending the process, so
    // the code below sees only options that parsed.
    parser.process(app);

    Transmitter transmitter;
    WeightScript script;
    QString error;
    // Checked before the port is opened, so a bad script ends with code 2 and no link published. A
    // port that cannot be opened ends with code 1.
    if (!script.parse(parser.value(weight), &error)) {
        QTextStream(stderr) << "kelmor-scale-sim: " << error << Qt::endl;
        return 2;
    }
    transmitter.setScript(script);
    // Text that is not a number converts to 0, which as a rate means no stream.
    transmitter.setRate(parser.value(rate).toDouble());
    // Only the exact text "0" means off; "false" or "no" would switch the upload on. The 0|1
    // control lines below follow the same rule.
    transmitter.setAutoUpload(parser.value(autoUpload) != QLatin1String("0"));
    transmitter.setCalibrationDelayMs(parser.value(calibration).toInt());
    transmitter.setReferenceCheck(parser.isSet(referenceCheck));
    transmitter.setSilent(parser.isSet(silent));
    transmitter.setReplyDelayMs(parser.value(delay).toInt());
    transmitter.setLowerCaseEchoes(parser.isSet(lower));
    transmitter.setSplitReplies(parser.isSet(split));
    transmitter.dropReplies(parser.value(drop).toInt());
    // Connected before the port opens, so even the first command on the line is echoed. Standard
    // error keeps these lines apart from the replies on standard output.
    QObject::connect(&transmitter, &Transmitter::commandReceived, [](const QString &command) {
        QTextStream(stderr) << "rx " << command << Qt::endl;
    });

    if (!transmitter.plug(parser.value(link))) {
        QTextStream(stderr) << "kelmor-scale-sim: " << transmitter.errorString() << Qt::endl;
        return 1;
    }
    // Printed once the port is open, so a driving program can wait for this line and take the port
    // path from it.
    say(QStringLiteral("ready %1").arg(transmitter.portPath()));

    // Without the option the value is empty and converts to 0, which leaves the port unplugged
    // until a "replug" line comes.
    const double replugSeconds = parser.value(replugAfter).toDouble();
    // Shared by the --unplug-after timer and the "unplug" control line, so both schedule the
    // automatic replug. Capturing by reference works because these locals outlive the event loop
    // that runs the callbacks.
    auto unplug = [&] {
        transmitter.unplug();
        say(QStringLiteral("unplugged"));
        if (replugSeconds > 0) {
            QTimer::singleShot(int(replugSeconds * 1000), &transmitter, [&] {
                // A "replug" line may have come first: with a 5 s delay and a manual replug after
                // 2 s, the timer finds the port open and prints nothing.
                if (!transmitter.isPlugged() && transmitter.replug())
                    say(QStringLiteral("replugged %1").arg(transmitter.portPath()));
            });
        }
    };
    if (parser.isSet(unplugAfter))
        QTimer::singleShot(int(parser.value(unplugAfter).toDouble() * 1000), &transmitter, unplug);

    // Standard input is watched from the event loop, so control lines are handled between frames
    // and replies on the same thread, without locks.
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    // Keeps an unfinished line from one read to the next.
    QByteArray pending;
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char buffer[1024];
        // A raw read takes what has arrived, up to 1024 bytes, and the notifier fires again for
        // the rest. A buffered reader could keep whole lines to itself with nothing left to signal
        // them.
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n <= 0) {
            // At end of file the descriptor stays readable, so an enabled notifier would fire
            // without pause.
            input.setEnabled(false); // standard input closed: keep running
            return;
        }
        pending.append(buffer, n);
        qsizetype end;
        // One read can bring several lines or part of one. After "auto 0\nra" the first line is
        // carried out and "ra" waits for its ending.
        while ((end = pending.indexOf('\n')) >= 0) {
            const QString line = QString::fromUtf8(pending.left(end)).trimmed();
            pending.remove(0, end + 1);
            const QString verb = line.section(QLatin1Char(' '), 0, 0);
            // The argument is everything after the first space, so "weight steady:1; overload"
            // keeps its inner space.
            const QString arg = line.section(QLatin1Char(' '), 1).trimmed();
            if (verb == QLatin1String("unplug")) {
                unplug();
            } else if (verb == QLatin1String("replug")) {
                // Already plugged in counts as success and reports the current path, so the line
                // can be sent without knowing the state.
                if (transmitter.isPlugged() || transmitter.replug())
                    say(QStringLiteral("replugged %1").arg(transmitter.portPath()));
                else
                    say(QStringLiteral("error %1").arg(transmitter.errorString()));
            } else if (verb == QLatin1String("weight")) {
                // Parsed into a separate script, so the running one stays in place when the text
                // is bad.
                WeightScript next;
                if (next.parse(arg, &error)) {
                    transmitter.setScript(next);
                    say(QStringLiteral("ok"));
                } else {
                    say(QStringLiteral("error %1").arg(error));
                }
            } else if (verb == QLatin1String("rate")) {
                transmitter.setRate(arg.toDouble());
                say(QStringLiteral("ok"));
            } else if (verb == QLatin1String("auto")) {
                transmitter.setAutoUpload(arg != QLatin1String("0"));
                say(QStringLiteral("ok"));
            } else if (verb == QLatin1String("silent")) {
                transmitter.setSilent(arg != QLatin1String("0"));
                say(QStringLiteral("ok"));
            } else if (verb == QLatin1String("delay")) {
                // Text that is not a number gives 0, and the setter raises negative values to 0,
                // so either one removes the delay.
                transmitter.setReplyDelayMs(arg.toInt());
                say(QStringLiteral("ok"));
            } else if (verb == QLatin1String("lower")) {
                transmitter.setLowerCaseEchoes(arg != QLatin1String("0"));
                say(QStringLiteral("ok"));
            } else if (verb == QLatin1String("split")) {
                transmitter.setSplitReplies(arg != QLatin1String("0"));
                say(QStringLiteral("ok"));
            } else if (verb == QLatin1String("drop")) {
                // A bare "drop" loses one reply. The number replaces the count still pending and
                // does not add to it, so "drop 0" cancels the rest.
                transmitter.dropReplies(arg.isEmpty() ? 1 : arg.toInt());
                say(QStringLiteral("ok"));
            } else if (verb == QLatin1String("commands")) {
                const QStringList commands = transmitter.receivedCommands();
                for (const QString &command : commands)
                    say(QStringLiteral("command %1").arg(command));
                // The count comes last and so marks the end of the list; with nothing received it
                // is the only line, "commands 0".
                say(QStringLiteral("commands %1").arg(commands.size()));
            } else if (verb == QLatin1String("clear-commands")) {
                transmitter.clearReceivedCommands();
                say(QStringLiteral("ok"));
            } else if (verb == QLatin1String("stats")) {
                say(QStringLiteral("sent %1 dropped %2").arg(transmitter.framesSent()).arg(transmitter.framesDropped()));
            } else if (verb == QLatin1String("quit")) {
                // Gives no "ok". The loop ends once this handler returns, so complete lines
                // already read after "quit" are still carried out.
                QCoreApplication::quit();
            } else if (!verb.isEmpty()) {
                // Blank lines are passed over without a reply.
                say(QStringLiteral("error unknown command '%1'").arg(verb));
            }
        }
    });

    std::signal(SIGTERM, onSignal);
    std::signal(SIGINT, onSignal);
    // The "quit" line, SIGTERM and SIGINT all end here, so the unplug below runs for each of them.
    const int rc = app.exec();
    transmitter.unplug(); // removes the link
    return rc;
}
