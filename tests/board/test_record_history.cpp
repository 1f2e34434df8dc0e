// "이력" and "BOM 비교" of the board window against the real server: statements run and logged through the real
// change-log writer, the history found by the keys they bound (never by text: "R1" is not "R10"), rows written
// before the index existed found after the one-time fill, and two stored BOMs compared as numbers.
#include "BoardFixture.h"
#include "app/Backend.h"
#include "board/BoardStatements.h"
#include "board/ImportStatements.h"
#include "data/ChangeLog.h"
#include "data/DataModule.h"
#include "data/HistoryIndex.h"
#include "data/Query.h"
#include "data/QueryModel.h"
#include "requests/BomCompare.h"
#include "tools/HistoryDialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QSqlError>
#include <QSqlQuery>

using namespace tarn;
using namespace tarn::test;

namespace {

template <class T = QWidget>
T* named(const QWidget* w, const char* name)
{
    return w->findChild<T*>(QString::fromLatin1(name));
}

void click(const QWidget* w, const char* name)
{
    auto* b = named<QAbstractButton>(w, name);
    QVERIFY2(b, name);
    QTest::mouseClick(b, Qt::LeftButton);
}

// Runs one statement as the windows do (bound values, then the change-log writer).
void runLogged(const QString& sql, const QStringList& names, const QStringList& values)
{
    Query q(nullptr, DataModule::instance());
    q.add(sql);
    for (qsizetype i = 0; i < names.size(); ++i)
        q.paramByName(names[i]).setText(values[i]);
    q.execSql();
    Logging(q, QString());
}

void insertLine(const QString& code, const QString& name, const QString& part, const QString& qty)
{
    runLogged(board::kBomLineInsert, {"P1", "P2", "P3", "P4", "P5", "P6", "P7"}, {code, name, "SMD", part, qty, "C7", ""});
}

void deleteLine(const QString& code, const QString& name, const QString& part)
{
    runLogged(board::kBomLineDelete, {"N1", "N2", "N3"}, {code, name, part});
}

void setStock(const QString& part, const QString& stock)
{
    runLogged(board::pasteChipUpdate({"pbaStock2"}, {1}), {"P1", "N1"}, {stock, part});
}

// The grid of the history dialog as "작업|내용" lines, newest first.
QStringList historyLines(HistoryDialog* d)
{
    QStringList out;
    for (int r = 1; r < d->grid()->rowCount(); ++r)
        out << d->grid()->cells(3, r) + "|" + d->grid()->cells(4, r);
    return out;
}

HistoryDialog* openedHistory(QWidget* w)
{
    const QList<HistoryDialog*> all = w->findChildren<HistoryDialog*>("dlgHistory");
    return all.isEmpty() ? nullptr : all.last();
}

void closeAll(QWidget* w)
{
    for (HistoryDialog* d : w->findChildren<HistoryDialog*>("dlgHistory"))
        d->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The item list's row whose part number is `part`.
int itemRow(TfPBA* w, const QString& part)
{
    const Query* q = w->itemModel()->query();
    const int col = q->fieldIndex("PartNumber");
    for (int r = 0; r < q->recordCount(); ++r)
        if (FieldValue(q->value(r, col)).asString() == part)
            return r;
    return -1;
}

// The compared rows as "code|name|A|B|difference|state", then the counts line.
QStringList compareLines(const BomCompareDialog* d)
{
    QStringList out;
    for (int r = 1; r < d->grid()->rowCount(); ++r)
        out << QStringList{d->grid()->cells(1, r), d->grid()->cells(2, r), d->grid()->cells(3, r),
                           d->grid()->cells(4, r), d->grid()->cells(5, r), d->grid()->cells(6, r)}
                   .join('|');
    out << d->counts()->text();
    return out;
}

} // namespace

class TestRecordHistory : public QObject
{
    Q_OBJECT

private slots:
    void chipHistoryIsByExactKeyAndFollowsARename();
    void bomLineMovedBetweenBoards();
    void oldRowsAreFoundAfterTheFill();
    void keysGoAndComeWithTheirLogRow();
    void rowCommittedAfterTheFillIsIndexedLater();
    void passedNumbersAreDroppedAfterADay();
    void keysQueuedAtTheEndAreWritten();
    void loggedValuesSplitEveryWay_data();
    void loggedValuesSplitEveryWay();
    void compareCountsQuantitiesAsNumbers();
    void compareTwoBoardsFromTheWindow();
    void pastedBomComparedBeforeTheImport();
};

void TestRecordHistory::chipHistoryIsByExactKeyAndFollowsARename()
{
    BoardFixture f;
    f.addChip({.code = "R1"});
    f.addChip({.code = "R10"});
    f.addChip({.code = "XR1"});
    setStock("R1", "120");
    setStock("R10", "7");
    setStock("XR1", "9");
    setStock("R1", "0.0625");
    // The part is renamed by its own update (its code is both set and matched), then a new part takes the old
    // code: the renamed part's history runs back through the rename, the new R1's starts after it.
    runLogged(board::pasteChipUpdate({"pbaCode", "pbaStock2"}, {1, 2}), {"P1", "P2", "N1"}, {"R1-OLD", "5", "R1"});
    f.addChip({.code = "R1"});
    setStock("R1", "1234.567");
    setStock("R1-OLD", "4");

    TfPBA* w = f.open();
    QVERIFY(w);
    Ui::TfPBA* u = w->ui();
    u->PageControl1->setCurrentWidget(u->TabSheet2);
    u->edtSearchCode->setText("R1");
    QTest::mouseClick(u->btnSearchItem, Qt::LeftButton);

    struct Case
    {
        QString part;
        QStringList lines;
    };
    const QList<Case> cases = {
        {"R1", {"수정 PBAChip|pbaStock2=1234.567 / 조건: pbaCode=R1",
                "수정 PBAChip|pbaCode=R1-OLD, pbaStock2=5 / 조건: pbaCode=R1",
                "수정 PBAChip|pbaStock2=0.0625 / 조건: pbaCode=R1",
                "수정 PBAChip|pbaStock2=120 / 조건: pbaCode=R1"}},
        {"R10", {"수정 PBAChip|pbaStock2=7 / 조건: pbaCode=R10"}},
        {"R1-OLD", {"수정 PBAChip|pbaStock2=4 / 조건: pbaCode=R1-OLD",
                    "수정 PBAChip|pbaCode=R1-OLD, pbaStock2=5 / 조건: pbaCode=R1",
                    "수정 PBAChip|pbaStock2=0.0625 / 조건: pbaCode=R1",
                    "수정 PBAChip|pbaStock2=120 / 조건: pbaCode=R1"}},
    };
    for (const Case& c : cases) {
        const int row = itemRow(w, c.part);
        QVERIFY2(row >= 0, qPrintable(c.part));
        u->dbgAllItem->setCurrentIndex(w->itemModel()->index(row, 0));
        click(w, "btnHistory");
        HistoryDialog* d = openedHistory(w);
        QVERIFY(d);
        QVERIFY(d->windowTitle().endsWith(c.part));
        QCOMPARE(historyLines(d), c.lines);
        QCOMPARE(d->grid()->cells(2, 1), kUser);
        QCOMPARE(d->grid()->cells(5, 1), QString("10.0.0.7"));
        // The full statement and its values for the selected row.
        d->grid()->setCurrentCell(3, 1);
        QVERIFY(d->statement()->toPlainText().contains("Update PBAChip Set"));
        closeAll(w);
    }
    // The log rows themselves are as the writer always wrote them.
    QCOMPARE(f.env.scalar("SELECT logValue FROM Logging ORDER BY logNo LIMIT 1").toString(), QString("120,R1,"));
}

void TestRecordHistory::bomLineMovedBetweenBoards()
{
    BoardFixture f;
    f.addChip({.code = "R1"});
    f.addChip({.code = "R10"});
    f.addBoard("PBA-A", "메인보드");
    f.addBoard("PBA-B", "표시보드");
    insertLine("PBA-A", "메인보드", "R1", "2");
    insertLine("PBA-A", "메인보드", "R10", "3");
    insertLine("PBA-B", "표시보드", "R10", "1");
    runLogged(board::kBomQuantityUpdate, {"P1", "N1", "N2"}, {"4", "메인보드", "R1"});
    deleteLine("PBA-A", "메인보드", "R1");  // moved: deleted here ...
    insertLine("PBA-B", "표시보드", "R1", "4"); // ... and added there

    TfPBA* w = f.open();
    QVERIFY(w);
    Ui::TfPBA* u = w->ui();
    const QString lineA = "수정 PBABOM|bomQtn=4 / 조건: bomName=메인보드, bomItemCode=R1";
    auto insertText = [](const QString& code, const QString& name, const QString& part, const QString& qty) {
        return "추가 PBABOM|bomCode=" + code + ", bomName=" + name + ", bomType=SMD, bomItemCode=" + part
               + ", bomQtn=" + qty + ", bomReference=C7, bomRemark=";
    };
    struct Case
    {
        QString entry;
        QString part; // empty: the board itself
        QStringList lines;
    };
    const QList<Case> cases = {
        {"[PBA-A] 메인보드", "", {"삭제 PBABOM|조건: bomCode=PBA-A, bomName=메인보드, bomItemCode=R1", lineA,
                                  insertText("PBA-A", "메인보드", "R10", "3"), insertText("PBA-A", "메인보드", "R1", "2")}},
        {"[PBA-A] 메인보드", "R10", {insertText("PBA-A", "메인보드", "R10", "3")}},
        {"[PBA-B] 표시보드", "R1", {insertText("PBA-B", "표시보드", "R1", "4")}},
        {"[PBA-B] 표시보드", "R10", {insertText("PBA-B", "표시보드", "R10", "1")}},
        {"[PBA-B] 표시보드", "", {insertText("PBA-B", "표시보드", "R1", "4"), insertText("PBA-B", "표시보드", "R10", "1")}},
    };
    for (const Case& c : cases) {
        clickEntry(u->lsbProductBOM, entryRow(u->lsbProductBOM, c.entry));
        StringGrid* g = u->stgBOM2;
        if (c.part.isEmpty()) {
            g->setCurrentIndex(QModelIndex());
        } else {
            const int row = findRow(g, 5, c.part);
            QVERIFY2(row > 0, qPrintable(c.part));
            g->setCurrentCell(5, row);
        }
        click(w, "btnBOMHistory");
        HistoryDialog* d = openedHistory(w);
        QVERIFY(d);
        QCOMPARE(historyLines(d), c.lines);
        closeAll(w);
    }
    // The deleted line is no longer in the grid; its history is still there by its keys.
    QStringList deleted;
    for (const history::Entry& e : history::recordHistory(DataModule::instance(), boardBomLineRecord("PBA-A", "메인보드", "R1")))
        deleted << e.action + "|" + e.values;
    QCOMPARE(deleted, QStringList({"삭제 PBABOM|조건: bomCode=PBA-A, bomName=메인보드, bomItemCode=R1", lineA,
                                   insertText("PBA-A", "메인보드", "R1", "2")}));
}

void TestRecordHistory::oldRowsAreFoundAfterTheFill()
{
    BoardFixture f;
    // Rows an older program wrote: no keys beside them. One value holds a comma, so the value text splits two
    // ways; the key is indexed for both, and "R1" still never finds "R10".
    auto oldRow = [&](const QString& sql, const QString& values, const char* when) {
        f.env.exec("Insert into Logging (logUserID,logQuery,logValue,logDatetime,logExtIPadd,logIntIPadd,logRemark) "
                   "values ('lee',?,?,?,'','10.0.0.9','')",
                   {sql + "\r\n", values, QDateTime::fromString(when, "yyyy-MM-dd hh:mm:ss")});
    };
    oldRow(board::pasteChipUpdate({"pbaStock2"}, {1}), "50,R1,", "2026-01-02 09:00:00");
    oldRow(board::pasteChipUpdate({"pbaStock2"}, {1}), "60,R10,", "2026-01-03 09:00:00");
    oldRow(board::pasteChipUpdate({"pbaRemark"}, {1}), "a,b,R1,", "2026-01-04 09:00:00");
    oldRow("Delete From PBAChip where pbaCode = 'R1'", "", "2026-01-05 09:00:00");
    QCOMPARE(f.env.scalar("SELECT COUNT(*) FROM LoggingKey").toInt(), 0);

    DataModule* dm = DataModule::instance();
    history::ensureTables(dm);
    QCOMPARE(history::pendingCount(dm), 4);
    QList<QPair<int, int>> progress;
    QCOMPARE(history::fill(dm, [&](int done, int total) { progress.append({done, total}); return true; }), 4);
    QCOMPARE(progress.first(), qMakePair(0, 4));
    QCOMPARE(progress.last(), qMakePair(4, 4));
    QCOMPARE(history::pendingCount(dm), 0);
    QCOMPARE(history::fill(dm), 0); // done once

    QStringList got;
    for (const history::Entry& e : history::recordHistory(dm, chipRecord("R1")))
        got << e.action + "|" + e.values + "|" + e.user;
    QCOMPARE(got, QStringList({"삭제 PBAChip|조건: pbaCode=R1|lee", "수정 PBAChip|a,b,R1,|lee",
                               "수정 PBAChip|pbaStock2=50 / 조건: pbaCode=R1|lee"}));
    // A row written now is indexed by the writer at once: nothing waits for the next fill.
    setStock("R10", "61");
    QCOMPARE(history::pendingCount(dm), 0);
    QCOMPARE(int(history::recordHistory(dm, chipRecord("R10")).size()), 2);
}

void TestRecordHistory::keysGoAndComeWithTheirLogRow()
{
    BoardFixture f;
    DataModule* dm = DataModule::instance();
    auto keysOf = [&](const QString& part) {
        return f.env.scalar("SELECT COUNT(*) FROM LoggingKey WHERE keyValue = ?", {part}).toInt();
    };
    auto historyOf = [&](const QString& part) {
        QStringList got;
        for (const history::Entry& e : history::recordHistory(dm, chipRecord(part)))
            got << e.values;
        return got;
    };

    // A change rolled back takes its log row and its keys with it, and only its own: the change written just
    // before it, whose keys may still be on their way, keeps them.
    setStock("R5", "1234.567");
    {
        Transaction tx(dm);
        setStock("R1", "5");
        tx.rollback();
    }
    // They follow as soon as the program handles events, without anyone asking for a history.
    QTRY_COMPARE(keysOf("R5"), 1);
    QCOMPARE(keysOf("R1"), 0);
    QVERIFY(historyOf("R1").isEmpty());

    // A committed transaction's keys follow it; another client finds them.
    {
        Transaction tx(dm);
        setStock("R1", "0.0625");
        setStock("R1", "0.04");
        tx.commit();
    }
    QTRY_COMPARE(keysOf("R1"), 2);
    QCOMPARE(historyOf("R1"), QStringList({"pbaStock2=0.04 / 조건: pbaCode=R1", "pbaStock2=0.0625 / 조건: pbaCode=R1"}));

    // Emptying the log through the program empties the index: the numbers start again, and old keys must not
    // name the new rows that get them.
    Query t(nullptr, dm);
    t.add("TRUNCATE TABLE Logging;");
    t.execSql();
    Logging(t, QString());
    QCOMPARE(f.env.scalar("SELECT COUNT(*) FROM LoggingKey").toInt(), 0);
    for (const char* stock : {"7", "8", "9"})
        setStock("R10", stock);
    QVERIFY(historyOf("R1").isEmpty());
    QVERIFY(historyOf("R5").isEmpty());
    QCOMPARE(historyOf("R10").size(), 3);
}

namespace {

// Another user's client on its own connection to the test schema (an older program that writes no keys).
class OtherClient
{
public:
    explicit OtherClient(const TestEnv& env) : m_name("other-client-" + env.schema())
    {
        QSqlDatabase db = QSqlDatabase::cloneDatabase(env.db(), m_name);
        db.setDatabaseName(env.schema());
        if (!db.open())
            qFatal("second connection: %s", qPrintable(db.lastError().text()));
    }
    ~OtherClient()
    {
        QSqlDatabase::database(m_name).close();
        QSqlDatabase::removeDatabase(m_name);
    }
    bool exec(const QString& sql, const QVariantList& values = {})
    {
        QSqlQuery q(QSqlDatabase::database(m_name));
        if (!q.prepare(sql))
            return false;
        for (const QVariant& v : values)
            q.addBindValue(v);
        if (!q.exec())
            qWarning("%s", qPrintable(q.lastError().text()));
        return q.isActive();
    }
    // A change the older client logs: a stock update of one part, without keys.
    bool logStockUpdate(const QString& part, const QString& stock)
    {
        return exec("Insert into Logging (logUserID,logQuery,logValue,logDatetime,logExtIPadd,logIntIPadd,logRemark) "
                    "values ('lee',?,?,NOW(),'','10.0.0.9','')",
                    {board::pasteChipUpdate({"pbaStock2"}, {1}) + "\r\n", stock + "," + part + ","});
    }

private:
    QString m_name;
};

} // namespace

// A login indexes the log while another client's transaction holds a log row of a lower number; that row is
// committed afterwards, and the next login's fill finds it: "이력" shows it.
void TestRecordHistory::rowCommittedAfterTheFillIsIndexedLater()
{
    TestEnv env;
    env.addUser(kUser, kPassword);
    OtherClient other(env);
    QVERIFY(other.exec("START TRANSACTION"));
    QVERIFY(other.logStockUpdate("R7", "7"));
    // A row committed meanwhile by a third client, with a higher number.
    env.exec("Insert into Logging (logUserID,logQuery,logValue,logDatetime,logExtIPadd,logIntIPadd,logRemark) "
             "values ('park',?,'8,R8,',NOW(),'','10.0.0.8','')",
             {board::pasteChipUpdate({"pbaStock2"}, {1}) + "\r\n"});
    QVERIFY(env.login(kUser, kPassword)); // the login's fill
    DataModule* dm = DataModule::instance();
    QCOMPARE(int(history::recordHistory(dm, chipRecord("R8")).size()), 1);
    QVERIFY(history::recordHistory(dm, chipRecord("R7")).empty());
    QCOMPARE(history::pendingCount(dm), 0);

    QVERIFY(other.exec("COMMIT"));
    QCOMPARE(history::pendingCount(dm), 1);
    session::DBLOGIN_OK = false; // the next login
    QVERIFY(env.login(kUser, kPassword));
    QCOMPARE(history::pendingCount(dm), 0);
    HistoryDialog* d = showHistory(env.mainWindow(), chipRecord("R7"));
    QVERIFY(d);
    QCOMPARE(historyLines(d), QStringList{"수정 PBAChip|pbaStock2=7 / 조건: pbaCode=R7"});
    d->close();
    // Found once: a further fill adds nothing.
    QCOMPARE(history::fill(dm), 0);
    QCOMPARE(env.scalar("SELECT COUNT(*) FROM LoggingKey WHERE keyValue = 'R7'").toInt(), 1);
}

// Numbers that never get a row (a rollback, a deleted row) are looked at by the fills of one day, then dropped:
// the list does not grow with the log.
void TestRecordHistory::passedNumbersAreDroppedAfterADay()
{
    BoardFixture f;
    DataModule* dm = DataModule::instance();
    OtherClient other(f.env);
    QVERIFY(other.exec("START TRANSACTION"));
    QVERIFY(other.logStockUpdate("R7", "7"));
    QVERIFY(other.exec("ROLLBACK"));
    QVERIFY(other.logStockUpdate("R8", "8"));
    QCOMPARE(history::fill(dm), 1);
    QCOMPARE(f.env.scalar("SELECT COUNT(*) FROM LoggingKeyGap").toInt(), 1);
    QCOMPARE(history::fill(dm), 0);
    QCOMPARE(f.env.scalar("SELECT COUNT(*) FROM LoggingKeyGap").toInt(), 1); // still within the day
    f.env.exec("UPDATE LoggingKeyGap SET seenAt = NOW() - INTERVAL 25 HOUR");
    QCOMPARE(history::fill(dm), 0);
    QCOMPARE(f.env.scalar("SELECT COUNT(*) FROM LoggingKeyGap").toInt(), 0);
    QCOMPARE(int(history::recordHistory(dm, chipRecord("R8")).size()), 1);
    QVERIFY(history::recordHistory(dm, chipRecord("R7")).empty());
}

// The keys of the run's last saves wait for the program to handle events; ending the run writes them.
void TestRecordHistory::keysQueuedAtTheEndAreWritten()
{
    TestEnv env;
    session::DBID = kUser;
    {
        Backend backend(env.config());
        Query q(nullptr, backend.dataModule());
        q.add(board::pasteChipUpdate({"pbaStock2"}, {1}));
        q.paramByName("P1").setText("0.0625");
        q.paramByName("N1").setText("R-END");
        q.execSql();
        Logging(q, QString());
        QCOMPARE(env.scalar("SELECT COUNT(*) FROM Logging").toInt(), 1);
        QCOMPARE(env.scalar("SELECT COUNT(*) FROM LoggingKey").toInt(), 0); // still queued
    }
    QCOMPARE(env.scalar("SELECT COUNT(*) FROM LoggingKey WHERE keyValue = 'R-END'").toInt(), 1);
}

void TestRecordHistory::loggedValuesSplitEveryWay_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("count");
    QTest::addColumn<QStringList>("splits");
    QTest::newRow("plain") << "120,R1," << 2 << QStringList{"120|R1"};
    QTest::newRow("empty values") << ",," << 2 << QStringList{"|"};
    QTest::newRow("one comma too many") << "a,b,R1," << 2 << QStringList{"a|b,R1", "a,b|R1"};
    QTest::newRow("no parameters") << "" << 0 << QStringList{""};
    QTest::newRow("too few values") << "1," << 2 << QStringList{};
    QTest::newRow("no closing comma") << "1,2" << 2 << QStringList{};
}

void TestRecordHistory::loggedValuesSplitEveryWay()
{
    QFETCH(QString, text);
    QFETCH(int, count);
    QFETCH(QStringList, splits);
    QStringList got;
    for (const QStringList& s : history::splitLoggedValues(text, count))
        got << s.join('|');
    QCOMPARE(got, splits);
}

void TestRecordHistory::compareCountsQuantitiesAsNumbers()
{
    const BomSide a{"A", {{"R1", "저항", "0.25"}, {"R10", "저항", "2"}, {"C1", "콘덴서", "1,000"}, {"U1", "IC", "1"},
                          {"U1", "IC", "1"}, {"D1", "다이오드", "3"}}};
    const BomSide b{"B", {{"r1 ", "저항", "0.250"}, {"R10", "저항", "2.5"}, {"C1", "콘덴서", "1000"}, {"U1", "IC", "2"},
                          {"L1", "인덕터", "4"}}};
    QStringList got;
    for (const BomDiffRow& r : compareBoms(a, b))
        got << QStringList{r.code, QString::number(r.quantityA), QString::number(r.quantityB), bomChangeText(r.state),
                           QString::number(r.timesA), QString::number(r.timesB)}.join('|');
    QCOMPARE(got, QStringList({"L1|0|4|추가|0|1", "D1|3|0|삭제|1|0", "R10|2|2.5|수량 변경|1|1", "C1|1000|1000|같음|1|1",
                               "R1|0.25|0.25|같음|1|1", "U1|2|2|같음|2|1"}));
}

void TestRecordHistory::compareTwoBoardsFromTheWindow()
{
    BoardFixture f;
    f.addChip({.code = "R1", .name = "칩저항"});
    f.addChip({.code = "R10", .name = "칩저항"});
    f.addChip({.code = "C1", .name = "칩콘덴서"});
    f.addBoard("PBA-A", "메인보드");
    f.addBoard("PBA-B", "표시보드");
    f.addLine("PBA-A", "메인보드", "R1", 2);
    f.addLine("PBA-A", "메인보드", "R10", 3);
    f.addLine("PBA-B", "표시보드", "R10", 5);
    f.addLine("PBA-B", "표시보드", "C1", 1);
    const int logsBefore = f.logCount();

    TfPBA* w = f.open();
    QVERIFY(w);
    Ui::TfPBA* u = w->ui();
    clickEntry(u->lsbProductBOM, entryRow(u->lsbProductBOM, "[PBA-A] 메인보드"));
    // One board alone is compared with a pasted block or a sheet: the user is asked which, and may cancel.
    f.env.dialogs.answerChoice(1);
    click(w, "btnBOMCompare");
    QCOMPARE(f.env.dialogs.lastText(), QString("[PBA-A] 메인보드의 BOM을 무엇과 비교할까요?"));
    QVERIFY(!w->findChild<BomCompareDialog*>("dlgBomCompare"));
    clickEntry(u->lsbProductBOM, entryRow(u->lsbProductBOM, "[PBA-B] 표시보드"), Qt::ControlModifier);
    click(w, "btnBOMCompare");
    auto* d = w->findChild<BomCompareDialog*>("dlgBomCompare");
    QVERIFY(d);
    QStringList got;
    for (int r = 1; r < d->grid()->rowCount(); ++r)
        got << QStringList{d->grid()->cells(1, r), d->grid()->cells(2, r), d->grid()->cells(3, r), d->grid()->cells(4, r),
                           d->grid()->cells(5, r), d->grid()->cells(6, r)}.join('|');
    QCOMPARE(got, QStringList({"C1|칩콘덴서||1|1|추가", "R1|칩저항|2||-2|삭제", "R10|칩저항|3|5|2|수량 변경"}));
    QCOMPARE(d->counts()->text(), QString("추가 1  /  삭제 1  /  수량 변경 1  /  같음 0  (표시 3건)"));
    named<QCheckBox>(d, "ckbCompareAdded")->setChecked(false);
    QCOMPARE(d->grid()->rowCount(), 3);
    QCOMPARE(d->grid()->cells(1, 1), QString("R1"));
    QCOMPARE(d->counts()->text(), QString("추가 1  /  삭제 1  /  수량 변경 1  /  같음 0  (표시 2건)"));
    QCOMPARE(f.logCount(), logsBefore); // comparing writes nothing
}

void TestRecordHistory::pastedBomComparedBeforeTheImport()
{
    BoardFixture f;
    f.addChip({.code = "R1", .name = "칩저항"});
    f.addChip({.code = "R10", .name = "칩저항"});
    f.addChip({.code = "C1", .name = "칩콘덴서"});
    f.addBoard("QA1001", "메인보드");
    f.addLine("QA1001", "메인보드", "R1", 2);
    f.addLine("QA1001", "메인보드", "R10", 3);
    f.addLine("QA1001", "메인보드", "C1", 1);
    const QString storedSql = "SELECT bomItemCode, bomQtn FROM PBABOM ORDER BY bomItemCode";
    const QList<QVariantList> stored = f.env.rows(storedSql);
    const int logsBefore = f.logCount();
    // R10 changes, C1 goes, L1 and R100 ("R10" a prefix of its code) come; "1,000" is stored as 1000.
    const QString block = "\tQA1001\t\t\t\t메인보드\n"
                          "\tNo.\tType\tPart Number\tReference\tQ'TY\tREMARK\n"
                          "\t1\tSMD\tR1\tR1,R2\t2\t\n"
                          "\t2\tSMD\tR10\tR3\t5\t\n"
                          "\t3\tSMD\tL1\tL1\t1\t\n"
                          "\t4\tSMD\tR100\tR9\t1,000\t\n";
    const QStringList expected = {"L1|||1|1|추가",          "R100|||1,000|1,000|추가",
                                  "C1|칩콘덴서|1||-1|삭제", "R10|칩저항|3|5|2|수량 변경",
                                  "R1|칩저항|2|2|0|같음",   "추가 2  /  삭제 1  /  수량 변경 1  /  같음 1  (표시 5건)"};

    TfPBA* w = f.open();
    QVERIFY(w);
    Ui::TfPBA* u = w->ui();
    u->mmoCopyPaste->setPlainText(block);

    // The import's question: "변경 내용 보기" shows the comparison and asks again; "아니오" then writes nothing.
    QStringList seen;
    WhenReady closer(
        [] {
            QWidget* m = QApplication::activeModalWidget();
            return m && m->objectName() == "dlgBomCompare";
        },
        [&] {
            auto* d = qobject_cast<BomCompareDialog*>(QApplication::activeModalWidget());
            seen = compareLines(d);
            seen << d->windowTitle();
            d->close();
        });
    f.env.dialogs.answerChoice(2);
    f.env.dialogs.answerChoice(1);
    QTest::mouseClick(u->btnEachBOMInput, Qt::LeftButton);
    QVERIFY(closer.fired());
    QCOMPARE(seen, expected + QStringList{"BOM 비교 - A: [QA1001] 메인보드 / B: 붙여넣은 BOM [QA1001]메인보드"});
    const QString ask = "[QA1001]메인보드이 이미 있으면 BOM을 삭제 후 삽입합니다.\r\n";
    QCOMPARE(f.env.dialogs.texts(), QStringList({ask, ask}));
    QCOMPARE(f.env.dialogs.shown().first().caption, QString("예|아니오|변경 내용 보기"));
    QCOMPARE(f.env.dialogs.unexpected(), 0);
    QCOMPARE(f.env.rows(storedSql), stored);
    QCOMPARE(f.logCount(), logsBefore);
    QCOMPARE(f.env.scalar("SELECT COUNT(*) FROM PBAProducts").toInt(), 1);

    // The same block compared with the board chosen in the list, without importing.
    f.env.dialogs.clear();
    clickEntry(u->lsbProductBOM, entryRow(u->lsbProductBOM, "[QA1001] 메인보드"));
    f.env.dialogs.answerChoice(0);
    click(w, "btnBOMCompare");
    auto* d = w->findChild<BomCompareDialog*>("dlgBomCompare");
    QVERIFY(d);
    QCOMPARE(compareLines(d), expected);
    d->close();
    QCOMPARE(f.logCount(), logsBefore);

    // Answered "예" after looking, the import writes what was shown.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    WhenReady again([] { return QApplication::activeModalWidget() != nullptr; },
                    [] { QApplication::activeModalWidget()->close(); });
    f.env.dialogs.answerChoice(2);
    f.env.dialogs.answerChoice(0);
    QTest::mouseClick(u->btnEachBOMInput, Qt::LeftButton);
    QVERIFY(again.fired());
    QCOMPARE(f.env.rows(storedSql), (QList<QVariantList>{{"L1", 1.0}, {"R1", 2.0}, {"R10", 5.0}, {"R100", 1000.0}}));
}

QTEST_MAIN(TestRecordHistory)
#include "test_record_history.moc"
