/*
 * Moves bytes between one serial port and strings for display, and keeps a list of port names
 * beside it. Received chunks collect in a bounded raw buffer that is rendered anew after each
 * read; sendData converts text or hex to bytes, and its mode also selects that rendering. Port
 * names come from a direct scan or a timed one on a worker thread, and both end in publishPorts,
 * which signals only a changed list. Port errors close the connection.
 */
#include "SerialPortManager.h"

#include <QDebug>
#include <QFileInfo>
#include <QSerialPortInfo>

SerialPortManager::SerialPortManager(QObject *parent)
    : QObject(parent)
    , m_port(new QSerialPort(this))
    , m_refreshTimer(new QTimer(this))
{
    m_pollPool.setMaxThreadCount(1);
    connect(m_refreshTimer, &QTimer::timeout, this, &SerialPortManager::pollPortsInBackground);
    m_refreshTimer->setInterval(RefreshIntervalMs);
    m_refreshTimer->start();
    connect(m_port, &QSerialPort::readyRead, this, &SerialPortManager::onReadyRead, Qt::DirectConnection);
    connect(m_port, &QSerialPort::errorOccurred, this, &SerialPortManager::onErrorOccurred,
            Qt::DirectConnection);
    // Scans synchronously, so the list is filled when the constructor returns; the first timed
    // poll comes only after an interval.
    refreshPorts();
}

SerialPortManager::~SerialPortManager()
{
    // Nothing may be emitted from here: the port's own teardown would otherwise report
    // into a half-destroyed manager.
    m_port->disconnect(this);
    // A poll still running must end before the manager goes; its queued answer is dropped
    // with the manager.
    m_refreshTimer->stop();
    m_pollPool.waitForDone();
}

bool SerialPortManager::isConnected() const
{
    return m_port->isOpen();
}

QStringList SerialPortManager::scanPorts()
{
    QStringList names;
    const auto ports = QSerialPortInfo::availablePorts();
    for (const QSerialPortInfo &info : ports)
        names << info.portName();
    // An unset variable reads as an empty string, and SkipEmptyParts then leaves no entries
    // instead of one empty path.
    const QStringList extra = qEnvironmentVariable(ExtraPortsVariable).split(QLatin1Char(':'), Qt::SkipEmptyParts);
    for (const QString &path : extra) {
        if (QFileInfo::exists(path))
            names << path;
    }
    return names;
}

void SerialPortManager::publishPorts(const QStringList &names)
{
    // The comparison includes order, so the same names in another order count as a change.
    if (names == m_portList)
        return;
    m_portList = names;
    emit portListChanged();
}

void SerialPortManager::refreshPorts()
{
    // Raised before the scan: a poll begun at generation 4 finds 5 on its return and is discarded.
    ++m_portsGeneration;
    publishPorts(scanPorts());
}

void SerialPortManager::pollPortsInBackground()
{
    if (m_pollInFlight)
        return;
    m_pollInFlight = true;
    const quint64 generation = m_portsGeneration;
    m_pollPool.start([this, generation] {
        const QStringList names = scanPorts();
        // Queued back to the manager's thread, so the flag, the counter and the list are touched
        // by that thread alone and need no lock.
        QMetaObject::invokeMethod(this, [this, generation, names] {
            // Cleared for an outdated answer too, or no later poll would ever start.
            m_pollInFlight = false;
            if (generation == m_portsGeneration)
                publishPorts(names);
        }, Qt::QueuedConnection);
    });
}

bool SerialPortManager::connectSerialPort(const QString &portName, int baudRate, int dataBits,
                                          int parity, int stopBits, int flowControl)
{
    // Noted before closing, because a failed open must be announced only if it ended an earlier
    // connection.
    const bool wasOpen = m_port->isOpen();
    if (wasOpen)
        m_port->close();
    m_port->setPortName(portName);
    m_port->setBaudRate(baudRate);
    m_port->setDataBits(static_cast<QSerialPort::DataBits>(dataBits));
    m_port->setParity(static_cast<QSerialPort::Parity>(parity));
    m_port->setStopBits(static_cast<QSerialPort::StopBits>(stopBits));
    m_port->setFlowControl(static_cast<QSerialPort::FlowControl>(flowControl));
    if (m_port->open(QIODevice::ReadWrite)) {
        setStatus(QStringLiteral("已连接到 %1").arg(portName));
        emit connectionChanged();
        return true;
    }
    setStatus(QStringLiteral("连接失败: %1").arg(m_port->errorString()));
    // The port that was open before the call is closed now: say so, or the views keep
    // showing a live connection.
    if (wasOpen)
        emit connectionChanged();
    return false;
}

void SerialPortManager::disconnectSerialPort()
{
    if (!m_port->isOpen())
        return;
    m_port->close();
    setStatus(QStringLiteral("串口已断开"));
    emit connectionChanged();
}

void SerialPortManager::sendData(const QString &data, bool hexMode)
{
    if (!m_port->isOpen()) {
        setStatus(QStringLiteral("串口未连接"));
        return;
    }
    // Set before the input is parsed, so even a rejected hex string switches the display mode.
    // Text already shown keeps its form until more bytes arrive.
    m_hexDisplay = hexMode;

    QByteArray bytes;
    if (hexMode) {
        QString digits = data.trimmed();
        digits.remove(QLatin1Char(' '));
        if (digits.size() % 2 != 0) {
            setStatus(QStringLiteral("十六进制数据长度必须为偶数"));
            return;
        }
        bytes.reserve(digits.size() / 2);
        // Each pair of digits makes one byte: "01 A3" has become "01A3" and gives 0x01, then 0xA3.
        // A pair that fails to parse returns before the write, so no partial message goes out.
        for (qsizetype i = 0; i < digits.size(); i += 2) {
            bool ok = false;
            const int value = digits.mid(i, 2).toInt(&ok, 16);
            if (!ok) {
                setStatus(QStringLiteral("十六进制数据格式错误"));
                return;
            }
            bytes.append(static_cast<char>(value & 0xFF));
        }
        log(QStringLiteral("[SerialPort TX] HEX %1").arg(formatHexFromBytes(bytes)));
    } else {
        bytes = data.toUtf8();
        log(QStringLiteral("[SerialPort TX] TEXT %1").arg(escapeControls(data)));
    }

    // QSerialPort buffers writes, so the count reported is of bytes accepted, not of bytes already
    // transmitted.
    const qint64 written = m_port->write(bytes);
    if (written < 0)
        setStatus(QStringLiteral("发送失败"));
    else
        setStatus(QStringLiteral("已发送 %1 字节").arg(written));
}

void SerialPortManager::clearReceivedData()
{
    // The raw bytes must go along with the string, or the next read would render them again.
    m_rxBuffer.clear();
    m_receivedData.clear();
    emit receivedDataChanged();
}

void SerialPortManager::onReadyRead()
{
    const QByteArray chunk = m_port->readAll();
    if (chunk.isEmpty())
        return;
    m_rxBuffer.append(chunk);
    // Drops the oldest bytes: 4000 held plus 200 new make 4200, so the first 104 go and 4096 stay.
    if (m_rxBuffer.size() > BufferLimit)
        m_rxBuffer.remove(0, m_rxBuffer.size() - BufferLimit);

    // The log gets only the new chunk, while the view gets the whole buffer, so a mode change also
    // converts older bytes still held.
    if (m_hexDisplay) {
        log(QStringLiteral("[SerialPort RX] HEX %1").arg(formatHexFromBytes(chunk)));
        m_receivedData = formatHexFromBytes(m_rxBuffer);
    } else {
        log(QStringLiteral("[SerialPort RX] TEXT %1").arg(escapeControls(formatTextFromBytes(chunk))));
        m_receivedData = formatTextFromBytes(m_rxBuffer);
    }
    emit receivedDataChanged();
}

void SerialPortManager::onErrorOccurred(QSerialPort::SerialPortError error)
{
    if (error == QSerialPort::NoError)
        return;
    // Closing on the first error matters: after an unplug the port keeps reporting read
    // errors tens of thousands of times a second for as long as it stays open.
    setStatus(QStringLiteral("串口错误: %1").arg(m_port->errorString()));
    // Closed before the signal, so that listeners reading isConnected() get false. An error on a
    // port that is not open changes only the status.
    if (m_port->isOpen()) {
        m_port->close();
        emit connectionChanged();
    }
}

void SerialPortManager::setStatus(const QString &text)
{
    m_statusMessage = text;
    emit statusMessageChanged();
}

void SerialPortManager::log(const QString &line)
{
    qDebug().noquote() << line;
    emit debugLog(line);
}

QString SerialPortManager::formatTextFromBytes(const QByteArray &bytes)
{
    // Re-rendered whole after every read, so written straight into one allocation.
    static const char digits[] = "0123456789ABCDEF";
    // Four characters is the most one byte can take, as 0x1B becomes "[1B]"; the unused tail is
    // cut off at the end.
    QString out(bytes.size() * 4, Qt::Uninitialized);
    QChar *o = out.data();
    for (const char c : bytes) {
        // Plain char may be signed, and a byte such as 0xC3 would then give a negative index into
        // the digit table.
        const auto b = static_cast<unsigned char>(c);
        if ((b >= 0x20 && b <= 0x7E) || b == 0x09 || b == 0x0A || b == 0x0D) {
            *o++ = QLatin1Char(char(b));
        } else {
            *o++ = QLatin1Char('[');
            *o++ = QLatin1Char(digits[b >> 4]);
            *o++ = QLatin1Char(digits[b & 0x0F]);
            *o++ = QLatin1Char(']');
        }
    }
    out.truncate(o - out.constData());
    return out;
}

QString SerialPortManager::formatHexFromBytes(const QByteArray &bytes)
{
    // Bytes 0x0A and 0xFF give "0A FF", a form that sendData accepts in hex mode.
    return QString::fromLatin1(bytes.toHex(' ').toUpper());
}

QString SerialPortManager::escapeControls(const QString &text)
{
    // Keeps a log entry on one line. In received text, formatTextFromBytes has already bracketed
    // the other control bytes.
    QString out = text;
    out.replace(QLatin1Char('\r'), QLatin1String("\\r"));
    out.replace(QLatin1Char('\n'), QLatin1String("\\n"));
    out.replace(QLatin1Char('\t'), QLatin1String("\\t"));
    return out;
}
