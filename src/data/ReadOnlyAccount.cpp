/*
 * Creates or resets a MySQL account that can only read one schema. `account` checks the user and
 * host and renders them as a quoted 'user'@'host'. `grantStatements` lists the schema's tables
 * through the admin connection and produces one table-wide SELECT grant for each, except `user`,
 * which gets a grant over a column list. `ensureAccount` then creates the account or sets its
 * password, revokes all it holds, and runs those grants in order, throwing Error at the first
 * statement that fails.
 */
#include "data/ReadOnlyAccount.h"

#include "data/Schema.h"
#include "platform/Error.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

namespace tarn::readonly {

namespace {

// Backtick-quotes an identifier, doubling any backtick inside it, so a`b becomes `a``b`.
QString quotedName(const QString& name)
{
    QString n = name;
    n.replace(QLatin1Char('`'), QStringLiteral("``"));
    return QLatin1Char('`') + n + QLatin1Char('`');
}

QString sqlString(const QString& text)
{
    QString t = text;
    t.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    t.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + t + QLatin1Char('\'');
}

// `shown` is the text put into the error instead of `sql`, so a statement carrying the password
// can report a version without it; the server's native code goes into the Error.
void exec(QSqlDatabase& db, const QString& sql, const QString& shown)
{
    QSqlQuery q(db);
    if (!q.exec(sql))
        throw Error(QStringLiteral("읽기 전용 계정을 만들지 못했습니다.\n%1\n%2").arg(shown, q.lastError().text()),
                    q.lastError().nativeErrorCode().toInt());
}

} // namespace

QString account(const QString& user, const QString& host)
{
    // The patterns allow only characters that need nothing beyond the quotes sqlString adds; the
    // host may also hold % and :.
    static const QRegularExpression plainUser(QStringLiteral("^[A-Za-z0-9_.-]{1,80}$"));
    static const QRegularExpression plainHost(QStringLiteral("^[A-Za-z0-9_.%:-]{1,255}$"));
    if (!plainUser.match(user).hasMatch() || !plainHost.match(host).hasMatch())
        throw Error(QStringLiteral("쓸 수 없는 계정 이름입니다: %1@%2").arg(user, host));
    // For user reader and host localhost this gives 'reader'@'localhost'.
    return sqlString(user) + QLatin1Char('@') + sqlString(host);
}

QStringList grantStatements(QSqlDatabase& admin, const QString& schema, const QString& account)
{
    // schema::quotedName throws for a name that is not plain, before any query is run.
    const QString db = schema::quotedName(schema);
    QStringList out;
    QSqlQuery tables(admin);
    tables.prepare(QStringLiteral("SELECT TABLE_NAME FROM information_schema.TABLES WHERE TABLE_SCHEMA = ? "
                                  "ORDER BY TABLE_NAME"));
    tables.addBindValue(schema);
    if (!tables.exec())
        throw Error(QStringLiteral("데이터베이스 테이블을 확인하지 못했습니다.\n%1").arg(tables.lastError().text()));
    // `user` is held out of the loop so that it gets a column grant instead of a table-wide one.
    bool hasUser = false;
    while (tables.next()) {
        const QString t = tables.value(0).toString();
        if (t == QLatin1String("user")) {
            hasUser = true;
            continue;
        }
        // information_schema.TABLES lists views as well, so views get the same grant.
        out << QStringLiteral("GRANT SELECT ON %1.%2 TO %3").arg(db, quotedName(t), account);
    }
    if (hasUser) {
        // Every column of `user` but the scrambled passwords (the scramble is a fixed XOR, not a secret).
        QSqlQuery columns(admin);
        columns.prepare(QStringLiteral("SELECT COLUMN_NAME FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = ? "
                                       "AND TABLE_NAME = 'user' AND COLUMN_NAME <> 'password' ORDER BY ORDINAL_POSITION"));
        columns.addBindValue(schema);
        if (!columns.exec())
            throw Error(QStringLiteral("데이터베이스 테이블을 확인하지 못했습니다.\n%1").arg(columns.lastError().text()));
        QStringList names;
        while (columns.next())
            names << quotedName(columns.value(0).toString());
        // With no column left besides `password`, no grant on `user` is produced at all.
        if (!names.isEmpty())
            out << QStringLiteral("GRANT SELECT (%1) ON %2.`user` TO %3").arg(names.join(QStringLiteral(", ")), db, account);
    }
    return out;
}

void ensureAccount(QSqlDatabase& admin, const QString& schema, const QString& user, const QString& host,
                   const QString& password)
{
    // The name is checked before any statement runs, so a refused name leaves the server
    // untouched.
    const QString who = account(user, host);
    const QString hidden = QStringLiteral("IDENTIFIED BY '…'");
    // IF NOT EXISTS leaves an existing account's password as it was, which is why ALTER USER
    // follows and sets it in both cases.
    exec(admin, QStringLiteral("CREATE USER IF NOT EXISTS %1 IDENTIFIED BY %2").arg(who, sqlString(password)),
         QStringLiteral("CREATE USER %1 %2").arg(who, hidden));
    exec(admin, QStringLiteral("ALTER USER %1 IDENTIFIED BY %2").arg(who, sqlString(password)),
         QStringLiteral("ALTER USER %1 %2").arg(who, hidden));
    // Whatever it was given before (by hand, or over tables since dropped) goes.
    exec(admin, QStringLiteral("REVOKE ALL PRIVILEGES, GRANT OPTION FROM %1").arg(who),
         QStringLiteral("REVOKE ALL PRIVILEGES FROM %1").arg(who));
    // Grant texts carry no password, so each is shown in an error exactly as it was run.
    for (const QString& grant : grantStatements(admin, schema, who))
        exec(admin, grant, grant);
}

} // namespace tarn::readonly
