#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

namespace TestSupport {

// Folder of the build tree and of the sources, as the test environment names them.
QString buildDir();
QString sourceDir();

// Runs a program to its end (at most timeoutMs) and returns its exit code, or -1000 when it
// did not finish; standard output and error are returned through the pointers.
int runProgram(const QString &program, const QStringList &arguments, const QString &workingDir,
               int timeoutMs, QByteArray *out = nullptr, QByteArray *err = nullptr);

} // namespace TestSupport
