// Settings files are written whole or not at all, and an existing file that cannot be read says why.
#include "platform/IniFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/resource.h>

using namespace tarn;

namespace {

// Reads the whole file so it can be compared byte for byte. If the file cannot be opened, the
// result is a marker text rather than empty bytes, so a vanished file never compares equal to an
// empty one.
QByteArray contents(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// While it lives, no file of this process may grow beyond `bytes`: a full disk in the middle of a write.
class FileSizeLimit
{
public:
    // The current limits are saved for the destructor. SIGXFSZ is ignored because a write past
    // RLIMIT_FSIZE would otherwise end the test process; with the signal ignored, the write just
    // fails and IniFile has to report it.
    explicit FileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &m_old);
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        // Copying the old limits changes only the soft limit and keeps the hard limit as it was,
        // so the destructor may raise the soft limit again without privileges.
        rlimit limited = m_old;
        limited.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limited);
    }
    // Both the limit and the signal disposition go back, so writes after the scope, including the
    // retry in the same test, have room again.
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }

private:
    // The limits and the SIGXFSZ handler in force before construction, restored by the destructor.
    rlimit m_old{};
    void (*m_oldHandler)(int) = nullptr;
};

} // namespace

class TestIniFile : public QObject
{
    Q_OBJECT
private slots:
    void failedWriteLeavesTheOldFile_data();
    void failedWriteLeavesTheOldFile();
    void ownerOnlyFromTheStart();
    void unreadableFileSaysWhy();
};

// The same failed-write scenario runs twice, once with owner-only files off and once with them on.
void TestIniFile::failedWriteLeavesTheOldFile_data()
{
    QTest::addColumn<bool>("ownerOnly");
    QTest::newRow("settings file") << false;
    QTest::newRow("config.ini") << true;
}

void TestIniFile::failedWriteLeavesTheOldFile()
{
    QFETCH(bool, ownerOnly);
    QTemporaryDir dir;
    const QString path = dir.filePath("config.ini");
    {
        // The first write sits in its own scope, so this IniFile is gone before the file's bytes
        // are captured as the reference.
        IniFile ini(path);
        ini.writeString("Database", "Mode", "server");
        ini.writeString("Database", "Host", "db.example");
        ini.setOwnerOnly(ownerOnly);
        QVERIFY(ini.updateFile());
    }
    const QByteArray before = contents(path);
    QVERIFY(before.contains("Mode=server"));

    IniFile ini(path);
    ini.setOwnerOnly(ownerOnly);
    ini.writeString("Database", "Mode", "embedded");
    // 64 × 1024 characters is far more than the 4096 bytes allowed below, whatever encoding is
    // written, so updateFile must fail partway through the data.
    ini.writeString("Notes", "Long", QString(64 * 1024, QChar(u'가')));
    {
        // The limit holds only inside this block, so the comparisons and the retry below run
        // without it.
        FileSizeLimit full(4096);
        QVERIFY(!ini.updateFile());
    }
    // A failed update must leave the earlier file exactly as it was, not a shortened or mixed
    // version.
    QCOMPARE(contents(path), before);
    // and nothing half-written is left beside it
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"config.ini"});

    // with room again, the same object writes the whole file
    QVERIFY(ini.updateFile());
    // A fresh reader must see all of the retried write: the new Mode, the full 65536-character
    // note, and Host, which this object only loaded from the first file.
    IniFile again(path);
    QCOMPARE(again.readString("Database", "Mode"), QString("embedded"));
    QCOMPARE(again.readString("Notes", "Long").size(), 64 * 1024);
    QCOMPARE(again.readString("Database", "Host"), QString("db.example"));
}

// The file starts out readable by group and others. Rewriting it with owner-only on must remove
// those bits, not just apply them to new files.
void TestIniFile::ownerOnlyFromTheStart()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("config.ini");
    {
        // The scope closes the QFile before IniFile reads the same path.
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[Security]\nAdminPassword=old\n");
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                         QFileDevice::ReadOther);
    }
    IniFile ini(path);
    ini.writeString("Security", "AdminPassword", "new");
    ini.setOwnerOnly(true);
    QVERIFY(ini.updateFile());
    // Only the group and other bits are masked; the owner's own bits may be anything.
    QCOMPARE(QFile::permissions(path) & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup |
                                         QFileDevice::WriteOther),
             QFileDevice::Permissions());
    QCOMPARE(IniFile(path).readString("Security", "AdminPassword"), QString("new"));
}

// Covers three load outcomes: no file, a path that cannot be read as a file, and a readable file.
void TestIniFile::unreadableFileSaysWhy()
{
    QTemporaryDir dir;
    // missing: nothing to say, defaults
    const IniFile missing(dir.filePath("none.ini"));
    // A missing file is not an error: loadError stays empty and reads fall back to the given
    // defaults.
    QVERIFY(missing.loadError().isEmpty());
    QCOMPARE(missing.readString("A", "b", "default"), QString("default"));
    // a folder where the file should be
    QVERIFY(QDir(dir.path()).mkdir("folder.ini"));
    const IniFile folder(dir.filePath("folder.ini"));
    QVERIFY(!folder.loadError().isEmpty());
    QCOMPARE(folder.readString("A", "b", "default"), QString("default"));
    // a readable one
    QFile f(dir.filePath("ok.ini"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    // "[D]" has no keys but still counts as a section, so sectionCount is 2.
    f.write("[A]\nb=c\n[D]\n");
    f.close();
    const IniFile ok(f.fileName());
    QVERIFY(ok.loadError().isEmpty());
    QCOMPARE(ok.sectionCount(), 2);
}

// No GUI application object is created; the test only needs QtCore and files.
QTEST_GUILESS_MAIN(TestIniFile)
#include "test_ini_file.moc"
