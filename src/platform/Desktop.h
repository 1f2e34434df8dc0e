#pragma once

#include <QString>
#include <QStringList>

namespace tarn {

// Everything the program asks of the desktop outside its own windows. The test kit installs a recording
// handler, so tests see "open this file" or "start the upgrader" instead of programs being started.
class DesktopHandler
{
public:
    virtual ~DesktopHandler() = default;
    // Opens a document with the desktop's default program.
    virtual bool openFile(const QString& path) = 0;
    // Shows the file selected in the file manager (its folder when selection is not possible).
    virtual bool showInFileManager(const QString& path) = 0;
    // Starts a program detached from this one; returns its process id, 0 when it could not be started.
    virtual qint64 startProgram(const QString& program, const QStringList& arguments) = 0;
    // Whether the machine has a network connection at all (any non-loopback interface up).
    virtual bool internetConnected() = 0;
};

class Desktop
{
public:
    static bool openFile(const QString& path) { return handler().openFile(path); }
    static bool showInFileManager(const QString& path) { return handler().showInFileManager(path); }
    static qint64 startProgram(const QString& program, const QStringList& arguments = {})
    {
        return handler().startProgram(program, arguments);
    }
    static bool internetConnected() { return handler().internetConnected(); }

    static void setHandler(DesktopHandler* handler); // not owned; nullptr restores the real desktop
    static DesktopHandler& handler();
};

} // namespace tarn
