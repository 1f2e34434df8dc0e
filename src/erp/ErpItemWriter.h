#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace tarn {

class DataModule;
class Error;

// A refused row is the item's own problem and is skipped; a link that is gone would fail every remaining item
// the same way (each after its own connection attempt) and end the run looking complete, so it ends the run:
// throws the download's message for a lost link, returns otherwise.
void erpRethrowIfLinkLost(const Error& e);

// Writes the items of an item-list answer into ECOUNTItem a batch at a time, with a few set-based statements per
// batch instead of a look-up and a write per item: the batch goes into a temporary table of the connection (many
// rows to a statement, a code seen twice keeping its later values and its first place), then one update of the
// items already present and one insert of the others, in answer order, all in one short transaction.
//
// The table afterwards holds exactly what one look-up and one write per item (EcountToDBInputUpdate) would have
// left. Where the set-based statements are refused (a value a column does not take, a code longer than its
// column, an account without temporary tables), the batch is rolled back and written item by item instead, each
// refused item skipped as before. A lost database link throws tarn::Error.
class ErpItemWriter
{
public:
    explicit ErpItemWriter(DataModule* dm);
    ~ErpItemWriter();
    ErpItemWriter(const ErpItemWriter&) = delete;
    ErpItemWriter& operator=(const ErpItemWriter&) = delete;

    // Items per fill statement: a batch of a multiple of it costs one prepared statement.
    static constexpr size_t kRowsPerFill = 100;

    // Writes the items (82 values each, in field order). Throws tarn::Error when the database link is gone.
    void write(const std::vector<QStringList>& items);
    // Whether the set-based statements are in use (false: one look-up and one write per item).
    bool setBased() const { return m_setBased; }

private:
    bool prepare();
    bool writeSetBased(const std::vector<QStringList>& items);

    DataModule* m_dm;
    bool m_setBased = false;
};

} // namespace tarn
