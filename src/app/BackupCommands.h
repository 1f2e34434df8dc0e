#pragma once

#include "data/BackupFolder.h"

#include <QString>

class QWidget;

namespace tarn {

class DataModule;
class TfDBMasterMain;
struct Config;

// Where backups go: [Backup] Folder of config.ini, or "backups" in the user's data folder.
QString backupFolderPath(const Config& config);

// What the menu shows about the last backup of this user (manual or automatic) and the last automatic one that
// failed. Kept in "backup.ini" in the user's data folder, beside the embedded database.
struct BackupState
{
    QDateTime lastTime;
    QString lastFile;
    QDateTime failedTime;
    QString failure;          // empty: the last automatic backup went well
    bool failureShown = true; // whether the user has been told of `failure`

    static QString path();
    static BackupState load();
    void save() const;
};

// `tarn-materials --backup FILE` and `--restore FILE [--yes]`: run in a console, progress on standard error.
int backupCommand(const QString& file);
int restoreCommand(const QString& file, bool yes);

// The automatic backup at the end of an embedded run: today's copy when there is none yet (one look at the
// disk otherwise), the old copies rotated. A small window shows the progress and lets the user skip it. Never
// throws and never asks: a failure goes to standard error and into BackupState, and the next start says so.
void runAutomaticBackup(DataModule* dm);

// The main window's "백업/복원" menu: when the last backup was made, "백업" and "복원". Also tells, once, of an
// automatic backup that failed at the end of the last run.
void installBackupMenu(TfDBMasterMain* main);

} // namespace tarn
