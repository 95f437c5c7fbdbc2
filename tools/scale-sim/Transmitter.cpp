/*
 * Simulates a weighing transmitter on a pseudo-terminal: it streams weight frames at a set rate
 * and answers AT commands. Weights come from m_script, sampled by elapsed time and frame number.
 * Incoming bytes are cut into commands by onReadable and answered by handleCommand, mostly through
 * reply, which can delay, split, drop or silence the answer. Output shares m_lineBacklog, where
 * replies wait for room while surplus stream frames are dropped. Delayed work is tied to
 * m_plugGeneration where it must not outlive an unplug.
 */
#include "Transmitter.h"

#include <QRegularExpression>

#include <cmath>
#include <utility>

namespace {
// Names accepted with "?" or "=". DEBUG and DEBUGL are both listed but share the value stored
// under DEBUGL.
const QStringList kSettable = {
    QStringLiteral("AUTO"), QStringLiteral("OPENC"), QStringLiteral("DIV"), QStringLiteral("CAPA"),
    QStringLiteral("DEC"), QStringLiteral("FILTER"), QStringLiteral("ZTRACK"), QStringLiteral("PRINTX"),
    QStringLiteral("SAMPLERT"), QStringLiteral("REPORTRT"), QStringLiteral("CHANNEL"),
    QStringLiteral("DEBUGL"), QStringLiteral("DEBUG"), QStringLiteral("WCAL"),
};
}

Transmitter::Transmitter(QObject *parent)
    : QObject(parent)
{
    m_params = {
        {QStringLiteral("AUTO"), QStringLiteral("1")},   {QStringLiteral("OPENC"), QStringLiteral("1")},
        {QStringLiteral("DIV"), QStringLiteral("10")},   {QStringLiteral("CAPA"), QStringLiteral("200")},
        {QStringLiteral("DEC"), QStringLiteral("3")},    {QStringLiteral("FILTER"), QStringLiteral("3")},
        {QStringLiteral("ZTRACK"), QStringLiteral("0.5")}, {QStringLiteral("PRINTX"), QStringLiteral("0")},
        {QStringLiteral("SAMPLERT"), QStringLiteral("0")}, {QStringLiteral("REPORTRT"), QStringLiteral("10")},
        {QStringLiteral("CHANNEL"), QStringLiteral("UART1")}, {QStringLiteral("DEBUGL"), QStringLiteral("0")},
        {QStringLiteral("WCAL"), QStringLiteral("0")},
    };
    m_script.parse(QStringLiteral("steady:0"));
    m_clock.start();
    connect(&m_pty, &PseudoTerminal::readyRead, this, &Transmitter::onReadable);
    connect(&m_streamTimer, &QTimer::timeout, this, &Transmitter::streamTick);
    m_streamTimer.setTimerType(Qt::PreciseTimer);
    m_referenceTimer.setInterval(100);
    connect(&m_referenceTimer, &QTimer::timeout, this, &Transmitter::checkReference);
    m_flushTimer.setInterval(20);
    connect(&m_flushTimer, &QTimer::timeout, this, &Transmitter::flushLine);
}

bool Transmitter::plug(const QString &linkPath)
{
    // Remembered even when opening fails, so replug() can try the same path again.
    m_linkPath = linkPath;
    if (!m_pty.open(linkPath))
        return false;
    restartStream();
    return true;
}

// Drops what belongs to the connection: pending input, queued output and an awaited reference
// weight. Parameters, zero, tare and the frame count stay, as in a device that keeps its power.
void Transmitter::unplug()
{
    m_streamTimer.stop();
    m_referenceTimer.stop();
    m_referenceGrams = -1;
    m_pty.close();
    m_input.clear();
    m_flushTimer.stop();
    m_lineBacklog.clear();
    m_heldOutput.clear();
    m_lineHeld = 0;
    // Replies still waiting on a timer compare this number and give up, even if the line has been
    // plugged in again by then.
    ++m_plugGeneration;
}

bool Transmitter::replug()
{
    return plug(m_linkPath);
}

void Transmitter::setRate(double framesPerSecond)
{
    m_rate = std::max(0.0, framesPerSecond);
    restartStream();
}

void Transmitter::setAutoUpload(bool on)
{
    m_params.insert(QStringLiteral("AUTO"), on ? QStringLiteral("1") : QStringLiteral("0"));
    restartStream();
}

void Transmitter::restartStream()
{
    m_streamTimer.stop();
    if (!m_pty.isOpen() || m_rate <= 0 || m_params.value(QStringLiteral("AUTO")) != QLatin1String("1"))
        return;
    // High rates are sent in small batches paced by the clock, not one timer per frame.
    m_streamTimer.setInterval(std::max(1, std::min(100, int(1000.0 / m_rate))));
    // Counting restarts from the present frame and time, so a new rate applies from now on and not
    // to the time already passed.
    m_streamBase = m_framesSent;
    m_streamClock.start();
    m_streamTimer.start();
}

void Transmitter::streamTick()
{
    // Frames wait while a reply is between its two pieces; they follow it in one batch.
    if (m_lineHeld > 0)
        return;
    // With a base of 100, a rate of 50 and half a second elapsed, 125 frames are due; if 120 were
    // sent, this tick makes 5. A late tick therefore catches up. Frames sent for AT+WEI raise the
    // same counter and count towards the total.
    const quint64 due = m_streamBase + quint64(double(m_streamClock.nsecsElapsed()) * m_rate / 1e9);
    if (due <= m_framesSent)
        return;
    if (!m_lineBacklog.isEmpty()) {
        // The line is full (nobody reads): these frames are lost whole, as on a wire.
        while (m_framesSent < due) {
            // The frame is built and thrown away so that the frame number given to the script
            // still advances.
            frame();
            ++m_framesDropped;
        }
        flushLine();
        return;
    }
    QByteArray batch;
    while (m_framesSent < due)
        batch += frame();
    // An error (-1) counts as nothing written, so the whole batch is then dropped.
    const qint64 written = std::max<qint64>(0, m_pty.write(batch));
    if (written < batch.size()) {
        // The frame that was cut is finished when the line drains; the ones after it are lost.
        qsizetype keep = written;
        // Three frames of 17 bytes make 51. If 20 were written, the cut is in the second frame,
        // whose line feed is at 33: keep becomes 34, 14 bytes go to the backlog and one frame is
        // counted as dropped. A cut right after a line feed leaves no backlog.
        if (written > 0 && batch.at(written - 1) != '\n') {
            const qsizetype end = batch.indexOf('\n', written);
            keep = end < 0 ? batch.size() : end + 1;
        }
        m_lineBacklog = batch.mid(written, keep - written);
        m_framesDropped += quint64(batch.mid(keep).count('\n'));
        m_flushTimer.start();
    }
}

// Appends behind whatever is already waiting, so output keeps its order. Between the two pieces of
// a split reply, it is set aside instead.
void Transmitter::toLine(const QByteArray &bytes)
{
    if (m_lineHeld > 0) {
        m_heldOutput += bytes;
        return;
    }
    m_lineBacklog += bytes;
    flushLine();
}

// The timer runs while something is left to send. Bytes that can't be written stay queued for the
// next tick; a closed line discards them.
void Transmitter::flushLine()
{
    if (m_lineBacklog.isEmpty() || !m_pty.isOpen()) {
        m_lineBacklog.clear();
        m_flushTimer.stop();
        return;
    }
    const qint64 written = m_pty.write(m_lineBacklog);
    if (written > 0)
        m_lineBacklog.remove(0, written);
    if (m_lineBacklog.isEmpty())
        m_flushTimer.stop();
    else if (!m_flushTimer.isActive())
        m_flushTimer.start();
}

// DEC is stored as sent, so the range is enforced here; text that isn't a number gives 0.
int Transmitter::decimals() const
{
    return std::clamp(m_params.value(QStringLiteral("DEC")).toInt(), 0, 4);
}

QByteArray Transmitter::frame()
{
    const WeightSample s = m_script.sample(m_clock.elapsed() / 1000.0, m_framesSent);
    ++m_framesSent;
    // An overloaded frame shows the script's weight without zero or tare applied.
    const double net = s.overload ? s.kg : s.kg - m_zeroOffset - m_tare;
    const QString status = s.overload ? QStringLiteral("OL") : (s.stable ? QStringLiteral("ST") : QStringLiteral("US"));
    // Nine characters for the number, sign included, zero-padded: "00005.200", "-0000.040".
    QString number = QString::number(std::fabs(net), 'f', decimals());
    // The sign takes one of the nine places: -0.04 with three decimals is padded to "0000.040" and
    // then becomes "-0000.040".
    const int width = net < 0 ? 8 : 9;
    number = number.rightJustified(width, QLatin1Char('0'));
    if (net < 0)
        number.prepend(QLatin1Char('-'));
    return QStringLiteral("%1%2,%3,%4\r\n")
        .arg(status, number, s.stable ? QStringLiteral("1") : QStringLiteral("0"),
             s.overload ? QStringLiteral("1") : QStringLiteral("0"))
        .toLatin1();
}

void Transmitter::onReadable()
{
    const QByteArray bytes = m_pty.readAll();
    if (bytes.isEmpty())
        return;
    m_input += bytes;
    // A command ends with a carriage return or "!"; a line feed after either is ignored.
    static const QRegularExpression terminator(QStringLiteral("[\\r\\n!]"));
    // Latin-1 gives one character per byte, so start can also be used as a byte offset into
    // m_input below.
    QString text = QString::fromLatin1(m_input);
    qsizetype start = 0;
    for (;;) {
        const QRegularExpressionMatch m = terminator.match(text, start);
        if (!m.hasMatch())
            break;
        const QString command = text.mid(start, m.capturedStart() - start).trimmed();
        start = m.capturedEnd();
        // Empty pieces are skipped. "AT+WEI\r\nAT+SN" runs AT+WEI, ignores the gap between "\r"
        // and "\n", and leaves "AT+SN" in m_input until its terminator arrives.
        if (!command.isEmpty())
            handleCommand(command);
    }
    m_input.remove(0, start);
    if (m_input.size() > 1024)
        m_input.clear(); // a line that never ends is noise
}

void Transmitter::write(const QByteArray &bytes, int delayMs)
{
    if (delayMs <= 0) {
        toLine(bytes);
        return;
    }
    const quint64 generation = m_plugGeneration;
    QTimer::singleShot(delayMs, this, [this, bytes, generation] {
        if (generation == m_plugGeneration && m_pty.isOpen())
            toLine(bytes);
    });
}

void Transmitter::reply(const QString &line)
{
    // Silence is tested first, so a silenced reply doesn't use up one of m_dropReplies.
    if (m_silent)
        return;
    if (m_dropReplies > 0) {
        --m_dropReplies;
        return;
    }
    QByteArray bytes = line.toLatin1();
    if (m_lowerCaseEchoes && line.startsWith(QLatin1String("AT+"), Qt::CaseInsensitive))
        bytes = bytes.toLower();
    bytes += "\r\n";
    // A text of one character has no first piece to send. "OK" goes out as "O" and then "K\r\n".
    if (m_splitReplies && line.size() > 1) {
        // The cut falls before the text's last character, so a reader that takes the first
        // piece for a whole line gets a value cut short. The line stays one line: no frame
        // or other reply goes out between the two pieces.
        const qsizetype cut = line.size() - 1;
        const QByteArray head = bytes.left(cut);
        const QByteArray tail = bytes.mid(cut);
        const quint64 generation = m_plugGeneration;
        auto send = [this, bytes, head, tail, generation] {
            if (generation != m_plugGeneration || !m_pty.isOpen())
                return;
            if (m_lineHeld > 0) {
                // Another reply is still in two pieces: this one follows it whole.
                toLine(bytes);
                return;
            }
            toLine(head);
            // Raised after the first piece is sent; earlier, toLine would have set that piece
            // aside as held output.
            ++m_lineHeld;
            QTimer::singleShot(50, this, [this, tail, generation] {
                // unplug() has already reset m_lineHeld, so a late second piece must not lower it.
                if (generation != m_plugGeneration)
                    return;
                --m_lineHeld;
                // The rest of the line goes in before the held output, which completes the reply
                // ahead of anything that waited for it.
                m_lineBacklog += tail;
                m_lineBacklog += std::exchange(m_heldOutput, QByteArray());
                flushLine();
            });
        };
        if (m_replyDelayMs <= 0)
            send();
        else
            QTimer::singleShot(m_replyDelayMs, this, send);
        return;
    }
    write(bytes, m_replyDelayMs);
}

void Transmitter::checkReference()
{
    if (m_referenceGrams < 0 || !m_pty.isOpen()) {
        m_referenceTimer.stop();
        return;
    }
    const double kg = m_script.sample(m_clock.elapsed() / 1000.0, m_framesSent).kg;
    // Compared in whole grams of the script's weight, without zero or tare: 0.2 kg matches 200. A
    // target of -1 means that no weight is awaited.
    if (std::llround(kg * 1000.0) != m_referenceGrams)
        return;
    m_referenceTimer.stop();
    m_referenceGrams = -1;
    calibrate(QStringLiteral("Calibrating in progress"), QStringLiteral("Calibration Complete"));
}

// Both messages go through reply, so silence, dropping and splitting apply to each separately.
void Transmitter::calibrate(const QString &started, const QString &completed)
{
    reply(started);
    QTimer::singleShot(m_calibrationDelayMs, this, [this, completed] {
        if (m_pty.isOpen())
            reply(completed);
    });
}

void Transmitter::handleCommand(const QString &command)
{
    m_commands << command;
    emit commandReceived(command);
    const QString upper = command.toUpper();
    // Sampled without counting a frame. Zero and tare below both work from this one reading.
    const double gross = m_script.sample(m_clock.elapsed() / 1000.0, m_framesSent).kg;

    if (upper == QLatin1String("AT"))
        return reply(QStringLiteral("OK"));
    if (upper == QLatin1String("AT+VERSION?"))
        return reply(QStringLiteral("V1.0.3"));
    if (upper == QLatin1String("AT+SN"))
        return reply(QStringLiteral("SN 102145"));
    if (upper == QLatin1String("AT+WEI")) {
        // Sent past reply(), so the settings that silence, drop, delay or split replies don't
        // affect a requested frame.
        toLine(frame());
        return;
    }
    if (upper == QLatin1String("AT+ZERO")) {
        m_zeroOffset = gross;
        m_tare = 0;
        return reply(QStringLiteral("OK"));
    }
    if (upper == QLatin1String("AT+TARE")) {
        // With a gross weight of 5.2 and a zero offset of 0.2 the tare becomes 5.0, so the same
        // load then reads 0.
        m_tare = gross - m_zeroOffset;
        return reply(QStringLiteral("OK"));
    }
    if (upper == QLatin1String("AT+QTAR"))
        return reply(QStringLiteral("AT+QTAR=%1").arg(QString::number(m_tare, 'f', decimals())));
    if (upper == QLatin1String("AT+ZCAL"))
        return calibrate(QStringLiteral("Calibrating in progress, please keep the platform clear."),
                         QStringLiteral("Completed, please proceed to the next step."));

    // Group 2 is set for a query and group 3 holds a new value. A bare "AT+DIV" matches neither
    // form and is answered with ERROR.
    static const QRegularExpression form(QStringLiteral("^AT\\+([A-Z]+)(?:(\\?)|=(.*))$"));
    const QRegularExpressionMatch m = form.match(upper);
    const QString key = m.captured(1) == QLatin1String("DEBUG") ? QStringLiteral("DEBUGL") : m.captured(1);
    if (!m.hasMatch() || !kSettable.contains(m.captured(1)))
        return reply(QStringLiteral("ERROR"));
    // The answer uses the name as asked, so DEBUG is echoed as DEBUG although its value is stored
    // under DEBUGL.
    if (!m.captured(2).isEmpty())
        return reply(QStringLiteral("AT+%1=%2").arg(m.captured(1), m_params.value(key)));

    // Keep the value as sent (CHANNEL is text, the case as given).
    const QString value = command.mid(command.indexOf(QLatin1Char('=')) + 1).trimmed();
    if (value.isEmpty())
        return reply(QStringLiteral("ERROR"));
    m_params.insert(key, value);
    if (key == QLatin1String("WCAL")) {
        if (!m_referenceCheck)
            return calibrate(QStringLiteral("Calibrating in progress"), QStringLiteral("Calibration Complete"));
        // Text that isn't a number, or a negative one, becomes 0. Another WCAL replaces the weight
        // awaited so far.
        m_referenceGrams = std::max(0, value.toInt());
        const double kg = m_script.sample(m_clock.elapsed() / 1000.0, m_framesSent).kg;
        // A weight already in place starts calibration at once, without the request to place it.
        if (std::llround(kg * 1000.0) == m_referenceGrams) {
            m_referenceGrams = -1;
            return calibrate(QStringLiteral("Calibrating in progress"), QStringLiteral("Calibration Complete"));
        }
        reply(QStringLiteral("Please place the %1 g standard weight").arg(m_referenceGrams));
        m_referenceTimer.start();
        return;
    }
    reply(QStringLiteral("OK"));
    if (key == QLatin1String("REPORTRT")) {
        // Replaces the value as sent with the one in use: after "AT+REPORTRT=50" a query answers
        // 30. A rate of 0 stops the stream.
        m_params.insert(key, QString::number(std::clamp(value.toInt(), 0, 30)));
        setRate(m_params.value(key).toInt());
    } else if (key == QLatin1String("AUTO")) {
        // setAutoUpload overwrites the stored value with 1 or 0, the form restartStream compares
        // with; "5" becomes "1".
        setAutoUpload(value.toInt() != 0);
    }
}
