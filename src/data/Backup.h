#pragma once

#include "data/DataModule.h"

#include <QDateTime>
#include <QString>
#include <functional>

namespace tarn::backup {

// A backup file is the MariaDB client package's dump of the schema, taken in one consistent snapshot
// (`mariadb-dump --single-transaction`, so clients keep working), gzip-compressed, between a header and an end
// line of ours (SQL comments, so `zcat FILE | mariadb SCHEMA` still works by hand):
//
//     -- tarn-materials backup
//     -- format: 1
//     -- schema-version: N
//     -- schema: NAME
//     -- created: 2026-12-13T16:40:12
//     <the dump, ending with its own "-- Dump completed" line>
//     -- tarn-materials backup end
//
// A file is restored only when the whole of it reads back: gzip's own check sums, the header, the dump's
// completion line and our end line. A truncated or damaged file, another program's file or one of a newer
// schema is refused before anything in the database is touched.

// The header's first line.
extern const char* const kMagic;
// The version of the file's layout (not of the schema).
constexpr int kFormat = 1;

struct Progress
{
    int percent = 0;    // 0..100
    QString step;       // what runs now, in Korean ("백업", "확인", "복원"...)
    QString detail;     // the table being dumped, the bytes read so far
};
// Called often while work runs; returning false stops the work (nothing half-written stays).
using ProgressFn = std::function<bool(const Progress&)>;

struct FileInfo
{
    int format = 0;
    int schemaVersion = 0;
    QString schema;
    QDateTime created;
    qint64 sqlBytes = 0;     // the uncompressed text
};

// Writes a backup of `settings.schema` to `path` (replacing it only once the new file is complete and on disk).
// Throws Error with a Korean message; a failed or stopped backup leaves an existing file at `path` as it was.
FileInfo writeBackup(const DatabaseSettings& settings, const QString& path, const ProgressFn& progress = {});

// Reads the whole file and checks it as a restore would. Throws Error with a Korean message naming what is
// wrong (not a backup of this program, truncated or damaged, of a newer schema).
FileInfo inspect(const QString& path, const ProgressFn& progress = {});

struct RestoreOptions
{
    // Where the copy of the schema as it was before the restore goes; empty: no copy (not recommended).
    QString safetyCopy;
    // How long the swap waits for other clients' open work on the tables before it gives up.
    int lockWaitSeconds = 5;
};

// Replaces the schema's tables by the backup's: the backup is loaded into a scratch schema beside the real one
// while the file is checked (its header before anything runs, the rest as it is read); only when all of it
// read back and loaded is a copy of the current schema written and the backup swapped in with one RENAME TABLE,
// which either moves every table or none. Tables the backup predates are created empty (the schema file is
// applied). Throws Error with a Korean message; the schema is unchanged then.
FileInfo restore(const DatabaseSettings& settings, const QString& path, const RestoreOptions& options,
                 const ProgressFn& progress = {});

// The client programs, or empty when the MariaDB client package is missing.
QString dumpProgram();
QString clientProgram();

} // namespace tarn::backup
