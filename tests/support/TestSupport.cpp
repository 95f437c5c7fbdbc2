/*
 * Gives tests the build and source folders from environment variables, and runs external programs
 * synchronously with a time limit.
 */
#include "TestSupport.h"

#include <QProcessEnvironment>

namespace TestSupport {

QString buildDir()
{
    return qEnvironmentVariable("KELMOR_BUILD_DIR");
}

QString sourceDir()
{
    return qEnvironmentVariable("KELMOR_SOURCE_DIR");
}

int runProgram(const QString &program, const QStringList &arguments, const QString &workingDir,
               int timeoutMs, QByteArray *out, QByteArray *err)
{
    QProcess process;
    process.setWorkingDirectory(workingDir);
    process.start(program, arguments);
    if (!process.waitForStarted(timeoutMs))
        return -1000;
    if (!process.waitForFinished(timeoutMs)) {
        // Waits again after the kill so that the process has ended before its QProcess object is
        // destroyed.
        process.kill();
        process.waitForFinished();
        return -1000;
    }
    if (out)
        *out = process.readAllStandardOutput();
    if (err)
        *err = process.readAllStandardError();
    // A crashed program has no meaningful exit code, so it returns -1001, distinct from the -1000
    // for a failed start or a timeout.
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1001;
}

} // namespace TestSupport
