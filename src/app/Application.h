#pragma once

namespace tarn {

// The whole program run: command line, configuration, start-up order, message loop.
int runApplication(int argc, char* argv[]);

} // namespace tarn
