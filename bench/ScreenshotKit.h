#pragma once
// What every screenshot program sets up before its window: the program's look, a program folder of its own, and the
// data module on the demo database named on the command line (SOCKET SCHEMA ...), as the user "demo".
#include "app/Application.h"
#include "data/DataModule.h"
#include "data/Session.h"
#include "platform/Paths.h"

#include <QApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

namespace tarn::bench {

struct Screenshot
{
    QTemporaryDir home;
    std::unique_ptr<DataModule> dm;
};

// Null, after the usage line on stderr, when fewer than `args` arguments (the program's name included) are given.
inline std::unique_ptr<Screenshot> startScreenshot(QApplication& app, int argc, char* argv[], int args,
                                                   const char* usage)
{
    if (argc < args) {
        std::fprintf(stderr, "usage: %s\n", usage);
        return nullptr;
    }
    applyStyle(app);
    auto shot = std::make_unique<Screenshot>();
    paths::setProgramDir(shot->home.path());
    DatabaseSettings settings;
    settings.socket = QString::fromLocal8Bit(argv[1]);
    settings.schema = QString::fromLocal8Bit(argv[2]);
    settings.user = QStringLiteral("root");
    shot->dm = std::make_unique<DataModule>(settings);
    session::DBLOGIN_OK = true;
    session::DBID = QStringLiteral("demo");
    return shot;
}

} // namespace tarn::bench
