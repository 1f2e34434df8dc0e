#pragma once

#include "app/Config.h"

#include <QString>
#include <memory>

class QApplication;

namespace tarn {

// The whole program run: command line, configuration, start-up order, message loop.
int runApplication(int argc, char* argv[]);

// Chooses the program folder (preferred, or the executable's) and loads its config.ini.
void initialiseRun(const QString& home);

class Backend;

// The program's look: Fusion with a light palette, NanumGothic 9 pt when installed.
void applyStyle(QApplication& app);

class TfDBMasterMain;
class TFm_Update;

// The windows and the data module of a run, created in the program's start-up order: the main window, the data
// module, then the version window, which shows at once and checks the published version half a second later
// (the run's first statement). The main window is shown by show().
class Startup
{
public:
    explicit Startup(const Config& config);
    ~Startup();
    Startup(const Startup&) = delete;
    Startup& operator=(const Startup&) = delete;
    void show();

    TfDBMasterMain* main;
    std::unique_ptr<Backend> backend;
    TFm_Update* update;
};

} // namespace tarn
