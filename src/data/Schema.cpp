/*
 * Creates the application's database and its tables from an SQL script built into the program.
 * `statements` splits the script into single statements, `apply` runs them on a connection, and
 * `ensureDatabase` creates the named database when missing. The script is applied only while the
 * database holds no tables. `quotedName` checks a database name and quotes it before it is put
 * into SQL text.
 */
#include "data/Schema.h"

#include "platform/Error.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

namespace tarn::schema_text {
extern const char* const kSchemaSql;
}

namespace tarn::schema {

QStringList statements()
{
    QStringList out;
    QString current;
    const QStringList lines = QString::fromUtf8(schema_text::kSchemaSql).split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        const QString t = line.trimmed();
        // Blank lines and lines starting with -- are skipped; a comment after code on the same
        // line stays in the statement.
        if (t.isEmpty() || t.startsWith(QLatin1String("--")))
            continue;
        current += line + QLatin1Char('\n');
        // A statement ends at a line whose trimmed text ends in ';', and that semicolon is
        // chopped, so a ';' inside a line does not split it.
        if (t.endsWith(QLatin1Char(';'))) {
            out << current.trimmed().chopped(1);
            current.clear();
        }
    }
    // A last statement without a closing ';' is still kept.
    if (!current.trimmed().isEmpty())
        out << current.trimmed();
    return out;
}

QString quotedName(const QString& name)
{
    // Allows letters, digits and underscore, 1 to 64 characters, so nothing inside the backticks
    // needs escaping.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_]{1,64}$"));
    if (!plain.match(name).hasMatch())
        throw Error(QStringLiteral("쓸 수 없는 데이터베이스 이름입니다: %1").arg(name));
    return QLatin1Char('`') + name + QLatin1Char('`');
}

static void exec(QSqlDatabase& db, const QString& sql)
{
    QSqlQuery q(db);
    if (!q.exec(sql))
        throw Error(QStringLiteral("데이터베이스 테이블을 만들지 못했습니다.\n%1").arg(q.lastError().text()),
                    q.lastError().nativeErrorCode().toInt());
}

void apply(QSqlDatabase& db)
{
    for (const QString& s : statements())
        exec(db, s);
}

void ensureDatabase(QSqlDatabase& server, const QString& name)
{
    const QString quoted = quotedName(name);
    exec(server, QStringLiteral("CREATE DATABASE IF NOT EXISTS %1 CHARACTER SET utf8mb4 COLLATE utf8mb4_general_ci")
                     .arg(quoted));
    QSqlQuery q(server);
    q.prepare(QStringLiteral("SELECT COUNT(*) FROM information_schema.TABLES WHERE TABLE_SCHEMA = ?"));
    q.addBindValue(name);
    if (!q.exec() || !q.next())
        throw Error(QStringLiteral("데이터베이스 테이블을 확인하지 못했습니다.\n%1").arg(q.lastError().text()));
    // Any existing table counts as set up, so the script is never run over a database that already
    // has tables, even when some are missing.
    if (q.value(0).toInt() > 0)
        return;
    // Switches this connection to the new database so that the script's unqualified names land in
    // it; the connection stays on it afterwards.
    exec(server, QStringLiteral("USE %1").arg(quoted));
    apply(server);
}

} // namespace tarn::schema
