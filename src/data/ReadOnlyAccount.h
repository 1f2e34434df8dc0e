#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace tarn::readonly {

// The database account that the free-query boxes ("SQLOpen") read through: SELECT on every table and view of
// the schema, on `user` only the columns other than `password`, and nothing else (no write, no FILE, no
// GRANT). A table-level grant names tables that exist, so the grants are made again when tables are added.

// 'name'@'host' for the statements below; refuses names that are not plain.
QString account(const QString& user, const QString& host);

// The GRANT statements for `account` over the tables `schema` holds now, read through `admin`.
QStringList grantStatements(QSqlDatabase& admin, const QString& schema, const QString& account);

// Creates the account when missing, sets its password, takes back every right it had and grants the above.
// `admin` needs CREATE USER and GRANT OPTION (the embedded server's root). Throws Error.
void ensureAccount(QSqlDatabase& admin, const QString& schema, const QString& user, const QString& host,
                   const QString& password);

} // namespace tarn::readonly
