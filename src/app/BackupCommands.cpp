/*
 * Backs up and restores the run's database in three ways: the --backup and --restore console
 * commands, a daily automatic copy made when the windowed program ends, and a menu in the main
 * window. Each of them calls the backup functions with a progress callback whose false return asks
 * the work to stop; ConsoleProgress feeds it on the terminal and ProgressWindow in the windows.
 * The outcome is kept in backup.ini as BackupState. A success updates the last time and file; a
 * failed automatic backup stores its message with failureShown false, and the menu tells that
 * failure once after the main window first appears.
 */
#include "app/BackupCommands.h"

#include "app/Backend.h"
#include "app/Config.h"
#include "app/PasswordPrompt.h"
#include "app/TfDBMasterMain.h"
#include "data/DataModule.h"
#include "data/Session.h"
#include "platform/BusyScope.h"
#include "platform/Delay.h"
#include "platform/Dialogs.h"
#include "platform/Error.h"
#include "platform/Guard.h"
#include "platform/IniFile.h"
#include "platform/Paths.h"

#include "ui_TfDBMasterMain.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <cstdio>
#include <iostream>
#include <string>

#ifdef Q_OS_UNIX
#include <csignal>
#include <unistd.h>
#endif

#include <atomic>

using namespace Qt::StringLiterals;

namespace tarn {

namespace {

// The section of backup.ini that holds every BackupState key.
const QString kState = u"Backup"_s;
const QString kNotLoggedIn = u"로그인되지 않았습니다."_s;
const QString kTimeFormat = u"yyyy-MM-dd hh:mm"_s;

void printErr(const QString& text) { std::fprintf(stderr, "%s\n", text.toUtf8().constData()); }

// Off Unix this is always false, so progress is printed one line per step and tenth.
bool stderrIsTerminal()
{
#ifdef Q_OS_UNIX
    return ::isatty(STDERR_FILENO);
#else
    return false;
#endif
}

// Ctrl+C or a termination signal during --backup or --restore stops the work at its next progress report, so a
// half-written file, the scratch schema and the restore's loading account are cleaned up as on any other stop.
std::atomic<bool> g_interrupted{false};

// Replaces the handlers of the three signals with one that only sets the flag; the process keeps
// running until the work checks the flag.
void stopOnInterrupt()
{
#ifdef Q_OS_UNIX
    struct sigaction sa{};
    sa.sa_handler = [](int) { g_interrupted = true; };
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    ::sigaction(SIGINT, &sa, nullptr);
    ::sigaction(SIGTERM, &sa, nullptr);
    ::sigaction(SIGHUP, &sa, nullptr);
#endif
}

// Progress on the terminal: one line rewritten in place on a terminal, a line per step and tenth otherwise.
class ConsoleProgress
{
public:
    // The callback's return tells the backup functions whether to go on; it turns false once a
    // signal has set g_interrupted.
    backup::ProgressFn fn()
    {
        return [this](const backup::Progress& p) {
            const QString line = u"%1 %2%  %3"_s.arg(p.step).arg(p.percent, 3).arg(p.detail);
            if (m_tty) {
                // "\r" goes back to the start of the line and %-78s pads to 78 columns, so a
                // shorter text fully covers a longer one written before it.
                std::fprintf(stderr, "\r%-78s", line.left(78).toUtf8().constData());
                std::fflush(stderr);
                m_open = true;
            } else if (p.step != m_step || p.percent / 10 != m_tenth) {
                printErr(line);
            }
            m_step = p.step;
            m_tenth = p.percent / 10;
            return !g_interrupted;
        };
    }
    // Ends the rewritten line before other output.
    void end()
    {
        if (m_open)
            std::fputs("\n", stderr);
        m_open = false;
    }
    // The destructor also ends the line, but the catch blocks call end() themselves: progress
    // outlives them, and their message must start on a fresh line.
    ~ConsoleProgress() { end(); }

private:
    bool m_tty = stderrIsTerminal();
    bool m_open = false;
    QString m_step;
    int m_tenth = -1;
};

QString safetyCopyPath(const QString& folder, const QString& schemaName)
{
    // Two restores within one second must not write their safety copies over each other.
    const QString stem = folder + u"/%1-before-restore-%2"_s.arg(
                                      schemaName, QDateTime::currentDateTime().toString(u"yyyyMMdd-HHmmss"_s));
    QString path = stem + u".sql.gz"_s;
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = stem + u"-%1.sql.gz"_s.arg(n);
    return path;
}

// Only the success fields change; a stored automatic-backup failure is left as it was.
void recordSuccess(const QString& file)
{
    BackupState s = BackupState::load();
    s.lastTime = QDateTime::currentDateTime();
    s.lastFile = file;
    s.save();
}

// The size is in MB with one decimal: 1572864 bytes gives 1.5.
QString describe(const backup::FileInfo& info)
{
    return u"만든 때 %1, 데이터베이스 '%2', 데이터 구조 %3, %4 MB"_s.arg(info.created.toString(kTimeFormat), info.schema)
        .arg(info.schemaVersion)
        .arg(double(info.sqlBytes) / (1024 * 1024), 0, 'f', 1);
}

// The backup folder, made for its owner only when it is new (the copies hold every user's stored password).
bool makeFolder(const QString& folder)
{
    // An existing folder keeps its permissions; only a folder made here is set to owner-only.
    // mkpath also makes missing parents, and those are not restricted.
    if (QDir(folder).exists())
        return true;
    if (!QDir().mkpath(folder))
        return false;
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return true;
}

// The connection settings of the run, once the database answers (the embedded server may still be starting).
DatabaseSettings readySettings(DataModule* dm)
{
    dm->ensureOpen();
    return dm->settings();
}

} // namespace

// A relative configured folder is made absolute against the current working folder; without one,
// backups under the data folder is used.
QString backupFolderPath(const Config& config)
{
    if (!config.backupFolder.isEmpty())
        return QDir(config.backupFolder).absolutePath();
    return paths::dataDir() + u"/backups"_s;
}

QString BackupState::path() { return paths::dataDir() + u"/backup.ini"_s; }

// Missing keys give invalid times and empty strings. FailureShown defaults to 1, so a file without
// it has no failure waiting to be told.
BackupState BackupState::load()
{
    BackupState s;
    IniFile ini(path());
    s.lastTime = QDateTime::fromString(ini.readString(kState, u"LastTime"_s), Qt::ISODate);
    s.lastFile = ini.readString(kState, u"LastFile"_s);
    s.failedTime = QDateTime::fromString(ini.readString(kState, u"FailedTime"_s), Qt::ISODate);
    s.failure = ini.readString(kState, u"Failure"_s);
    s.failureShown = ini.readInteger(kState, u"FailureShown"_s, 1) != 0;
    return s;
}

// The data folder is made first since backup.ini lives in it. Invalid times are written as empty
// strings, which load reads back as invalid.
void BackupState::save() const
{
    QDir().mkpath(paths::dataDir());
    IniFile ini(path());
    ini.writeString(kState, u"LastTime"_s, lastTime.isValid() ? lastTime.toString(Qt::ISODate) : QString());
    ini.writeString(kState, u"LastFile"_s, lastFile);
    ini.writeString(kState, u"FailedTime"_s, failedTime.isValid() ? failedTime.toString(Qt::ISODate) : QString());
    ini.writeString(kState, u"Failure"_s, failure);
    ini.writeInteger(kState, u"FailureShown"_s, failureShown ? 1 : 0);
    ini.updateFile();
}

// ---------------------------------------------------------------------------------------------------------------
// Command line

int backupCommand(const QString& file)
{
    // Installed before any work, so Ctrl+C during the backup stops it at the next progress report
    // instead of ending the process.
    stopOnInterrupt();
    ConsoleProgress progress;
    try {
        // The Backend lives inside the try: on an Error it is destroyed (data module deleted,
        // embedded server stopped) before the catch prints.
        Backend backend(config());
        const DatabaseSettings settings = readySettings(backend.dataModule());
        // An absolute path, so the name recorded in backup.ini and printed does not depend on the
        // working folder.
        const QString path = QFileInfo(file).absoluteFilePath();
        const backup::FileInfo info = backup::writeBackup(settings, path, progress.fn());
        progress.end();
        // Recorded only after writeBackup has returned without an Error.
        recordSuccess(path);
        printErr(u"백업했습니다: %1\n  (%2)"_s.arg(path, describe(info)));
        return 0;
    } catch (const Error& e) {
        progress.end();
        printErr(e.message());
        return 1;
    }
}

int restoreCommand(const QString& file, bool yes)
{
    ConsoleProgress progress;
    try {
        const QString path = QFileInfo(file).absoluteFilePath();
        // The file is inspected before the Backend exists, so a bad file is rejected without
        // starting the database server.
        const backup::FileInfo info = backup::inspect(path, progress.fn());
        progress.end();
        Backend backend(config());
        const DatabaseSettings settings = readySettings(backend.dataModule());
        printErr(u"백업 파일: %1\n  (%2)"_s.arg(path, describe(info)));
        // Without --yes, the question is asked on standard error. Only y, yes or 예, in any letter
        // case after trimming, go on; anything else, empty input included, ends with 1 and no
        // change.
        if (!yes) {
            std::fprintf(stderr, "%s",
                         u"데이터베이스 '%1'의 모든 데이터를 이 백업의 내용으로 바꿉니다. 다른 사용자는 작업을 "
                         "끝내야 합니다.\n계속할까요? [y/N] "_s.arg(settings.schema)
                             .toUtf8()
                             .constData());
            std::fflush(stderr);
            std::string answer;
            std::getline(std::cin, answer);
#ifdef Q_OS_UNIX
            if (!::isatty(STDIN_FILENO))
                std::fputs("\n", stderr); // the answer came without its echo
#endif
            const QString a = QString::fromUtf8(answer.c_str()).trimmed().toLower();
            if (a != u"y"_s && a != u"yes"_s && a != u"예"_s) {
                printErr(u"복원하지 않았습니다. 데이터는 그대로입니다."_s);
                return 1;
            }
        }
        // The folder must exist before the restore, because the safety copy of the current data is
        // written there.
        const QString folder = backupFolderPath(config());
        if (!makeFolder(folder))
            throw Error(u"백업 폴더를 만들 수 없습니다: %1"_s.arg(folder));
        // Installed only after the answer: until then Ctrl+C ends the process with the default
        // action, before anything has changed.
        stopOnInterrupt();
        backup::RestoreOptions options;
        options.safetyCopy = safetyCopyPath(folder, settings.schema);
        // Only the program's own connection is closed; the Backend, and with it an embedded
        // server, stays alive for the restore.
        backend.dataModule()->closeConnection();
        backup::restore(settings, path, options, progress.fn());
        progress.end();
        printErr(u"복원했습니다. 복원 전의 데이터는 %1에 보관했습니다."_s.arg(options.safetyCopy));
        return 0;
    } catch (const Error& e) {
        progress.end();
        printErr(e.message());
        return 1;
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Progress window of the menu's work and of the automatic backup

namespace {

// Shown at once and painted with processEvents in its constructor, so it appears before the
// blocking work starts and then follows the work's progress reports.
class ProgressWindow : public QDialog
{
public:
    ProgressWindow(QWidget* parent, const QString& title, const QString& stopCaption) : QDialog(parent)
    {
        setObjectName(u"frmBackupProgress"_s);
        setWindowTitle(title);
        auto* layout = new QVBoxLayout(this);
        m_label = new QLabel(this);
        m_label->setObjectName(u"lbeBackupProgress"_s);
        m_label->setMinimumWidth(380);
        m_bar = new QProgressBar(this);
        m_bar->setObjectName(u"pgbBackup"_s);
        m_bar->setRange(0, 100);
        m_stop = new QPushButton(stopCaption, this);
        m_stop->setObjectName(u"btnBackupStop"_s);
        layout->addWidget(m_label);
        layout->addWidget(m_bar);
        layout->addWidget(m_stop, 0, Qt::AlignRight);
        QObject::connect(m_stop, &QPushButton::clicked, this, [this] { m_stopped = true; });
        show();
        QCoreApplication::processEvents();
    }
    QPushButton* stopButton() const { return m_stop; }
    backup::ProgressFn fn()
    {
        return [this](const backup::Progress& p) {
            m_label->setText(p.detail.isEmpty() ? p.step : p.step + u" — "_s + p.detail);
            m_bar->setValue(p.percent);
            keepResponsive(0);
            // The stop button, requestStop and a close request only set m_stopped; the callback
            // returns false at the next report after that.
            return !m_stopped;
        };
    }
    void requestStop() { m_stopped = true; }
    bool stopped() const { return m_stopped; }

protected:
    // Closing counts as a stop request. The close itself is ignored, so the window stays until its
    // owner hides or destroys it after the work has ended.
    void closeEvent(QCloseEvent* e) override
    {
        m_stopped = true;
        e->ignore();
    }

private:
    QLabel* m_label;
    QProgressBar* m_bar;
    QPushButton* m_stop;
    bool m_stopped = false;
};

} // namespace

// Makes at most one automatic copy a day, and only in embedded mode, when daily copies are kept
// and a data module is given.
void runAutomaticBackup(DataModule* dm)
{
    const Config& c = config();
    if (c.dbMode != Config::DbMode::Embedded || c.backupKeepDaily <= 0 || !dm)
        return;
    backup::BackupFolder folder(backupFolderPath(c), dm->settings().schema);
    const QDate today = QDate::currentDate();
    if (folder.hasDaily(today))
        return;
    std::unique_ptr<ProgressWindow> window;
    // A window is made only under a QApplication; under a QCoreApplication the work runs without
    // progress reports.
    if (qobject_cast<QApplication*>(QCoreApplication::instance()))
        window = std::make_unique<ProgressWindow>(nullptr, u"자동 백업"_s, u"건너뛰기"_s);
    try {
        const DatabaseSettings settings = readySettings(dm);
        const QString file = folder.runDaily(settings, today, {c.backupKeepDaily, c.backupKeepWeekly},
                                             window ? window->fn() : backup::ProgressFn());
        // An empty file name records nothing; a new copy clears any stored failure and marks it
        // shown.
        if (!file.isEmpty()) {
            BackupState s = BackupState::load();
            s.lastTime = QDateTime::currentDateTime();
            s.lastFile = file;
            s.failure.clear();
            s.failureShown = true;
            s.save();
        }
    } catch (const Error& e) {
        // Stopping also arrives as an Error; the window's flag tells that case apart and leaves
        // backup.ini unchanged.
        if (window && window->stopped()) {
            // The user's choice, not a fault to report at the next start.
            printErr(u"자동 백업을 건너뛰었습니다."_s);
            return;
        }
        printErr(u"자동 백업을 하지 못했습니다: "_s + e.message());
        BackupState s = BackupState::load();
        s.failedTime = QDateTime::currentDateTime();
        // Only the first line of the message is stored, and failureShown false makes the menu tell
        // it once after the next start.
        s.failure = e.message().section(u'\n', 0, 0);
        s.failureShown = false;
        s.save();
    }
}

// ---------------------------------------------------------------------------------------------------------------
// The main window's menu

namespace {

// Adds the backup menu to the main window, keeps its two display-only entries current from
// backup.ini, and runs backup and restore through guard.
class BackupMenu : public QObject
{
public:
    explicit BackupMenu(TfDBMasterMain* main) : QObject(main), m_main(main)
    {
        m_menu = new QMenu(u"백업/복원"_s, main);
        m_menu->setObjectName(u"mnuBackup"_s);
        m_info = m_menu->addAction(QString());
        m_info->setObjectName(u"actLastBackup"_s);
        // The last-backup and failure entries are disabled: they only show text.
        m_info->setEnabled(false);
        m_failure = m_menu->addAction(QString());
        m_failure->setObjectName(u"actBackupFailure"_s);
        m_failure->setEnabled(false);
        m_menu->addSeparator();
        m_backup = m_menu->addAction(u"백업"_s);
        m_backup->setObjectName(u"actBackup"_s);
        m_restore = m_menu->addAction(u"복원"_s);
        m_restore->setObjectName(u"actRestore"_s);
        main->ui()->MainMenu1->addMenu(m_menu);
        refresh();
        // Reloaded each time the menu opens, so copies made by the automatic backup or by the
        // console commands show up.
        QObject::connect(m_menu, &QMenu::aboutToShow, this, [this] { refresh(); });
        QObject::connect(m_backup, &QAction::triggered, this, [this] { guard(m_main, [this] { backupClick(); }); });
        QObject::connect(m_restore, &QAction::triggered, this, [this] { guard(m_main, [this] { restoreClick(); }); });
        main->installEventFilter(this);
    }

    void refresh()
    {
        const BackupState s = BackupState::load();
        m_info->setText(s.lastTime.isValid() ? u"마지막 백업: %1"_s.arg(s.lastTime.toString(kTimeFormat))
                                             : u"마지막 백업: 없음"_s);
        m_failure->setVisible(!s.failure.isEmpty());
        m_failure->setText(u"자동 백업 실패 (%1): %2"_s.arg(s.failedTime.toString(kTimeFormat), s.failure));
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Only the first Show of the main window schedules the failure message; the zero timer
        // lets the window appear before the dialog.
        if (watched == m_main && event->type() == QEvent::Show && !m_toldFailure) {
            m_toldFailure = true;
            QTimer::singleShot(0, this, [this] { guard(m_main, [this] { tellFailure(); }); });
        }
        // Returning false lets the Show event reach the window as usual.
        return false;
    }

private:
    void tellFailure()
    {
        BackupState s = BackupState::load();
        if (s.failure.isEmpty() || s.failureShown)
            return;
        // Marked shown and saved before the dialog, so the failure is told only once even if the
        // run ends while the dialog is open.
        s.failureShown = true;
        s.save();
        Dialogs::message(m_main, u"지난번 종료 때 자동 백업을 하지 못했습니다 (%1).\n%2\n이전 백업은 그대로 있습니다. "
                                 "백업 폴더: %3"_s.arg(s.failedTime.toString(kTimeFormat), s.failure,
                                                      backupFolderPath(config())));
    }

    void backupClick()
    {
        // Without a login, both actions only tell the user so.
        if (!session::DBLOGIN_OK) {
            Dialogs::message(m_main, kNotLoggedIn);
            return;
        }
        DataModule* dm = DataModule::instance();
        const DatabaseSettings settings = readySettings(dm);
        const QString folder = backupFolderPath(config());
        // The folder is made so the save dialog can open in it; the suggested name is
        // schema-yyyyMMdd-HHmm.sql.gz.
        makeFolder(folder);
        SaveFileRequest request;
        request.title = u"백업 파일 저장"_s;
        request.initialDir = folder;
        request.fileName = u"%1-%2.sql.gz"_s.arg(settings.schema, QDateTime::currentDateTime().toString(u"yyyyMMdd-HHmm"_s));
        request.filter = u"백업 파일 (*.sql.gz)"_s;
        QString path = Dialogs::saveFileName(m_main, request);
        if (path.isEmpty())
            return;
        // A name not ending in .gz gets .sql.gz added: "copy" becomes "copy.sql.gz", while
        // "copy.gz" stays as it is.
        if (!path.endsWith(u".gz"_s, Qt::CaseInsensitive))
            path += u".sql.gz"_s;
        ProgressWindow window(m_main, u"백업"_s, u"중지"_s);
        BusyScope busy(m_main, u"백업"_s, u"backup"_s, BusyScope::Input::Shared, window.stopButton(),
                       [&window] { window.requestStop(); });
        // An Error here, a stop included, leaves the function before recordSuccess, so nothing is
        // recorded.
        const backup::FileInfo info = backup::writeBackup(settings, path, window.fn());
        window.hide();
        recordSuccess(path);
        refresh();
        Dialogs::message(m_main, u"백업했습니다.\n%1\n(%2)"_s.arg(path, describe(info)));
    }

    void restoreClick()
    {
        if (!session::DBLOGIN_OK) {
            Dialogs::message(m_main, kNotLoggedIn);
            return;
        }
        // A restore is refused while any work window is visible.
        for (QWidget* w : m_main->workWindows())
            if (w->isVisible()) {
                Dialogs::message(m_main, u"열려 있는 작업 창을 모두 닫은 뒤 복원하세요."_s);
                return;
            }
        DataModule* dm = DataModule::instance();
        const DatabaseSettings settings = readySettings(dm);
        const QString folder = backupFolderPath(config());
        OpenFileRequest request;
        request.title = u"복원할 백업 파일"_s;
        request.initialDir = folder;
        request.filter = u"백업 파일 (*.sql.gz *.gz)"_s;
        const QString path = Dialogs::openFileName(m_main, request);
        if (path.isEmpty())
            return;
        // The inspection window lives in its own block, so it is gone before the question appears.
        backup::FileInfo info;
        {
            ProgressWindow window(m_main, u"백업 파일 확인"_s, u"중지"_s);
            info = backup::inspect(path, window.fn());
        }
        if (!Dialogs::question(m_main, u"데이터베이스 '%1'의 모든 데이터를 이 백업의 내용으로 바꿉니다.\n%2\n(%3)\n\n"
                                       "지금의 데이터는 먼저 백업 폴더에 보관합니다. 다른 사용자는 작업을 끝내야 "
                                       "합니다. 계속하시겠습니까?"_s.arg(settings.schema, path, describe(info))))
            return;
        // The question and then the admin password both come before any change; the folder and the
        // safety copy name follow only after both are accepted.
        if (!confirmAdminPassword(m_main))
            return;
        if (!makeFolder(folder))
            throw Error(u"백업 폴더를 만들 수 없습니다: %1"_s.arg(folder));
        backup::RestoreOptions options;
        options.safetyCopy = safetyCopyPath(folder, settings.schema);
        {
            ProgressWindow window(m_main, u"복원"_s, u"중지"_s);
            BusyScope busy(m_main, u"복원"_s, u"backup"_s, BusyScope::Input::Exclusive, window.stopButton(),
                           [&window] { window.requestStop(); });
            // The program's connection starts afresh on the restored tables: nothing of the old session carries over.
            dm->closeConnection();
            backup::restore(settings, path, options, window.fn());
        }
        // After the restore the connection is closed again and the login is cleared, so both menu
        // actions refuse until the user logs in again.
        dm->closeConnection();
        session::DBLOGIN_OK = false;
        session::DBID.clear();
        session::DBPW.clear();
        m_main->ui()->lbeLoginMsg->setText(u"TarnDB에 로그인 되지 않았습니다."_s);
        refresh();
        Dialogs::message(m_main, u"복원했습니다. 다시 로그인 하세요.\n복원 전의 데이터는 %1에 보관했습니다."_s.arg(
                                     options.safetyCopy));
    }

    TfDBMasterMain* m_main;
    QMenu* m_menu;
    QAction* m_info;
    QAction* m_failure;
    QAction* m_backup;
    QAction* m_restore;
    bool m_toldFailure = false;
};

} // namespace

// The menu is owned by the main window through its QObject parent.
void installBackupMenu(TfDBMasterMain* main) { new BackupMenu(main); }

} // namespace tarn
