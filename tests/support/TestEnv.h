#pragma once

#include "ScriptedDialogs.h"
#include "app/Config.h"

#include <QSqlDatabase>
#include <QString>
#include <QTemporaryDir>
#include <QVariant>
#include <memory>

namespace tarn {
class DataModule;
class TfDBMasterMain;
} // namespace tarn

namespace tarn::test {

// The test run's database server: the one CTest started (TARN_TEST_DB_DIR), or a private one this process
// starts when a test program is run by hand. Returns the socket path; fails the test when there is none.
QString serverSocket();

// One test case's world: a fresh schema on the run's server, a program folder of its own with config.ini,
// fresh session state, scripted dialogs, a recording desktop, and the data module. Everything is undone when
// the object goes away.
class TestEnv
{
public:
    TestEnv();
    ~TestEnv();
    TestEnv(const TestEnv&) = delete;
    TestEnv& operator=(const TestEnv&) = delete;

    ScriptedDialogs dialogs;
    RecordingDesktop desktop;

    const QString& schema() const { return m_schema; }
    QString programDir() const { return m_dir.path(); }
    Config& config() { return m_config; }
    // Applies a changed config() to the run (the data module keeps its connection settings).
    void applyConfig();
    DataModule* dm() const { return m_dm; }

    // A connection of the test's own to the same schema, for setting up and checking.
    QSqlDatabase db() const;
    void exec(const QString& sql, const QVariantList& values = {}) const;
    QVariant scalar(const QString& sql, const QVariantList& values = {}) const;
    QList<QVariantList> rows(const QString& sql, const QVariantList& values = {}) const;

    // How long the program's own connection waits for a row lock (its session's innodb_lock_wait_timeout).
    int programLockWait() const;

    // A user row as the administration panel writes it (scrambled with the configured key).
    void addUser(const QString& id, const QString& password);

    // The main window, created once and shown (its first showing loads the remembered login).
    TfDBMasterMain* mainWindow();
    // Logs in through the main window's controls; true when the session flag is set afterwards.
    bool login(const QString& id, const QString& password);

private:
    QTemporaryDir m_dir;
    QString m_schema;
    QString m_adminName;
    Config m_config;
    DataModule* m_dm = nullptr;
    TfDBMasterMain* m_main = nullptr;
    bool m_readOnlyMade = false;
};

} // namespace tarn::test
