/*
 * Turns a base folder into the path of one subfolder with a fixed name, returned only after that
 * subfolder has passed its checks; each refusal is logged and yields an empty string. On Unix the
 * folder is opened once, and its type, owner and mode are examined through that descriptor.
 * Elsewhere only its existence and type are tested. No state is kept, so each call repeats the
 * checks.
 */
#include "PhotoCaptureSupport.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

PhotoCaptureSupport::PhotoCaptureSupport(QObject *parent)
    : QObject(parent)
{
}

QString PhotoCaptureSupport::qrText()
{
    return QStringLiteral(KELMOR_QR_TEXT);
}

QString PhotoCaptureSupport::folderName()
{
    return QStringLiteral("kelmor-captures");
}

QString PhotoCaptureSupport::prepareFolder(const QString &baseFolder) const
{
    if (baseFolder.isEmpty())
        return QString();
    const QString path = QDir(baseFolder).filePath(folderName());
    const auto refuse = [&path](const char *why) {
        qWarning().noquote() << "[Kelmor] 照片目录不可用:" << path << why;
        return QString();
    };

#ifdef Q_OS_UNIX
    const QByteArray native = QFile::encodeName(path);
    // EEXIST is fine, as the folder may remain from an earlier call. One level is made, so a
    // missing baseFolder is refused here.
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        return refuse(std::strerror(errno));
    // Opened without following a link: a planted link or file fails here, and what is
    // checked below is the folder itself, not whatever a name points to later.
    const int fd = ::open(native.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return refuse(errno == ELOOP ? "(a link)" : std::strerror(errno));
    struct stat st {};
    const bool statted = ::fstat(fd, &st) == 0;
    const bool ours = statted && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid();
    // For mode 0755 the mask leaves 055, so fchmod runs; 0700 leaves 0 and skips it.
    const bool narrowed = ours && ((st.st_mode & 077) == 0 || ::fchmod(fd, 0700) == 0);
    ::close(fd);
    if (!ours)
        return refuse("(not a folder of this user)");
    if (!narrowed)
        return refuse("(its mode cannot be narrowed)");
    return path;
#else
    QFileInfo info(path);
    if (!info.exists() && !QDir().mkpath(path))
        return refuse("(cannot be made)");
    // QFileInfo caches its answers, so a folder just made could still look missing.
    info.refresh();
    if (info.isSymLink() || !info.isDir())
        return refuse("(not a folder)");
    return path;
#endif
}
