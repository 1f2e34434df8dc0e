#include "erp/ErpItemWriter.h"

#include "data/DataModule.h"
#include "erp/ErpDownload.h"
#include "erp/ErpFields.h"
#include "platform/Error.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace tarn {

namespace {

const QString kTable = u"tmpECOUNTItemDown"_s;


QString columnList(const QString& prefix)
{
    QStringList out;
    for (const QString& f : ecountItemFields())
        out << prefix + f;
    return out.join(u',');
}

// "INSERT INTO tmp (downSeq, PROD_CD, …) VALUES (?, …), … ON DUPLICATE KEY UPDATE PROD_CD = VALUES(PROD_CD), …":
// a code met again in the batch takes the later item's values and keeps the first one's place, as the per-item
// statements would (the first inserts, the later updates).
QString fillText(size_t rows)
{
    const QStringList& fields = ecountItemFields();
    QString row = u"(?"_s;
    for (qsizetype i = 0; i < fields.size(); ++i)
        row += u",?"_s;
    row += u')';
    QStringList rowList;
    for (size_t r = 0; r < rows; ++r)
        rowList << row;
    QStringList updates;
    for (const QString& f : fields)
        updates << f + u"=VALUES("_s + f + u')';
    return u"INSERT INTO "_s + kTable + u" (downSeq,"_s + columnList({}) + u") VALUES "_s + rowList.join(u',') +
           u" ON DUPLICATE KEY UPDATE "_s + updates.join(u',');
}

// The items already present, all of their rows (the code is not unique in ECOUNTItem), code included: a code
// that differs only in letter case or trailing blanks is the same item to the look-up and takes the new spelling.
const QString& updateText()
{
    static const QString text = [] {
        QStringList sets;
        for (const QString& f : ecountItemFields())
            sets << u"e."_s + f + u"=t."_s + f;
        return u"UPDATE ECOUNTItem e JOIN "_s + kTable + u" t ON e.PROD_CD = t.PROD_CD SET "_s + sets.join(u',');
    }();
    return text;
}

// The others, in the order of their first appearance in the answer.
const QString& insertText()
{
    static const QString text = u"INSERT INTO ECOUNTItem ("_s + columnList({}) + u") SELECT "_s + columnList(u"t."_s) +
                                u" FROM "_s + kTable +
                                u" t WHERE NOT EXISTS (SELECT 1 FROM ECOUNTItem e WHERE e.PROD_CD = t.PROD_CD) "
                                u"ORDER BY t.downSeq"_s;
    return text;
}

} // namespace

void erpRethrowIfLinkLost(const Error& e)
{
    DataModule* dm = DataModule::instance();
    if (DataModule::isLostConnection(e.nativeCode()) || !dm || !dm->isConnected())
        throw Error(u"데이터베이스 연결이 끊어져 다운로드를 중단했습니다: "_s + e.message(), e.nativeCode());
}

ErpItemWriter::ErpItemWriter(DataModule* dm) : m_dm(dm)
{
    m_setBased = prepare();
}

ErpItemWriter::~ErpItemWriter()
{
    if (!m_setBased || !m_dm->isConnected())
        return;
    try {
        m_dm->run(u"DROP TEMPORARY TABLE IF EXISTS "_s + kTable, {});
    } catch (const Error&) {
        // The table is the connection's own and goes with it.
    }
}

// The temporary table takes its columns from ECOUNTItem itself (types, lengths, collation), so its key compares
// codes as the look-up does and a value ECOUNTItem refuses is refused here too. Without it (an account without
// the right to create temporary tables, a table whose code cannot carry a unique key) the writer goes item by item.
bool ErpItemWriter::prepare()
{
    if (m_dm->inTransaction())
        return false;
    try {
        m_dm->run(u"DROP TEMPORARY TABLE IF EXISTS "_s + kTable, {});
        m_dm->run(u"CREATE TEMPORARY TABLE "_s + kTable + u" AS SELECT 0 AS downSeq, "_s + columnList({}) +
                      u" FROM ECOUNTItem LIMIT 0"_s,
                  {});
        // Keyed by answer order, the insert reads the rows in that order without sorting them.
        m_dm->run(u"ALTER TABLE "_s + kTable + u" ADD PRIMARY KEY (downSeq), ADD UNIQUE KEY downCode (PROD_CD)"_s, {});
        return true;
    } catch (const Error& e) {
        erpRethrowIfLinkLost(e);
        return false;
    }
}

bool ErpItemWriter::writeSetBased(const std::vector<QStringList>& items)
{
    // Joining a transaction another piece of work holds open would make a refusal here roll back that work too.
    if (!m_setBased || m_dm->inTransaction())
        return false;
    try {
        Transaction tx(m_dm);
        m_dm->run(u"DELETE FROM "_s + kTable, {});
        const qsizetype width = ecountItemFields().size();
        int seq = 0;
        for (size_t from = 0; from < items.size(); from += ErpItemWriter::kRowsPerFill) {
            const size_t rows = std::min(ErpItemWriter::kRowsPerFill, items.size() - from);
            std::vector<QVariant> values;
            values.reserve(rows * size_t(width + 1));
            for (size_t r = from; r < from + rows; ++r) {
                const QStringList& item = items[r];
                if (item.size() != width)
                    throw Error(u"ERP 품목 값이 %1개가 아니라 %2개입니다."_s.arg(width).arg(item.size()));
                values.emplace_back(seq++);
                for (const QString& v : item)
                    values.emplace_back(v);
            }
            m_dm->run(fillText(rows), values);
        }
        m_dm->run(updateText(), {});
        m_dm->run(insertText(), {});
        tx.commit();
        return true;
    } catch (const Error& e) {
        erpRethrowIfLinkLost(e);
        return false;
    }
}

void ErpItemWriter::write(const std::vector<QStringList>& items)
{
    if (items.empty() || writeSetBased(items))
        return;
    for (const QStringList& item : items)
        EcountToDBInputUpdate(item.constFirst(), item);
}

} // namespace tarn
