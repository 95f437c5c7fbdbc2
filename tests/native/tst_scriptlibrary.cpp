// The build step that turns a published npm file into a module file (cmake/script-library.cmake):
// only the file whose SHA-256 is recorded in the repository goes in; anything else, or nothing,
// stops the build and leaves the module file as it was.
#include <QCryptographicHash>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// If the variable is unset this is an empty string, paths then start at the root folder, and
// initTestCase() stops the run.
QString sourceDir()
{
    return qEnvironmentVariable("KELMOR_SOURCE_DIR");
}

// A file that cannot be opened reads as empty, the same as an empty file. Callers notice through
// the comparisons they make on the content.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A short write counts as a failure. The file is closed on return, so the data is on disk before
// cmake is started.
bool writeAll(const QString &path, const QByteArray &data)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(data) == data.size();
}

// The checksum recorded for a published file (path relative to the source folder).
QString recordedSum(const QString &file)
{
    // A line is the checksum, two spaces and the path.
    const QList<QByteArray> lines = readAll(sourceDir() + "/src/qml/js/script-libraries.sha256").split('\n');
    for (const QByteArray &line : lines) {
        // With a 64-digit checksum the gap is at 64 and the path starts at 66. A line without the
        // separator gives -1 and is passed over, as is one with nothing before it.
        const int gap = line.indexOf("  ");
        if (gap > 0 && QString::fromUtf8(line.mid(gap + 2)) == file)
            return QString::fromLatin1(line.left(gap));
    }
    // An unlisted file gives an empty string, which fails the caller's check for 64 digits.
    return {};
}

} // namespace

class TestScriptLibrary : public QObject
{
    Q_OBJECT

private slots:
    // QtTest runs this first and skips the other tests if it fails, so a missing npm install shows
    // up here and not as a checksum error.
    void initTestCase()
    {
        QVERIFY(QFile::exists(sourceDir() + "/node_modules/pinyin-pro/dist/index.mjs"));
        QVERIFY(QFile::exists(sourceDir() + "/node_modules/chart.js/dist/Chart.js"));
    }

    // Two libraries with five states each make ten rows. An empty error means that the step must
    // succeed.
    void onlyTheRecordedFileGoesIn_data()
    {
        QTest::addColumn<QString>("published");
        QTest::addColumn<QString>("recipe");
        QTest::addColumn<QString>("tamper");
        QTest::addColumn<QString>("error");

        const QString pinyin = QStringLiteral("node_modules/pinyin-pro/dist/index.mjs");
        const QString chart = QStringLiteral("node_modules/chart.js/dist/Chart.js");
        const QString patch = QStringLiteral("PATCH=src/qml/js/pinyin-pro.patch");
        const QString wrap = QStringLiteral("TEMPLATE=src/qml/js/chart-adapter.js.in");
        const QString mismatch = QStringLiteral("does not match its recorded SHA-256");
        const QString missing = QStringLiteral("is missing: run scripts/setup.sh (npm ci)");
        // The recipe is the one cmake argument in which the libraries differ: a patch for
        // pinyin-pro, a template for Chart.js.
        for (const auto &[name, file, recipe] : { std::tuple{"pinyin-pro", pinyin, patch},
                                                  std::tuple{"chart.js", chart, wrap} }) {
            QTest::addRow("%s as published", name) << file << recipe << "" << "";
            QTest::addRow("%s with a line added", name) << file << recipe << "append" << mismatch;
            QTest::addRow("%s with one byte changed", name) << file << recipe << "flip" << mismatch;
            QTest::addRow("%s cut short", name) << file << recipe << "truncate" << mismatch;
            QTest::addRow("%s not installed", name) << file << recipe << "remove" << missing;
        }
    }

    void onlyTheRecordedFileGoesIn()
    {
        QFETCH(QString, published);
        QFETCH(QString, recipe);
        QFETCH(QString, tamper);
        QFETCH(QString, error);

        const QString sum = recordedSum(published);
        QCOMPARE(sum.size(), 64);
        const QByteArray original = readAll(sourceDir() + "/" + published);
        // The installed file must match its record before any tampering, or the mismatch rows
        // would pass without the tampering being the cause.
        QCOMPARE(QString::fromLatin1(QCryptographicHash::hash(original, QCryptographicHash::Sha256).toHex()), sum);

        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString input = dir.filePath("published.js");
        QByteArray content = original;
        // Flipping the lowest bit of the middle byte keeps the length, so only a check of the
        // content can notice it. Truncation drops just the last byte.
        if (tamper == "append")
            content += "\nconsole.log('extra');\n";
        else if (tamper == "flip")
            content[content.size() / 2] = char(content.at(content.size() / 2) ^ 0x01);
        else if (tamper == "truncate")
            content.chop(1);
        // For "remove" the input path is still handed to cmake, but no file is there.
        if (tamper != "remove")
            QVERIFY(writeAll(input, content));

        // A module file from an earlier build stays untouched when the step fails.
        const QString output = dir.filePath("module.js");
        QVERIFY(writeAll(output, "earlier"));

        const QString patchProgram = QStandardPaths::findExecutable("patch");
        QVERIFY(!patchProgram.isEmpty());
        // The recipe is split at its first '=': "PATCH=src/qml/js/pinyin-pro.patch" gives the
        // variable PATCH and a path that is made absolute below.
        const int eq = recipe.indexOf('=');
        QProcess cmake;
        cmake.setProcessChannelMode(QProcess::MergedChannels);
        // The -D definitions must come before -P, because cmake sets only those that precede the
        // script.
        cmake.start(QStringLiteral(KELMOR_CMAKE_COMMAND),
                    { "-DINPUT=" + input, "-DSHA256=" + sum, "-DOUTPUT=" + output,
                      "-D" + recipe.left(eq) + "=" + sourceDir() + "/" + recipe.mid(eq + 1),
                      "-DPATCH_PROGRAM=" + patchProgram,
                      "-P", sourceDir() + "/cmake/script-library.cmake" });
        QVERIFY(cmake.waitForFinished(120000));
        const QString log = QString::fromUtf8(cmake.readAll());
        // cmake wraps its messages by their length, so compare with the white space folded.
        const QString folded = log.simplified();

        if (error.isEmpty()) {
            // An exit code means something only after a normal exit, so the status is checked with
            // it.
            QVERIFY2(cmake.exitStatus() == QProcess::NormalExit && cmake.exitCode() == 0, qPrintable(log));
            const QByteArray made = readAll(output);
            QVERIFY(made != "earlier");
            // The recipes change little of the library, so a result under half its size means that
            // code was lost.
            QVERIFY(made.size() > original.size() / 2);
            QVERIFY(!QFile::exists(output + ".tmp"));
            return;
        }
        // The failure must have the expected reason, and must leave neither a changed module file
        // nor a temporary file behind.
        QVERIFY2(cmake.exitCode() != 0, qPrintable(log));
        QVERIFY2(folded.contains(error), qPrintable(log));
        QCOMPARE(readAll(output), QByteArray("earlier"));
        QVERIFY(!QFile::exists(output + ".tmp"));
    }

    // What the published file becomes: pinyin-pro keeps its code and loses only the build
    // at load; Chart.js goes in byte for byte between the adapter's head and tail.
    void moduleFilesKeepThePublishedCode()
    {
        // These are the files the real build made, not results of the test above.
        const QString built = qEnvironmentVariable("KELMOR_BUILD_DIR") + "/generated/src/qml/js/";
        const QByteArray chart = readAll(sourceDir() + "/node_modules/chart.js/dist/Chart.js");
        const QByteArray chartModule = readAll(built + "Chart.js");
        QVERIFY(chartModule.startsWith(".pragma library\n"));
        QVERIFY(chartModule.contains(chart));

        const QByteArray pinyin = readAll(sourceDir() + "/node_modules/pinyin-pro/dist/index.mjs");
        const QByteArray pinyinModule = readAll(built + "PinyinPro.mjs");
        // The line must be present in the published file, or its absence from the module file
        // would prove nothing. The newlines on both sides make it match as a whole line.
        QVERIFY(pinyin.contains("\nacTree.build(PatternsNormal);\n"));
        QVERIFY(!pinyinModule.contains("\nacTree.build(PatternsNormal);\n"));
        // The two changes are undone on a copy: the added tail is cut off, then the removed line
        // is put back. What is left must equal the published file.
        QByteArray restored = pinyinModule;
        const int extras = restored.indexOf("\nimport { attachLibraryInternals");
        QVERIFY(extras > 0);
        // The newline before the import belongs to the published file, so it is kept.
        restored.truncate(extras + 1);
        // Both files are the same up to the removed line, so its offset in the published file is
        // also the place to insert it in the module file.
        const int at = pinyin.indexOf("\nacTree.build(PatternsNormal);\n");
        restored.insert(at + 1, "acTree.build(PatternsNormal);\n");
        QVERIFY2(restored == pinyin, "the module file is the published file with the two changes only");
    }
};

QTEST_GUILESS_MAIN(TestScriptLibrary)
#include "tst_scriptlibrary.moc"
