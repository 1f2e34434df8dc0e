#pragma once

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

namespace tarn {

class DataModule;

// The stock ledger: one `StockMove` row per change of a stock (which stock, the part's code, the change, the
// balance after it, why, a reference, who and when). Every writer of a stock records its movement in the same
// transaction as the stock write: the rows gathered while a transaction runs are written in one statement right
// before it commits, so a loop of many stock writes costs one extra statement per transaction, not per row.
// A stock changed by anything that keeps no ledger (an older client, a statement typed by hand) shows up later as
// a balance before a movement that differs from the balance after the one before it.
namespace stock {

// Which stock moves. The products carry two stocks, semi-finished and finished, known by code and name.
enum class StockKind { Chip, Item, Product, SemiProduct };

// The kind as the ledger stores it ("PBAChip", "ECOUNTItem", "proStock", "proBanStock").
QString kindName(StockKind kind);
std::optional<StockKind> kindFromName(const QString& name);
// The table, its stock column and its code column.
QString stockTable(StockKind kind);
QString stockColumn(StockKind kind);
QString codeColumn(StockKind kind);

// Why a stock moved, as the history shows it.
inline const QString kReasonIn = QStringLiteral("입고");
inline const QString kReasonOut = QStringLiteral("출고");
inline const QString kReasonProduction = QStringLiteral("생산입력");
inline const QString kReasonTyped = QStringLiteral("직접입력");
inline const QString kReasonSheet = QStringLiteral("엑셀입력");
inline const QString kReasonErp = QStringLiteral("ERP");
inline const QString kReasonCount = QStringLiteral("실사");
// Not a stored reason: what the history calls a change the ledger has no row for.
inline const QString kUnrecorded = QStringLiteral("기록 없는 변경");

struct Move
{
    StockKind kind = StockKind::Chip;
    QString code;
    QString name;      // products only: their key is code and name
    double change = 0;
    double balance = 0; // the stored stock after the change
    QString reason;
    QString reference;
};

// Creates the ledger's tables for a database made before them (at login, like the change log's index).
void ensureTables(DataModule* dm);

// Records a movement: inside a transaction it is written right before the commit (and dropped by a rollback);
// outside one, at once. The user is the logged-in one.
void record(DataModule* dm, const Move& move);
// Records the change from `before` to `after` when there is one (a write that left the stock as it was is no
// movement).
void recordChange(DataModule* dm, StockKind kind, const QString& code, const QString& name, double before,
                  double after, const QString& reason, const QString& reference = {});
// Writes what the current transaction gathered now, still inside it (callers that must see their rows before
// committing). Throws Error.
void flush(DataModule* dm);

// Whether two stocks are the same for the ledger (a double written and read back, or summed from the same
// movements in another order).
bool sameStock(double a, double b);

// The stored stock of one part, its row locked until the transaction ends; nothing when there is no such part.
// A NULL stock reads as 0. Must run inside a transaction.
std::optional<double> lockStock(DataModule* dm, StockKind kind, const QString& code, const QString& name = {});

// The stored stocks of the parts a loop is about to write, read and locked a block at a time inside the loop's
// transaction: a loop over many rows that each write a stock reads them with one statement per block instead of
// one per row. `codesAhead(from, count)` gives the codes of the loop's rows from `from` on (fewer at its end).
// What was read counts only inside the transaction that read it; the next transaction reads again.
class StockLookAhead
{
public:
    StockLookAhead(DataModule* dm, StockKind kind, std::function<QStringList(int from, int count)> codesAhead,
                   int block = 200);
    // The stored stock of row `index`'s part (NULL as 0); nothing when there is no such part. Inside a transaction.
    std::optional<double> before(int index, const QString& code);
    // Row `index` wrote `after`: a later row of the same part in this transaction starts from it.
    void wrote(const QString& code, double after);

private:
    DataModule* m_dm;
    StockKind m_kind;
    std::function<QStringList(int, int)> m_codesAhead;
    int m_block;
    quint64 m_serial = 0;
    int m_from = -1, m_to = -1; // the rows read
    int m_servedInTransaction = 8;
    QHash<QString, double> m_stocks; // by code in lower case
};

// --- reading ---------------------------------------------------------------------------------------------------

struct StoredMove
{
    qint64 no = 0;
    QDateTime when;
    double change = 0;
    double balance = 0;
    QString reason;
    QString reference;
    QString user;
};

// The movements of one part, oldest first.
std::vector<StoredMove> movesOf(DataModule* dm, StockKind kind, const QString& code, const QString& name = {});

// One line of a part's history: a movement, or a change the ledger has no row for (reason kUnrecorded, no user,
// the time of the movement that revealed it, or none when the stock stored now reveals it).
struct LedgerLine
{
    QDateTime when;
    double change = 0;
    double balance = 0;
    QString reason;
    QString reference;
    QString user;
    bool recorded = true;
};

// The history of a part, oldest first: its movements, with an unrecorded change wherever a movement's balance
// before differs from the balance after the one before it, and at the end when the stock stored now (`stored`,
// when known) differs from the last balance.
std::vector<LedgerLine> ledgerLines(const std::vector<StoredMove>& moves, std::optional<double> stored);

// The stored stock of one part now (NULL as 0); nothing when there is no such part.
std::optional<double> storedStock(DataModule* dm, StockKind kind, const QString& code, const QString& name = {});

} // namespace stock
} // namespace tarn
