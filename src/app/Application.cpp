/*
 * Runs the program from its command line: it parses the options, then either runs one console
 * command under a QCoreApplication or starts the windowed program under a QApplication. Both paths
 * first fix the program folder and load config.ini through initialiseRun, and everything after
 * depends on that order. Console commands print to standard error and return an exit code. The
 * windowed run builds Startup, runs the message loop, and makes the automatic backup after the
 * loop ends, while the run's database server is still up. In the windowed run, termination signals
 * become an ordinary quit through a socket pair.
 */
#include "app/Application.h"

#include "app/Backend.h"
#include "app/BackupCommands.h"
#include "app/Config.h"
#include "data/Session.h"
#include "app/TfDBMasterMain.h"
#include "app/UserAdmin.h"
#include "data/DataModule.h"
#include "data/Query.h"
#include "platform/Dialogs.h"
#include "platform/Error.h"
#include "platform/IniFile.h"
#include "platform/Paths.h"
#include "requests/GridExport.h"
#include "tools/TFm_Update.h"

#include <QApplication>
#include <QFile>
#include <QFontDatabase>
#include <QPalette>
#include <QStyleFactory>
#include <QTextStream>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

#ifdef Q_OS_UNIX
#include <QSocketNotifier>
#include <csignal>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>
#endif

namespace tarn {

namespace {

// The parsed command line; an empty string means the option was absent or had no value after it.
struct CommandLine
{
    QString home;
    QString addUser;
    QString loadDemo;
    QStringList setConfig;
    QString backupFile;
    QString restoreFile;
    bool yes = false; // --restore without the question
    bool help = false;
    QString firstArgument; // the proposed file name of the export dialogs
};

// Reads options left to right. An option that needs a value takes the next argument whatever it
// is, so "--home --yes" makes "--yes" the home folder. Unknown arguments starting with "-" are
// ignored, and only the first other argument is kept as firstArgument.
CommandLine parse(int argc, char* argv[])
{
    CommandLine c;
    for (int i = 1; i < argc; ++i) {
        const QString a = QString::fromLocal8Bit(argv[i]);
        // When the option is last, value() returns an empty string without advancing, which leaves
        // that command unselected: a bare "--add-user" falls through to the windowed program.
        auto value = [&]() { return i + 1 < argc ? QString::fromLocal8Bit(argv[++i]) : QString(); };
        if (a == QLatin1String("--home"))
            c.home = value();
        else if (a == QLatin1String("--add-user"))
            c.addUser = value();
        else if (a == QLatin1String("--load-demo"))
            c.loadDemo = value();
        else if (a == QLatin1String("--set-config")) {
            // Every SECTION/Key=value up to the next option.
            while (i + 1 < argc && !QString::fromLocal8Bit(argv[i + 1]).startsWith(QLatin1String("--")))
                c.setConfig << QString::fromLocal8Bit(argv[++i]);
            // Only the "--" prefix stops the list, so an assignment starting with a single "-" is
            // still taken. An empty entry keeps setConfig non-empty so the command is still
            // selected; its slash test then fails (indexOf gives -1) and the run ends with code 2.
            if (c.setConfig.isEmpty())
                c.setConfig << QString();   // reported as a malformed assignment
        }
        else if (a == QLatin1String("--backup"))
            c.backupFile = value();
        else if (a == QLatin1String("--restore"))
            c.restoreFile = value();
        else if (a == QLatin1String("--yes"))
            c.yes = true;
        else if (a == QLatin1String("--help") || a == QLatin1String("-h"))
            c.help = true;
        else if (c.firstArgument.isEmpty() && !a.startsWith(QLatin1String("-")))
            c.firstArgument = a;
    }
    return c;
}

// Reads one line from standard input. On a Unix terminal the prompt goes to standard error and
// echo is off for the read; from a pipe or a file there is no prompt. End of input gives an empty
// string.
QString readPassword(const QString& prompt = QStringLiteral("Password"))
{
#ifdef Q_OS_UNIX
    termios old{};
    // tcgetattr must succeed so that the saved settings can be put back after the read.
    const bool tty = ::isatty(STDIN_FILENO) && ::tcgetattr(STDIN_FILENO, &old) == 0;
    if (tty) {
        std::fprintf(stderr, "%s: ", prompt.toUtf8().constData());
        termios quiet = old;
        quiet.c_lflag &= tcflag_t(~ECHO);
        ::tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
    }
#endif
    std::string line;
    std::getline(std::cin, line);
#ifdef Q_OS_UNIX
    if (tty) {
        ::tcsetattr(STDIN_FILENO, TCSANOW, &old);
        // The user's Enter was not echoed either, so the cursor is moved to a fresh line here.
        std::fprintf(stderr, "\n");
    }
#endif
    // A line ending in CR LF would otherwise keep the CR as the last character of the password.
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return QString::fromUtf8(line.c_str());
}

// The Backend is built before insertUser and lives until return; its constructor makes the data
// module and, in embedded mode, starts the private server. Any false result from insertUser gets
// the same message and exit code 1.
int addUserCommand(const QString& id)
{
    const QString password = readPassword();
    Backend backend(config());
    if (!insertUser(id, password, QStringLiteral("1111"), QString())) {
        std::fprintf(stderr, "%s\n", QStringLiteral("ID가 중복 됩니다.").toUtf8().constData());
        return 1;
    }
    std::fprintf(stderr, "user %s added\n", id.toUtf8().constData());
    return 0;
}

// Loads demo data into an empty database: statements separated by lines ending with ";".
int loadDemoCommand(const QString& file)
{
    QFile f(file);
    // The file is opened before the database is touched, so an unreadable file fails without
    // starting anything.
    if (!f.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("Cannot read %1").arg(file));
    Backend backend(config());
    Query q(nullptr, backend.dataModule());
    q.setSql(QStringLiteral("SELECT (SELECT COUNT(*) FROM user) + (SELECT COUNT(*) FROM PBAProducts) AS n"));
    q.open();
    // Rows in either user or PBAProducts mean the database is in use; that case is reported and
    // returns 0, not an error.
    if (q.fieldByName(QStringLiteral("n")).asInteger() > 0) {
        std::fprintf(stderr, "database already holds data; demo data not loaded\n");
        return 0;
    }
    QTextStream in(&f);
    in.setEncoding(QStringConverter::Utf8);
    QString statement;
    int count = 0;
    while (!in.atEnd()) {
        const QString line = in.readLine();
        // Blank and "--" lines are skipped only between statements; once a statement has begun,
        // they become part of its text.
        if (statement.isEmpty() && (line.trimmed().isEmpty() || line.trimmed().startsWith(QLatin1String("--"))))
            continue;
        statement += line + QLatin1Char('\n');
        // A trimmed line ending in ";" closes the statement: the lines "INSERT INTO t" and "VALUES
        // (1);" run as "INSERT INTO t\nVALUES (1)" after trimming and chopping the semicolon. Text
        // after the last ";" is never run.
        if (line.trimmed().endsWith(QLatin1Char(';'))) {
            Query s(nullptr, backend.dataModule());
            s.setSql(statement.trimmed().chopped(1));
            s.execSql();
            statement.clear();
            ++count;
        }
    }
    insertUser(QStringLiteral("demo"), QStringLiteral("demo1234"), QStringLiteral("1111"),
               QStringLiteral("데모 사용자"));
    std::fprintf(stderr, "demo data loaded (%d statements), user demo added\n", count);
    return 0;
}

// The keys of config.ini that hold secrets.
bool isSecretKey(const QString& key)
{
    // Case-insensitive: "Password", "dbPassword" and "PASSWORD" all match, and API_CERT_KEY
    // matches in any section.
    return key.endsWith(QLatin1String("Password"), Qt::CaseInsensitive) ||
           key.compare(QLatin1String("API_CERT_KEY"), Qt::CaseInsensitive) == 0;
}

int setConfigCommand(const QStringList& assignments)
{
    // SECTION/Key=value
    // All or nothing: a malformed assignment leaves the file as it was.
    for (const QString& a : assignments) {
        const qsizetype slash = a.indexOf(QLatin1Char('/'));
        const qsizetype eq = a.indexOf(QLatin1Char('='));
        // slash <= 0 rejects a missing "/" and an empty section; eq <= slash + 1 rejects a missing
        // "=", an "=" before the slash, and an empty key. Every assignment is checked before the
        // file is opened.
        if (slash <= 0 || eq <= slash + 1) {
            std::fprintf(stderr, "expected SECTION/Key=value: %s\n", a.toUtf8().constData());
            return 2;
        }
    }
    const QString path = paths::programFile(QStringLiteral("config.ini"));
    IniFile ini(path);
    for (const QString& a : assignments) {
        const qsizetype slash = a.indexOf(QLatin1Char('/'));
        const qsizetype eq = a.indexOf(QLatin1Char('='));
        // The first "=" splits, so the value may hold "=" and "/" and may be empty:
        // "Database/Password=a=b" has slash 8 and eq 17, giving section "Database", key "Password"
        // and value "a=b".
        const QString section = a.left(slash);
        const QString key = a.mid(slash + 1, eq - slash - 1);
        QString value = a.mid(eq + 1);
        // A secret typed on the command line stays in the process list and the shell's history: "-" reads it
        // from standard input instead, one line per key, without echo on a terminal.
        if (value == QLatin1String("-") && isSecretKey(key))
            value = readPassword(section + QLatin1Char('/') + key);
        // A "-" given for a key that isSecretKey rejects is stored as the literal "-".
        ini.writeString(section, key, value);
    }
    // The file is limited to its owner before it is written; a failed write gives exit code 1,
    // where a malformed assignment gave 2.
    ini.setOwnerOnly(true);
    return ini.updateFile() ? 0 : 1;
}

const char* const kUsage =
    "usage: tarn-materials [--home DIR] [FILE]\n"
    "       tarn-materials [--home DIR] --add-user ID      (password read from standard input)\n"
    "       tarn-materials [--home DIR] --load-demo FILE   (demo data into an empty database)\n"
    "       tarn-materials [--home DIR] --set-config SECTION/Key=value ...\n"
    "           a secret key (a key ending in Password, and ERP/API_CERT_KEY) given as Key=- is read from\n"
    "           standard input, one line per key, without echo on a terminal, so that it stays out of the\n"
    "           process list and the shell history: tarn-materials --set-config Database/Password=-\n"
    "       tarn-materials [--home DIR] --backup FILE      (a copy of the database while others keep working)\n"
    "       tarn-materials [--home DIR] --restore FILE [--yes]   (the database as the backup holds it)\n";

#ifdef Q_OS_UNIX
// The signal handler writes to end [0]; the notifier in the message loop reads end [1].
int g_signalPipe[2] = {-1, -1};

// A termination signal ends the run the normal way, so the embedded database server is shut down cleanly
// instead of being left running.
void quitOnTerminationSignals(QCoreApplication& app)
{
    // If the socket pair cannot be made, no handlers are installed and the three signals keep
    // their default action.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalPipe) != 0)
        return;
    auto* notifier = new QSocketNotifier(g_signalPipe[1], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, [&app] {
        char c;
        // Reading the byte drains the socket, so the notifier does not fire again for the same
        // signal.
        [[maybe_unused]] const auto n = ::read(g_signalPipe[1], &c, 1);
        app.quit();
    });
    struct sigaction sa{};
    // The handler only writes one byte, as almost nothing else may run in a signal handler; the
    // quit itself happens later in the message loop.
    sa.sa_handler = [](int) {
        const char c = 1;
        [[maybe_unused]] const auto n = ::write(g_signalPipe[0], &c, 1);
    };
    sigemptyset(&sa.sa_mask);
    // SA_RESTART makes system calls that the signal interrupted resume instead of failing with
    // EINTR.
    sa.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &sa, nullptr);
    ::sigaction(SIGINT, &sa, nullptr);
    ::sigaction(SIGHUP, &sa, nullptr);
}
#else
void quitOnTerminationSignals(QCoreApplication&) {}
#endif

} // namespace

// The program folder is set first because config.ini is looked up inside it; an Error from either
// step goes to the caller.
void initialiseRun(const QString& home)
{
    paths::initProgramDir(home);
    setConfig(Config::load(paths::programFile(QStringLiteral("config.ini"))));
}

void applyStyle(QApplication& app)
{
    // A light, quiet look in place of the original's skin.
    if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion")))
        app.setStyle(fusion);
    QPalette p;
    p.setColor(QPalette::Window, QColor(0xF3, 0xF5, 0xF8));
    p.setColor(QPalette::WindowText, QColor(0x20, 0x24, 0x2A));
    p.setColor(QPalette::Base, Qt::white);
    p.setColor(QPalette::AlternateBase, QColor(0xF7, 0xF9, 0xFB));
    p.setColor(QPalette::Button, QColor(0xE9, 0xEC, 0xF1));
    p.setColor(QPalette::ButtonText, QColor(0x20, 0x24, 0x2A));
    p.setColor(QPalette::Highlight, QColor(0x3A, 0x78, 0xC8));
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::ToolTipBase, QColor(0xFF, 0xFF, 0xE8));
    app.setPalette(p);
    // The font is changed only when the family is installed; otherwise the platform default stays.
    if (QFontDatabase::families().contains(QStringLiteral("NanumGothic"))) {
        QFont f(QStringLiteral("NanumGothic"));
        f.setPointSize(9);
        app.setFont(f);
    }
}

// Builds the pieces in a fixed order (main window, Backend, then the update window) and hands the
// update window to the main window.
Startup::Startup(const Config& config)
{
    main = new TfDBMasterMain();
    backend = std::make_unique<Backend>(config);
    update = new TFm_Update();
    main->setStartupUpdateWindow(update);
}

// The windows are deleted before the Backend, whose destructor removes the data module and then
// stops the embedded server.
Startup::~Startup()
{
    delete update;
    delete main;
    backend.reset();
}

void Startup::show() { main->show(); }

int runApplication(int argc, char* argv[])
{
    const CommandLine cl = parse(argc, argv);
    // --help prints the usage and returns before any application object exists.
    if (cl.help) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    setCommandLineFileArgument(cl.firstArgument);
    QCoreApplication::setOrganizationName(QStringLiteral("TARN"));
    QCoreApplication::setApplicationName(QStringLiteral("tarn-materials"));

    // Any console option selects the console path under a QCoreApplication, with no windows. When
    // several are given, only the first in the order below runs, and load-demo is reached only
    // when none of the others is set.
    if (!cl.addUser.isEmpty() || !cl.loadDemo.isEmpty() || !cl.setConfig.isEmpty() || !cl.backupFile.isEmpty() ||
        !cl.restoreFile.isEmpty()) {
        QCoreApplication app(argc, argv);
        try {
            initialiseRun(cl.home);
            if (!cl.setConfig.isEmpty())
                return setConfigCommand(cl.setConfig);
            if (!cl.addUser.isEmpty())
                return addUserCommand(cl.addUser);
            if (!cl.backupFile.isEmpty())
                return backupCommand(cl.backupFile);
            if (!cl.restoreFile.isEmpty())
                return restoreCommand(cl.restoreFile, cl.yes);
            return loadDemoCommand(cl.loadDemo);
        } catch (const Error& e) {
            std::fprintf(stderr, "%s\n", e.message().toUtf8().constData());
            return 1;
        }
    }

    QApplication app(argc, argv);
    // Only the windowed run turns termination signals into a quit; backup and restore install
    // their own handler (stopOnInterrupt).
    quitOnTerminationSignals(app);
    try {
        initialiseRun(cl.home);
    } catch (const Error& e) {
        // Said before anything runs on a configuration the user did not give.
        applyStyle(app);
        // The style is applied first so the error dialog already has the program's look; the
        // message also goes to standard error.
        std::fprintf(stderr, "%s\n", e.message().toUtf8().constData());
        Dialogs::message(nullptr, e.message());
        return 1;
    }
    applyStyle(app);

    Startup startup(config());
    startup.show();
    // exec() returns when the loop ends, including through app.quit() from a termination signal,
    // and the code below runs in either case.
    const int code = app.exec();
    // While the embedded server still runs: today's copy, when there is none yet.
    runAutomaticBackup(startup.backend->dataModule());
    // startup, and with it the Backend and its server, is destroyed only here, after the automatic
    // backup.
    return code;
}

} // namespace tarn
