#pragma once

#include <QObject>
#include <QStringList>

// Records the messages written to Qt's message channels while it exists (they still reach
// the previous handler), for Qt Quick tests that check what a view logs, debug lines
// included: import KelmorTest; MessageLog { id: log } ... log.count(/failed:/). Call clear()
// at the start of each test function (init): that also puts it in front of the test library.
class QmlMessageLog : public QObject
{
    Q_OBJECT
public:
    explicit QmlMessageLog(QObject *parent = nullptr);
    ~QmlMessageLog() override;

    // Lines as "debug: text", "warning: text", ... oldest first.
    Q_INVOKABLE QStringList lines() const;
    // How many recorded lines match the pattern (a regular expression or a text to find).
    Q_INVOKABLE int count(const QVariant &pattern) const;
    Q_INVOKABLE void clear();

private:
    static void handler(QtMsgType type, const QMessageLogContext &context, const QString &message);
    QStringList m_lines;
};
