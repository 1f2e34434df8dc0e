#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace tarn::schema {

// The version of the tables and columns schema.sql makes. Raise it whenever schema.sql changes: backups record
// it, and a program refuses to restore a backup of a newer schema than its own (it would drop what it does not
// know of).
constexpr int kVersion = 2;

// The statements of the schema file, one per entry, comments removed.
QStringList statements();

// Creates the database `name` when it does not exist and applies the schema when it holds no tables yet.
// `server` is an open connection that is not bound to that database. Throws Error.
void ensureDatabase(QSqlDatabase& server, const QString& name);

// Applies the schema to the database the connection is using. Throws Error.
void apply(QSqlDatabase& db);

// Quotes a database name for the statements above; refuses names that are not plain identifiers.
QString quotedName(const QString& name);

} // namespace tarn::schema
