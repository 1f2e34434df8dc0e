/*
 * Supplies the real desktop behind Desktop: a file-scope RealDesktop that hands requests to Qt's
 * desktop services, QProcess and QNetworkInterface, plus an override pointer. Desktop::handler
 * returns the override when one is set and the real handler otherwise, so setting nullptr falls
 * back to the real desktop.
 */
#include "platform/Desktop.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QNetworkInterface>
#include <QProcess>
#include <QUrl>

namespace tarn {

namespace {

class RealDesktop final : public DesktopHandler
{
public:
    bool openFile(const QString& path) override { return QDesktopServices::openUrl(QUrl::fromLocalFile(path)); }

    bool showInFileManager(const QString& path) override
    {
        const QFileInfo info(path);
#if defined(Q_OS_WIN)
        // The /select, switch opens the folder with the file highlighted; the result only says
        // whether explorer started.
        return QProcess::startDetached(QStringLiteral("explorer.exe"),
                                       {QStringLiteral("/select,") + QDir::toNativeSeparators(info.absoluteFilePath())});
#elif defined(Q_OS_MACOS)
        // open -R reveals the file in Finder.
        return QProcess::startDetached(QStringLiteral("open"), {QStringLiteral("-R"), info.absoluteFilePath()});
#else
        // The freedesktop file-manager interface selects the file; without it, open the folder.
        if (QProcess::execute(QStringLiteral("dbus-send"),
                              {QStringLiteral("--session"), QStringLiteral("--print-reply"),
                               QStringLiteral("--dest=org.freedesktop.FileManager1"),
                               QStringLiteral("/org/freedesktop/FileManager1"),
                               QStringLiteral("org.freedesktop.FileManager1.ShowItems"),
                               QStringLiteral("array:string:") + QUrl::fromLocalFile(info.absoluteFilePath()).toString(),
                               QStringLiteral("string:")}) == 0)
            return true;
        // Reached when dbus-send is missing or the call exits non-zero; opens the containing
        // folder instead.
        return QDesktopServices::openUrl(QUrl::fromLocalFile(info.absolutePath()));
#endif
    }

    qint64 startProgram(const QString& program, const QStringList& arguments) override
    {
        // Stays 0 when the start fails, the interface's value for a program that could not be
        // started; the empty working directory means the current one.
        qint64 pid = 0;
        if (!QProcess::startDetached(program, arguments, QString(), &pid))
            return 0;
        return pid;
    }

    // Any interface that is up, running and not loopback counts; whether the internet is reachable
    // is not checked.
    bool internetConnected() override
    {
        const auto interfaces = QNetworkInterface::allInterfaces();
        for (const QNetworkInterface& i : interfaces) {
            const auto flags = i.flags();
            if (flags.testFlag(QNetworkInterface::IsUp) && flags.testFlag(QNetworkInterface::IsRunning) &&
                !flags.testFlag(QNetworkInterface::IsLoopBack))
                return true;
        }
        return false;
    }
};

RealDesktop g_real;
DesktopHandler* g_handler = nullptr;

} // namespace

DesktopHandler& Desktop::handler()
{
    if (g_handler)
        return *g_handler;
    return g_real;
}
void Desktop::setHandler(DesktopHandler* h) { g_handler = h; }

} // namespace tarn
