#pragma once

#include <QByteArray>
#include <QObject>
#include <QSerialPort>
#include <QStringList>
#include <QThreadPool>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

// The program's one link to the weighing transmitter: owns a serial port, keeps the port
// list current, keeps the last bytes received and renders them for the views, and sends
// text or hexadecimal byte strings. It knows nothing of the transmitter's protocol.
class SerialPortManager : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QStringList portList READ portList NOTIFY portListChanged)
    Q_PROPERTY(bool isConnected READ isConnected NOTIFY connectionChanged)
    Q_PROPERTY(QString receivedData READ receivedData NOTIFY receivedDataChanged)
    Q_PROPERTY(QString statusMessage READ statusMessage NOTIFY statusMessageChanged)

public:
    static constexpr int BufferLimit = 4096;
    static constexpr int RefreshIntervalMs = 2000;
    // Colon-separated paths added to the port list when they exist: pseudo-terminals (such
    // as the transmitter simulator's) never appear in the platform's enumeration.
    static constexpr const char *ExtraPortsVariable = "KELMOR_EXTRA_SERIAL_PORTS";

    explicit SerialPortManager(QObject *parent = nullptr);
    ~SerialPortManager() override;

    QStringList portList() const { return m_portList; }
    bool isConnected() const;
    QString receivedData() const { return m_receivedData; }
    QString statusMessage() const { return m_statusMessage; }

    Q_INVOKABLE void refreshPorts();
    Q_INVOKABLE bool connectSerialPort(const QString &portName, int baudRate, int dataBits,
                                       int parity, int stopBits, int flowControl);
    Q_INVOKABLE void disconnectSerialPort();
    Q_INVOKABLE void sendData(const QString &data, bool hexMode);
    Q_INVOKABLE void clearReceivedData();

    // Renderings used for the buffer and the log lines.
    static QString formatTextFromBytes(const QByteArray &bytes);
    static QString formatHexFromBytes(const QByteArray &bytes);
    static QString escapeControls(const QString &text);

signals:
    void portListChanged();
    void connectionChanged();
    void receivedDataChanged();
    void statusMessageChanged();
    void debugLog(const QString &line);

private slots:
    void onReadyRead();
    void onErrorOccurred(QSerialPort::SerialPortError error);

private:
    // The platform's ports and the extra paths that exist; safe on any thread.
    static QStringList scanPorts();
    void publishPorts(const QStringList &names);
    // The timer's poll: the platform walk (tens of milliseconds where udev enumerates /sys)
    // runs on a worker, the comparison and the signal on the manager's thread.
    void pollPortsInBackground();

    void setStatus(const QString &text);
    void log(const QString &line);

    QSerialPort *m_port = nullptr;
    QStringList m_portList;
    QByteArray m_rxBuffer;
    QString m_receivedData;
    QString m_statusMessage;
    bool m_hexDisplay = false;
    QTimer *m_refreshTimer = nullptr;
    // One worker, one poll in flight at a time; a synchronous refresh made meanwhile makes
    // the poll's older answer void.
    QThreadPool m_pollPool;
    bool m_pollInFlight = false;
    quint64 m_portsGeneration = 0;
};
