/*
 * Holds the program folder and the data folder in two process-wide strings, filled on first use or
 * set outright, the setters storing them as absolute paths. The program folder is the preferred or
 * executable folder when a probe file can be created there, else the user's configuration folder.
 */
#include "platform/Paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

namespace tarn::paths {

namespace {
QString g_programDir;
QString g_dataDir;

bool writable(const QString& dir)
{
    if (!QDir().mkpath(dir))
        return false;
    // Writability is proved by creating a file, which QTemporaryFile deletes again when probe goes
    // out of scope.
    QTemporaryFile probe(dir + QStringLiteral("/.write-probe-XXXXXX"));
    return probe.open();
}
} // namespace

QString programDir()
{
    if (g_programDir.isEmpty())
        initProgramDir(QString());
    return g_programDir;
}

void setProgramDir(const QString& dir) { g_programDir = QDir(dir).absolutePath(); }

void initProgramDir(const QString& preferred)
{
    QString dir = preferred.isEmpty() ? QCoreApplication::applicationDirPath() : preferred;
    if (dir.isEmpty() || !writable(dir))
        dir = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    QDir().mkpath(dir);
    setProgramDir(dir);
}

QString programFile(const QString& name) { return programDir() + QLatin1Char('/') + name; }

QString dataDir()
{
    if (g_dataDir.isEmpty())
        g_dataDir = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    return g_dataDir;
}

void setDataDir(const QString& dir) { g_dataDir = QDir(dir).absolutePath(); }

} // namespace tarn::paths
