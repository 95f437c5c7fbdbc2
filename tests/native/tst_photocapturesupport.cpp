/*
 * Checks how prepareFolder() creates or accepts the kelmor-captures folder under a given base,
 * using real directories and their POSIX mode bits. A new folder, or one the user already owns,
 * must come back as its path with mode 0700. A link, a plain file, another user's folder or an
 * unusable base must give an empty string. The tests share no state, so their order does not
 * matter.
 */
#include "PhotoCaptureSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

// The photo folder in a shared location: made for the user alone, and refused when someone
// has put anything else in its place.
class TestPhotoCaptureSupport : public QObject
{
    Q_OBJECT

    static mode_t modeOf(const QString &path)
    {
        struct stat st {};
        // lstat() does not follow a link, so a link reports its own mode and not its target's. A
        // path that cannot be read gives 0.
        if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
            return 0;
        // The mask keeps the setuid, setgid and sticky bits, so a match with 0700 also shows that
        // those are clear.
        return st.st_mode & 07777;
    }

private slots:
    void qrTextIsSet()
    {
        PhotoCaptureSupport support;
        QVERIFY(!support.qrText().isEmpty());
        QCOMPARE(support.property("qrText").toString(), PhotoCaptureSupport::qrText());
    }

    void madeForTheUserAlone()
    {
        QTemporaryDir base;
        const QString expected = base.filePath(QStringLiteral("kelmor-captures"));
        // With a mask of 0 nothing is stripped from a new folder's mode, so 0700 must come from
        // prepareFolder() itself. The mask belongs to the whole process and is put back straight
        // after the call.
        const mode_t oldMask = ::umask(0);
        const QString folder = PhotoCaptureSupport().prepareFolder(base.path());
        ::umask(oldMask);
        QCOMPARE(folder, expected);
        QVERIFY(QFileInfo(folder).isDir());
        QCOMPARE(modeOf(folder), mode_t(0700));
        // Asking again finds the same folder and leaves it as it is.
        QCOMPARE(PhotoCaptureSupport().prepareFolder(base.path()), expected);
        QCOMPARE(modeOf(folder), mode_t(0700));
    }

    void refused_data()
    {
        QTest::addColumn<QString>("planted");
        QTest::newRow("link to a folder") << QStringLiteral("link-to-folder");
        QTest::newRow("link to nothing") << QStringLiteral("dangling-link");
        QTest::newRow("plain file") << QStringLiteral("file");
        QTest::newRow("another user's folder") << QStringLiteral("foreign-folder");
    }

    void refused()
    {
        QFETCH(QString, planted);
        QTemporaryDir base;
        QTemporaryDir elsewhere;
        const QString path = base.filePath(QStringLiteral("kelmor-captures"));
        const QByteArray native = QFile::encodeName(path);
        if (planted == QLatin1String("link-to-folder")) {
            QVERIFY(QFile::link(elsewhere.path(), path));
        } else if (planted == QLatin1String("dangling-link")) {
            // The target does not exist, so creating a folder through the link would make
            // "missing" appear, which the last check looks for.
            QVERIFY(QFile::link(elsewhere.filePath(QStringLiteral("missing")), path));
        } else if (planted == QLatin1String("file")) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
        } else {
            // Only root may give a folder away, so this row is skipped for ordinary users.
            if (::geteuid() != 0)
                QSKIP("needs root to give a folder to another user");
            QVERIFY(QDir().mkdir(path));
            QCOMPARE(::chown(native.constData(), 65534, 65534), 0);
        }
        const mode_t before = modeOf(elsewhere.path());
        // Must be registered before the call; the test also fails if the warning never comes.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^\\[Kelmor\\] 照片目录不可用:")));
        QCOMPARE(PhotoCaptureSupport().prepareFolder(base.path()), QString());
        // Nothing was made or changed through the planted name.
        QCOMPARE(modeOf(elsewhere.path()), before);
        QVERIFY(QDir(elsewhere.path()).isEmpty());
        QVERIFY(!QFileInfo::exists(elsewhere.filePath(QStringLiteral("missing"))));
    }

    void widerModeIsNarrowed()
    {
        QTemporaryDir base;
        const QString path = base.filePath(QStringLiteral("kelmor-captures"));
        QVERIFY(QDir().mkdir(path));
        // Unlike the mode given to mkdir, chmod is not reduced by the umask, so the folder really
        // starts at 0777.
        QCOMPARE(::chmod(QFile::encodeName(path).constData(), 0777), 0);
        QCOMPARE(PhotoCaptureSupport().prepareFolder(base.path()), path);
        QCOMPARE(modeOf(path), mode_t(0700));
    }

    void unusableBase_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<bool>("warns");
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("missing") << QStringLiteral("/nonexistent/kelmor-test") << true;
    }

    void unusableBase()
    {
        QFETCH(QString, base);
        QFETCH(bool, warns);
        // Registered only for the row that warns, since an expected message that stays away fails
        // the test.
        if (warns)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^\\[Kelmor\\] 照片目录不可用:")));
        QCOMPARE(PhotoCaptureSupport().prepareFolder(base), QString());
    }
};

QTEST_GUILESS_MAIN(TestPhotoCaptureSupport)
#include "tst_photocapturesupport.moc"
