// Start-up figures, run by hand:
//   startup_bench            time from process start to the main window shown (database server already
//                            running), from nothing to a ready embedded database (first and later start),
//                            and the idle memory of the program with its windows up.
// Goals: window < 1 s, later embedded start < 5 s, idle RSS < 150 MB.
#include "Figure.h"
#include "app/Application.h"
#include "app/Backend.h"
#include "app/Config.h"
#include "app/TfDBMasterMain.h"
#include "data/DataModule.h"
#include "data/EmbeddedServer.h"
#include "data/Query.h"
#include "platform/Paths.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <unistd.h>

using namespace tarn;

namespace {
// Milliseconds since this process started, from the kernel's start time.
double msSinceProcessStart()
{
    QFile stat(QStringLiteral("/proc/self/stat"));
    QFile uptime(QStringLiteral("/proc/uptime"));
    if (!stat.open(QIODevice::ReadOnly) || !uptime.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> f = stat.readAll().split(' ');
    const double startTicks = f.value(21).toDouble();
    const double up = uptime.readAll().split(' ').value(0).toDouble();
    return (up - startTicks / double(sysconf(_SC_CLK_TCK))) * 1000.0;
}

long rssKb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}
} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    const double appReady = msSinceProcessStart();
    QTemporaryDir home;
    paths::setProgramDir(home.path());
    paths::setDataDir(home.path() + QStringLiteral("/data"));

    // 1. nothing to a ready embedded database
    QElapsedTimer t;
    t.start();
    {
        EmbeddedServer server(Backend::embeddedDir());
        server.ensureReady();
        server.ensureSchema(QStringLiteral("tarn"));
        std::printf("embedded database, first start:  %6lld ms\n", t.elapsed());
        server.stop();
    }
    t.restart();
    EmbeddedServer server(Backend::embeddedDir());
    server.ensureReady();
    server.ensureSchema(QStringLiteral("tarn"));
    std::printf("embedded database, later start:  %6lld ms  (goal < 5000)\n", t.elapsed());
    tarn::bench::figure("embedded database, later start", double(t.elapsed()), "ms", "<", 5000);

    // 2. the windows, with the server already running (as a second program run would find it)
    // (process start → application object) + (configuration, windows, first showing), leaving out the
    // database starts measured above
    t.restart();
    Config c = Config::load(home.filePath(QStringLiteral("config.ini")));
    setConfig(c);
    Startup startup(c);
    startup.show();
    QApplication::processEvents();
    std::printf("process start to main window:    %6.0f ms  (goal < 1000)\n", appReady + double(t.elapsed()));
    tarn::bench::figure("process start to main window", appReady + double(t.elapsed()), "ms", "<", 1000);

    // 3. idle memory once the version check has run and the connection is open
    QTimer::singleShot(3000, &app, [&] {
        std::printf("idle RSS:                        %6ld MB  (goal < 150)\n", rssKb() / 1024);
        tarn::bench::figure("idle memory after start", rssKb() / 1024.0, "MB", "<", 150);
        app.quit();
    });
    app.exec();
    startup.backend->dataModule()->closeConnection();
    server.stop();
    return 0;
}
