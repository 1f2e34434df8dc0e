#pragma once

#include <QString>

namespace tarn::paths {

// The program folder: where every INI file of the program lives. The executable's folder, or the folder
// given with --home; when that folder is not writable, the user's configuration folder instead.
QString programDir();
void setProgramDir(const QString& dir);
// Chooses the program folder for a run: preferred (may be empty for the executable's folder).
void initProgramDir(const QString& preferred);
// programDir() + "/" + name
QString programFile(const QString& name);

// The user's data folder, where the embedded database lives.
QString dataDir();
void setDataDir(const QString& dir);

} // namespace tarn::paths
