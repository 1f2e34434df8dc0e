#pragma once

#include "data/StockMoves.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace tarn {
class DataModule;
}

namespace tarn::stock {

// The stocktake's count sheet of one stock kind (chips or ERP items), kept in `StockCount` until its counts are
// booked, so counts survive closing the window and several people can count into one sheet. A count is stored
// with the stock stored at the moment it was entered ("booked"): confirming books counted − booked onto the
// stock stored then, so a stock-out booked while the count went on is not undone.
class StocktakeSheet
{
public:
    // What a new sheet lists.
    struct Scope
    {
        enum class Kind { All, Selected, NotCountedFor, Location };
        Kind kind = Kind::All;
        QStringList codes;   // Selected: the boards or products (code and name pairs)
        QStringList names;
        int days = 30;       // NotCountedFor: parts not counted in this many days (or never)
        QString location;    // Location: the location text contains it (ERP items only)
    };

    struct Row
    {
        QString code;
        QString name;
        QString spec;
        QString location;
        double stock = 0;                  // stored now (as loaded)
        std::optional<double> counted;     // nothing: not counted
        std::optional<double> booked;      // the stock stored when the count was entered
        double price = 0;
        QDateTime lastCounted;             // invalid: never counted
        bool gone = false;                 // the part is no longer in its table
        // The count's difference to the stock it was entered against (0 when not counted).
        double difference() const { return counted && booked ? *counted - *booked : 0.0; }
    };

    StocktakeSheet(DataModule* dm, StockKind kind);

    StockKind kind() const { return m_kind; }

    // How many rows the stored sheet holds, and how many of them are counted.
    int rowCount() const;
    int countedCount() const;

    // Replaces the stored sheet with the parts of `scope`, in code order (counts not booked are dropped).
    // Returns the number of rows.
    int build(const Scope& scope);
    // The stored sheet, in its order.
    std::vector<Row> load() const;

    // Stores a count for a part of the sheet (nothing: not counted) with the stock stored now as its booked
    // stock; returns that stock. A part not in the sheet is added at its end when it exists in the parts table.
    // Throws Error when the part is unknown.
    double setCount(const QString& code, std::optional<double> counted);
    // Adds `quantity` to the part's count (a count of nothing becomes `quantity`): a scanner counting piece by
    // piece. Returns the count now.
    double addToCount(const QString& code, double quantity);

    // Every problem of the counted rows, one line each ("[R1] 실사수량이 음수입니다."); empty when they can be booked.
    QStringList check() const;

    struct Booked
    {
        int counted = 0;      // rows booked (their last-counted date set)
        int moved = 0;        // rows whose stock moved
        // the rows that moved, for the difference list: code, name, spec, booked, counted, difference
        std::vector<Row> differences;
    };
    // Books every counted row in one transaction: one "실사" movement per row with a difference, the stock moved
    // by counted − booked from what is stored now, the last-counted date set for every counted row (0 included),
    // the counts cleared. Rows not counted are untouched. Throws Error (nothing booked) when a row cannot be, or
    // when another user holds a part longer than a few seconds.
    Booked confirm(const QString& reference);

private:
    DataModule* m_dm;
    StockKind m_kind;
};

} // namespace tarn::stock
