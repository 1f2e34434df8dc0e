#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>
#include <utility>
#include <vector>

namespace tarn {

class DataModule;
class Query;

// The history of one record out of the change log. Every `Logging` row stays as it is written; beside it the
// table `LoggingKey` names the records the row's statement touched (table, key column, key value as bound),
// so "who changed this part, and when" is an index look-up instead of a text search through the whole log, and
// a key that is part of another ("R1" in "R10") never matches.
namespace history {

// How a statement names a key: the value it inserted, the value its WHERE matched, or a new value its SET wrote
// (a record renamed by its own update carries both a matched and a set value of the same column).
enum class KeyRole : char { Inserted = 'I', Matched = 'W', Set = 'S' };

struct KeyValue
{
    QString table;   // the table's spelling in the schema
    QString column;  // the key column's spelling in the schema
    QString value;
    KeyRole role = KeyRole::Matched;

    bool operator==(const KeyValue&) const = default;
};

// A statement taken apart: what it did to which table, and the column values it bound (parameters and literals).
struct DecodedStatement
{
    QString verb;  // "추가", "수정", "삭제", or the statement's first word for anything else
    QString table;
    std::vector<std::pair<QString, QString>> written;    // INSERT columns, UPDATE SET columns
    std::vector<std::pair<QString, QString>> condition;  // WHERE col = value
    std::vector<KeyValue> keys;                          // the key columns among them
    bool valuesKnown = true; // false when the logged value text could not be split unambiguously
};

// The key columns that identify a record of `table` (empty for tables that hold no records of interest).
QStringList keyColumns(const QString& table);

// Decodes a statement whose parameter values are given by name (case-insensitive, without the colon).
DecodedStatement decode(const QString& sql, const std::function<QString(const QString& name)>& valueOf);
// Decodes a statement as the change log holds it: the value text is each parameter's value followed by ",".
// A value that itself holds a comma makes the split ambiguous; then the keys of every possible split are given.
DecodedStatement decodeLogged(const QString& sql, const QString& valueText);
// Every way `valueText` splits into `count` values each followed by "," (at most `limit` ways; none when the
// text cannot be such a list).
std::vector<QStringList> splitLoggedValues(const QString& valueText, int count, int limit = 64);

// The change-log writer's part: the keys of the statement `query` ran, for log row `logNo`. They are queued and
// written in batches outside transactions: when the program next handles events and before the index is read (see
// flushKeys); a rollback takes back what its transaction queued. The program's own emptying of the log empties
// the index.
void indexLoggedQuery(DataModule* dm, qint64 logNo, const Query& query);
// Writes the queued keys now (nothing inside a transaction). Throws Error (an index the account cannot write is
// not an error).
void flushKeys(DataModule* dm);

// Makes sure the index tables exist (a database created before them gets them here). Returns whether they do.
void ensureTables(DataModule* dm);
// How many change-log rows still wait for their keys (written before the index existed, or by an older client).
// Rows committed after a fill had passed their numbers (their transaction was still open) count too, whatever
// the order of the commits.
int pendingCount(DataModule* dm);
// Indexes those rows, oldest first, in batches of one transaction each, calling `progress(done, total)` between
// batches; `progress` returning false stops (what was done stays done). Returns the number of rows indexed.
// Numbers it passes without seeing a row are looked at again by the fills of the next day.
int fill(DataModule* dm, const std::function<bool(int done, int total)>& progress = {});

// One record whose history is asked for: one or more tables, each with its key column values. A log row belongs
// to the record when it names at least one of the values and contradicts none of them.
struct Record
{
    struct Target
    {
        QString table;
        std::vector<std::pair<QString, QString>> keys; // column, value
    };
    QString caption;
    std::vector<Target> targets;
};

struct Entry
{
    qint64 logNo = 0;
    QDateTime when;
    QString user;
    QString action;    // "수정 PBAChip"
    QString values;    // "pbaStock2=120 / pbaCode=R1"
    QString internalIp;
    QString externalIp;
    QString statement;
    QString valueText; // the logged value text as written
};

// The change-log rows of `record`, newest first. A record renamed by an update is followed to its older key.
std::vector<Entry> recordHistory(DataModule* dm, const Record& record);

} // namespace history
} // namespace tarn
