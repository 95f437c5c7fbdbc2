/*
 * Tests a key-value settings store by its contents, its change signal and its JSON export and
 * import. The values outlive a store object, so the tests share one persistent store, which init()
 * empties before each of them. Signal spies are attached after the preparing writes, so their
 * counts cover only the step under test. The program has a second role: started with --write or
 * --read it is the child process of valuesSurviveARestart, which runs its own executable to see
 * values pass between processes.
 */
#include "SettingsStore.h"
#include "TestSupport.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/resource.h>

namespace {

// The file is closed, and so flushed, when the helper returns, which lets the store read it at
// once. A failed check leaves only the helper, with the test marked as failed.
void writeFile(const QString &path, const QByteArray &data)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(data), data.size());
}

// A file that cannot be opened gives a marker text, not empty bytes, so a comparison cannot
// mistake it for an empty file.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// The child side of the two-process tests: writes or prints the store, then exits.
int runChild(const QString &mode)
{
    SettingsStore store(nullptr);
    // Clears first, so the parent finds only these five values: text, an integer, a bool, a real
    // number and non-ASCII text.
    if (mode == QLatin1String("--write")) {
        store.clear();
        store.setValue("serial/portName", "/dev/ttyUSB0");
        store.setValue("serial/baudRate", 115200);
        store.setValue("login/remember", true);
        store.setValue("scale/zeroTracking", 1.5);
        store.setValue("user/nickName", QStringLiteral("称重员"));
        return 0;
    }
    // Only --read gets here, since main() lets in just the two modes. The default "<absent>" tells
    // a missing key from an empty value.
    QJsonObject dump;
    for (const QString &key : { "serial/portName", "serial/baudRate", "login/remember", "user/token" })
        dump.insert(key, QJsonValue::fromVariant(store.value(key, "<absent>")));
    // puts adds a line break after the compact JSON, which the parent trims off.
    std::puts(QJsonDocument(dump).toJson(QJsonDocument::Compact).constData());
    return 0;
}

} // namespace

// QtTest calls the private slots on one object, so m_dir and its files last for the whole run
// while the store is emptied each time. Tests that share a file name must write or remove the file
// themselves.
class TestSettingsStore : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

    QString path(const QString &name) const { return m_dir.filePath(name); }

    // Looks at four fixed keys and lists those present as "key=value", in the order given here and
    // not the order written. Other keys go unseen, so a test on another key has to ask the store
    // directly.
    static QStringList keysOf(const SettingsStore &store)
    {
        QStringList keys;
        for (const QString &key : { "serial/portName", "serial/baudRate", "home/scenarioKey", "user/token" })
            if (store.contains(key))
                keys << key + '=' + store.value(key).toString();
        return keys;
    }

private slots:
    void init()
    {
        SettingsStore(nullptr).clear();
    }

    void writesAreAnnouncedEvenWithoutChange()
    {
        SettingsStore store(nullptr);
        QSignalSpy spy(&store, &SettingsStore::valueChanged);
        store.setValue("home/scenarioKey", "pick");
        store.setValue("home/scenarioKey", "pick");
        QCOMPARE(spy.count(), 2);
        QCOMPARE(spy.at(1).at(0).toString(), QStringLiteral("home/scenarioKey"));
        QCOMPARE(spy.at(1).at(1).toString(), QStringLiteral("pick"));
        QVERIFY(store.contains("home/scenarioKey"));
        QCOMPARE(store.value("home/scenarioKey", "weigh").toString(), QStringLiteral("pick"));
    }

    // With "" as default an absent key reads as empty text; without a default it reads as an
    // invalid variant.
    void absentKeyGivesTheReadersDefault()
    {
        SettingsStore store(nullptr);
        QVERIFY(!store.contains("serial/portName"));
        QCOMPARE(store.value("serial/portName", "").toString(), QString());
        QVERIFY(!store.value("serial/portName").isValid());
    }

    void removalIsAnnouncedWithAnInvalidValue()
    {
        SettingsStore store(nullptr);
        store.setValue("user/token", "abc");
        // Attached after the write, so both signals counted are removals.
        QSignalSpy spy(&store, &SettingsStore::valueChanged);
        store.remove("user/token");
        store.remove("user/token"); // absent by now, still announced
        QCOMPARE(spy.count(), 2);
        for (const auto &args : spy) {
            QCOMPARE(args.at(0).toString(), QStringLiteral("user/token"));
            QVERIFY(!args.at(1).isValid());
        }
        QVERIFY(!store.contains("user/token"));
    }

    void removingAGroupRemovesItsKeys()
    {
        SettingsStore store(nullptr);
        store.setValue("user/token", "t");
        store.setValue("user/nickName", "n");
        store.setValue("serial/portName", "p");
        store.remove("user");
        QVERIFY(!store.contains("user/token"));
        QVERIFY(!store.contains("user/nickName"));
        QVERIFY(store.contains("serial/portName"));
    }

    // Two keys go, yet a single signal comes, not one for each key.
    void clearIsOneAnnouncementWithAnEmptyKey()
    {
        SettingsStore store(nullptr);
        store.setValue("user/token", "t");
        store.setValue("serial/portName", "p");
        QSignalSpy spy(&store, &SettingsStore::valueChanged);
        store.clear();
        QCOMPARE(spy.count(), 1);
        QVERIFY(spy.at(0).at(0).toString().isEmpty());
        QVERIFY(!spy.at(0).at(1).isValid());
        QVERIFY(!store.contains("user/token"));
        QVERIFY(!store.contains("serial/portName"));
    }

    // Listeners read an empty key as a clear of the store: a write or removal under it is refused.
    void emptyKeyIsRefused()
    {
        SettingsStore store(nullptr);
        store.setValue("serial/portName", "p");
        QSignalSpy spy(&store, &SettingsStore::valueChanged);
        // Must come before the call: it takes the expected warning out of the log and fails the
        // test if the warning does not appear.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("setValue: refusing an empty key"));
        store.setValue(QString(), "x");
        QCOMPARE(spy.count(), 0);
        QCOMPARE(keysOf(store), QStringList { "serial/portName=p" });
        QVERIFY(!store.contains(QString()));

        // A removal under an empty key would remove every key.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("remove: refusing an empty key"));
        store.remove(QString());
        QCOMPARE(spy.count(), 0);
        QCOMPARE(keysOf(store), QStringList { "serial/portName=p" });
    }

    // The slot runs inside setValue, so the new value must be stored before the signal goes out,
    // and no lock may be held then that value() would wait for.
    void handlerMayCallBackIntoTheStore()
    {
        SettingsStore store(nullptr);
        QString seen;
        connect(&store, &SettingsStore::valueChanged, this,
                [&](const QString &key) { seen = store.value(key).toString(); });
        store.setValue("user/nickName", "a");
        QCOMPARE(seen, QStringLiteral("a"));
    }

    void valuesSurviveARestart()
    {
        QByteArray out, err;
        const QString self = QCoreApplication::applicationFilePath();
        // The child has ended before this process makes its own store, so the values below can
        // only come from what the child saved.
        QCOMPARE(TestSupport::runProgram(self, { "--write" }, m_dir.path(), 30000, &out, &err), 0);

        // A later process reads the native format's text forms back.
        SettingsStore store(nullptr);
        QCOMPARE(store.value("serial/portName").toString(), QStringLiteral("/dev/ttyUSB0"));
        QCOMPARE(store.value("serial/baudRate", "115200").toInt(), 115200);
        QCOMPARE(store.value("login/remember").toString(), QStringLiteral("true"));
        QCOMPARE(store.value("scale/zeroTracking").toDouble(), 1.5);
        QCOMPARE(store.value("user/nickName").toString(), QStringLiteral("称重员"));

        // And the other way round: this process writes, a new one reads.
        store.setValue("serial/portName", "/dev/ttyS1");
        store.remove("login/remember");
        // The store is still open while the child reads, so its writes must reach the shared
        // storage without waiting for the destructor.
        QCOMPARE(TestSupport::runProgram(self, { "--read" }, m_dir.path(), 30000, &out, &err), 0);
        const QJsonObject seen = QJsonDocument::fromJson(out.trimmed()).object();
        QCOMPARE(seen["serial/portName"].toString(), QStringLiteral("/dev/ttyS1"));
        QCOMPARE(seen["serial/baudRate"].toString(), QStringLiteral("115200"));
        QCOMPARE(seen["login/remember"].toString(), QStringLiteral("<absent>"));
        QCOMPARE(seen["user/token"].toString(), QStringLiteral("<absent>"));
    }

    // Comparing bytes, not values, pins the layout and the number forms: 115200 comes out without
    // a decimal point although the import reads JSON numbers as doubles. The second round imports
    // the store's own export and must reproduce it.
    void exportThenImportRoundTripsAFixture()
    {
        // Written the way the export writes: sorted keys, four spaces, final line break.
        const QByteArray fixture = "{\n"
                                   "    \"home/scenarioKey\": \"inventory\",\n"
                                   "    \"login/remember\": true,\n"
                                   "    \"scale/powerOnZero\": false,\n"
                                   "    \"scale/zeroTracking\": 2.5,\n"
                                   "    \"serial/baudRate\": 115200,\n"
                                   "    \"serial/portName\": \"/dev/ttyUSB0\",\n"
                                   "    \"user/nickName\": \"称重员\"\n"
                                   "}\n";
        writeFile(path("fixture.json"), fixture);
        SettingsStore store(nullptr);
        store.setValue("user/token", "dropped by a replacing import");
        QVERIFY(store.loadFromJson(path("fixture.json"), false));
        QVERIFY(store.saveToJson(path("export.json")));
        QCOMPARE(readFile(path("export.json")), fixture);
        QVERIFY(store.loadFromJson(path("export.json"), false));
        QVERIFY(store.saveToJson(path("export2.json")));
        QCOMPARE(readFile(path("export2.json")), fixture);
    }

    void emptyStoreExportsAnEmptyObject()
    {
        SettingsStore store(nullptr);
        QVERIFY(store.saveToJson(path("empty.json")));
        QCOMPARE(readFile(path("empty.json")), QByteArray("{\n}\n"));
    }

    void exportToAMissingFolderFails()
    {
        SettingsStore store(nullptr);
        store.setValue("user/token", "t");
        QVERIFY(!store.saveToJson(path("no/such/folder/settings.json")));
        QVERIFY(!QFile::exists(path("no/such/folder/settings.json")));
    }

    // With the write cut off halfway, the old text must still be there in full, so the export may
    // not truncate its target before the new content is complete.
    void failedExportLeavesTheEarlierFileIntact()
    {
        writeFile(path("earlier.json"), "{\"kept\": true}\n");
        SettingsStore store(nullptr);
        // 64 KiB of text takes the export well past the 4096 bytes allowed below. It is stored
        // before the limit is set, since the limit holds for every file this process writes.
        store.setValue("user/avatarUrl", QString(64 * 1024, QLatin1Char('x')));

        // Writes past a small file size limit fail (as root, folder permissions would not).
        rlimit previous {};
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &previous), 0);
        // Going past the limit raises SIGXFSZ, which ends the process by default; ignored, the
        // write just fails with an error.
        auto *oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = previous;
        // Only the soft limit is lowered, so it can be raised again without special rights.
        small.rlim_cur = 4096;
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
        // The result is checked after the limit and the handler are restored, as a failing QVERIFY
        // returns at once and would leave the limit on for later tests.
        const bool saved = store.saveToJson(path("earlier.json"));
        setrlimit(RLIMIT_FSIZE, &previous);
        std::signal(SIGXFSZ, oldHandler);

        QVERIFY(!saved);
        QCOMPARE(readFile(path("earlier.json")), QByteArray("{\"kept\": true}\n"));
    }

    // The rows cover a file that is absent, not valid JSON, valid JSON without an object at the
    // top, or too large.
    void badImportChangesNothing_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("exists");
        QTest::newRow("missing file") << QByteArray() << false;
        QTest::newRow("empty file") << QByteArray() << true;
        QTest::newRow("broken JSON") << QByteArray("{\"serial/portName\": \"x\"") << true;
        QTest::newRow("array") << QByteArray("[{\"serial/portName\": \"x\"}]") << true;
        QTest::newRow("bare number") << QByteArray("42") << true;
        QTest::newRow("bare text") << QByteArray("\"serial/portName\"") << true;
        // The length is given because the data starts with a zero byte, where a plain C string
        // would end.
        QTest::newRow("binary garbage") << QByteArray("\x00\xff\xfe{\x01", 5) << true;
        // This is valid JSON, so only its size can refuse it: the value alone fills
        // kMaxImportBytes, and the 23 bytes around it push the file over.
        QByteArray huge = "{\"serial/portName\": \"";
        huge += QByteArray(int(SettingsStore::kMaxImportBytes), 'x');
        huge += "\"}";
        QTest::newRow("many megabytes") << huge << true;
    }

    void badImportChangesNothing()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, exists);
        const QString file = path("bad.json");
        // The rows share one file name, so a file left by an earlier row would spoil "missing
        // file".
        QFile::remove(file);
        if (exists)
            writeFile(file, content);

        SettingsStore store(nullptr);
        store.setValue("serial/portName", "/dev/ttyUSB0");
        store.setValue("home/scenarioKey", "pick");
        const QStringList before = keysOf(store);
        QSignalSpy spy(&store, &SettingsStore::valueChanged);
        // A replacing import drops the old keys, so it must check the file before it clears
        // anything. The merging call must refuse the same file.
        QVERIFY(!store.loadFromJson(file, false));
        QVERIFY(!store.loadFromJson(file, true));
        QCOMPARE(spy.count(), 0);
        QCOMPARE(keysOf(store), before);
    }

    // The path exists, so a check for existence alone would not catch it.
    void importOfAFolderFails()
    {
        SettingsStore store(nullptr);
        QSignalSpy spy(&store, &SettingsStore::valueChanged);
        QVERIFY(!store.loadFromJson(m_dir.path(), false));
        QCOMPARE(spy.count(), 0);
    }

    // serial/portName goes without a signal of its own; a listener cannot learn from valueChanged
    // which keys a replacing import dropped.
    void replacingImportAnnouncesOnlyWhatItWrites()
    {
        writeFile(path("scenario.json"), "{\"home/scenarioKey\":\"receiving\"}");
        SettingsStore store(nullptr);
        store.setValue("serial/portName", "/dev/ttyUSB0");
        QSignalSpy spy(&store, &SettingsStore::valueChanged);
        QVERIFY(store.loadFromJson(path("scenario.json"), false));
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toString(), QStringLiteral("home/scenarioKey"));
        QCOMPARE(spy.at(0).at(1).toString(), QStringLiteral("receiving"));
        QCOMPARE(keysOf(store), QStringList { "home/scenarioKey=receiving" });
    }

    void mergingImportKeepsOtherKeys()
    {
        writeFile(path("scenario.json"), "{\"home/scenarioKey\":\"receiving\"}");
        SettingsStore store(nullptr);
        store.setValue("serial/portName", "/dev/ttyUSB0");
        QVERIFY(store.loadFromJson(path("scenario.json")));
        QCOMPARE(keysOf(store), (QStringList { "serial/portName=/dev/ttyUSB0", "home/scenarioKey=receiving" }));
    }

    // Signals come sorted by key, not in file order, so indexes 0 to 3 are a/bool, a/list, a/null
    // and serial/baudRate. Numbers arrive as double even when whole, and null as an invalid value,
    // just as a removal is announced.
    void importAnnouncesInKeyOrderWithJsonTypes()
    {
        writeFile(path("typed.json"),
                  "{\"serial/baudRate\":115200,\"a/list\":[1,\"b\"],\"a/bool\":true,\"a/null\":null}");
        SettingsStore store(nullptr);
        QSignalSpy spy(&store, &SettingsStore::valueChanged);
        QVERIFY(store.loadFromJson(path("typed.json")));
        QStringList order;
        for (const auto &args : spy)
            order << args.at(0).toString();
        QCOMPARE(order, (QStringList { "a/bool", "a/list", "a/null", "serial/baudRate" }));
        QCOMPARE(spy.at(3).at(1).metaType(), QMetaType::fromType<double>());
        QCOMPARE(store.value("serial/baudRate", "115200").toInt(), 115200);
        QCOMPARE(spy.at(0).at(1).metaType(), QMetaType::fromType<bool>());
        QCOMPARE(spy.at(1).at(1).toList().size(), 2);
        QVERIFY(!spy.at(2).at(1).isValid());
    }

    // The empty name is skipped rather than failing the import, and the other member still goes
    // in; a signal with an empty key would read as a clear.
    void importSkipsMembersWithAnEmptyName()
    {
        writeFile(path("emptyname.json"), "{\"\": 1, \"home/scenarioKey\": \"t\"}");
        SettingsStore store(nullptr);
        store.setValue("serial/portName", "p");
        QSignalSpy spy(&store, &SettingsStore::valueChanged);
        QVERIFY(store.loadFromJson(path("emptyname.json")));
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toString(), QStringLiteral("home/scenarioKey"));
        QCOMPARE(keysOf(store), (QStringList { "serial/portName=p", "home/scenarioKey=t" }));
    }

    // The session token and the remembered password are the credential store's: a file never
    // carries them out, nor puts them back into the plain settings.
    void exportAndImportSkipSecrets_data()
    {
        QTest::addColumn<bool>("merge");
        QTest::newRow("merge") << true;
        QTest::newRow("replace") << false;
    }

    // The nickname proves that the export is not simply empty, and the phone number does the same
    // for the import, which leaves exactly one signal.
    void exportAndImportSkipSecrets()
    {
        QFETCH(bool, merge);
        SettingsStore store(nullptr);
        store.setValue("user/token", "tok-secret");
        store.setValue("login/password", "pw-secret");
        store.setValue("user/nickName", "n");
        QVERIFY(store.saveToJson(path("secrets.json")));
        const QByteArray exported = readFile(path("secrets.json"));
        QVERIFY(exported.contains("user/nickName"));
        for (const char *text : { "user/token", "login/password", "tok-secret", "pw-secret" })
            QVERIFY2(!exported.contains(text), text);

        writeFile(path("withsecrets.json"),
                  "{\"user/token\":\"t2\",\"login/password\":\"p2\",\"login/phoneNumber\":\"13800138000\"}");
        // Removes the secrets stored above, so that their absence at the end is down to the
        // import. The spy comes after it, to leave out the clear's own signal.
        store.clear();
        QSignalSpy spy(&store, &SettingsStore::valueChanged);
        QVERIFY(store.loadFromJson(path("withsecrets.json"), merge));
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toString(), QStringLiteral("login/phoneNumber"));
        QVERIFY(!store.contains("user/token"));
        QVERIFY(!store.contains("login/password"));
    }
};

// Written out instead of using QTEST_MAIN, so that the child modes are handled before QtTest
// parses the arguments. The names are set before the role is chosen, so parent and child run under
// the same organization and application.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Kelmor"));
    QCoreApplication::setApplicationName(QStringLiteral("Kelmor"));
    if (argc > 1 && (qstrcmp(argv[1], "--write") == 0 || qstrcmp(argv[1], "--read") == 0))
        return runChild(QString::fromLatin1(argv[1]));
    TestSettingsStore test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_settingsstore.moc"
