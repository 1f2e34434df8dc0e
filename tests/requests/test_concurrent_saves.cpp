// Two users on one server, the second one a connection of its own: the request pages of both windows
// (자재불출요청서 of the board and product windows, 구매의뢰서 of the product window) save what this user changed
// and nothing else, never bring back a request the other user deleted, name the rows where both changed the same
// column, and meet a request the other user is still saving with a short wait and one Korean message.
#include "../product/ProductFixture.h"
#include "RequestFixture.h"

#include "data/SaveConflicts.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QTabWidget>
#include <QSqlError>
#include <QSqlQuery>

#include <memory>

using namespace tarn;
using namespace tarn::test;

namespace {

// One request page as the cases drive it: which window, which table, which columns.
struct PageKind
{
    bool board = false;       // board window (chips) or product window (ERP items)
    bool purchase = false;    // 구매의뢰서 or 자재불출요청서
    QString table;
    QString key;
    QString quantityField;
    QString remarkField;
    QString completeField;
    int quantityCol = 0;
    int remarkCol = 0;
    const char* tab = nullptr;
    const char* grid = nullptr;
    const char* apply = nullptr;
};

PageKind pageKind(const QString& name)
{
    if (name == "board issue")
        return {true, false, "ChipBulChul", "bulNo", "bulQtn", "bulRemark", "bulComplete", 7, 17,
                "tabBulChulRequest", "astgBulChulRequest", "btnBulChulApply"};
    if (name == "product issue")
        return {false, false, "ItemBulChul", "bulNo", "bulQtn", "bulRemark", "bulComplete", 6, 15,
                "tabBulChulRequest", "astgBulChulRequest", "btnBulChulApply"};
    return {false, true, "ItemRequest", "buyNo", "buyQtn", "buyRemark", "buyComplete", 6, 15, "tabGuMeaRequest",
            "astgGuMaeRequest", "btnGuMeaApply"};
}

// The logged-in user of the window, two stored requests R1 and R2, and the other user's own connection.
struct TwoUsers
{
    PageKind kind;
    std::unique_ptr<BoardFixture> board;
    std::unique_ptr<ProductFixture> product;
    QWidget* w = nullptr;
    StringGrid* g = nullptr;
    qint64 r1 = 0;
    qint64 r2 = 0;

    explicit TwoUsers(const QString& name) : kind(pageKind(name))
    {
        if (kind.board) {
            board = std::make_unique<BoardFixture>();
            seedChips(*board);
            r1 = addIssue(*board, {.code = "RES-0001", .remark = "처음"});
            r2 = addIssue(*board, {.code = "CAP-0100", .remark = "처음"});
            w = board->open();
        } else {
            product = std::make_unique<ProductFixture>();
            product->addItem({.code = "BOLT-01", .name = "볼트"});
            product->addItem({.code = "NUT-01", .name = "너트"});
            for (const char* code : {"BOLT-01", "NUT-01"}) {
                if (kind.purchase)
                    env().exec("INSERT INTO ItemRequest (buyCode, buyName, buyQtn, buyDate, buyAskPerson, "
                               "buyGuMeaPerson, buyComplete, buyRemark) VALUES (?, '이름', 5, ?, '김철수', '이구매', 0, "
                               "'처음')",
                               {QString(code), QDate::currentDate()});
                else
                    env().exec("INSERT INTO ItemBulChul (bulCode, bulName, bulQtn, bulDate, bulAskPerson, "
                               "bulReqPerson, bulComplete, bulRemark) VALUES (?, '이름', 10, ?, '김철수', '박창고', 0, "
                               "'처음')",
                               {QString(code), QDate::currentDate()});
            }
            r1 = env().scalar("SELECT MIN(" + kind.key + ") FROM " + kind.table).toLongLong();
            r2 = env().scalar("SELECT MAX(" + kind.key + ") FROM " + kind.table).toLongLong();
            w = product->open();
        }
        if (!w)
            return;
        auto* pages = w->findChild<QTabWidget*>("PageControl1");
        pages->setCurrentWidget(named(w, kind.tab));
        // Completed requests stay listed: the other user's completion must not take a row out of the list.
        named<QComboBox>(w, kind.purchase ? "cbbGuMeaCompleted" : "cbbBulChulCompleted")->setCurrentText("전체");
        click(w, kind.purchase ? "btnGuMeaSearch" : "btnBulChulSearch");
        g = named<StringGrid>(w, kind.grid);
    }

    TestEnv& env() const { return board ? board->env : product->env; }
    int row(qint64 no) const { return findRow(g, 0, QString::number(no)); }
    // What the other user runs on their own connection.
    void other(const QString& sql) const
    {
        QSqlQuery q(env().db());
        QVERIFY2(q.exec(sql), qPrintable(q.lastError().text()));
    }
    QVariant stored(qint64 no, const QString& field) const
    {
        return env().scalar("SELECT " + field + " FROM " + kind.table + " WHERE " + kind.key + " = ?", {no});
    }
    int count() const { return env().scalar("SELECT COUNT(*) FROM " + kind.table).toInt(); }
    void apply() const
    {
        env().dialogs.answerQuestion(true);
        click(w, kind.apply);
    }
    // The messages after the save question.
    QStringList messages() const { return env().dialogs.messages(); }
};

void addKinds()
{
    QTest::addColumn<QString>("page");
    for (const char* name : {"board issue", "product issue", "product purchase"})
        QTest::newRow(name) << QString(name);
}

} // namespace

class TestConcurrentSaves : public QObject
{
    Q_OBJECT
private slots:
    void untouchedColumnsKeepTheOtherUsersWork_data() { addKinds(); }
    void untouchedColumnsKeepTheOtherUsersWork();
    void requestDeletedMeanwhileStaysDeleted_data() { addKinds(); }
    void requestDeletedMeanwhileStaysDeleted();
    void bothChangedOneColumnTheLaterWinsAndIsNamed_data() { addKinds(); }
    void bothChangedOneColumnTheLaterWinsAndIsNamed();
    void requestHeldByTheOtherUser_data() { addKinds(); }
    void requestHeldByTheOtherUser();
};

// The other user records the issue (quantity, completion) while this user has the list open and edits only the
// remark: the remark is stored beside the other user's values, nothing is said.
void TestConcurrentSaves::untouchedColumnsKeepTheOtherUsersWork()
{
    QFETCH(QString, page);
    TwoUsers t(page);
    QVERIFY(t.g);
    const int row = t.row(t.r1);
    QVERIFY(row > 0);
    const QString quantity = t.kind.board ? "bulBulChulQtn" : t.kind.quantityField;
    t.other("UPDATE " + t.kind.table + " SET " + quantity + " = 7, " + t.kind.completeField + " = 1 WHERE " +
            t.kind.key + " = " + QString::number(t.r1));
    typeIntoCell(t.g, t.kind.remarkCol, row, "이쪽 비고");
    QVERIFY(t.g->getCheckBoxState(0, row));
    t.apply();

    QCOMPARE(t.stored(t.r1, t.kind.remarkField).toString(), QString("이쪽 비고"));
    QCOMPARE(t.stored(t.r1, quantity).toDouble(), 7.0);
    QCOMPARE(t.stored(t.r1, t.kind.completeField).toInt(), 1);
    QCOMPARE(t.messages(), QStringList{});
    QCOMPARE(t.env().dialogs.errors(), QStringList{});
    // Saving the same row again without a new edit writes nothing over the other user's values.
    t.other("UPDATE " + t.kind.table + " SET " + quantity + " = 8 WHERE " + t.kind.key + " = " +
            QString::number(t.r1));
    const int again = t.row(t.r1);
    t.g->setCheckBoxState(0, again, true);
    t.apply();
    QCOMPARE(t.stored(t.r1, quantity).toDouble(), 8.0);
    QCOMPARE(t.env().dialogs.errors(), QStringList{});
}

// The other user deletes a request this user is editing: it is not inserted again under a new number; the
// message names it, and the other ticked row is saved.
void TestConcurrentSaves::requestDeletedMeanwhileStaysDeleted()
{
    QFETCH(QString, page);
    TwoUsers t(page);
    QVERIFY(t.g);
    const int row1 = t.row(t.r1), row2 = t.row(t.r2);
    QVERIFY(row1 > 0 && row2 > 0);
    t.other("DELETE FROM " + t.kind.table + " WHERE " + t.kind.key + " = " + QString::number(t.r1));
    typeIntoCell(t.g, t.kind.quantityCol, row1, "25");
    typeIntoCell(t.g, t.kind.remarkCol, row2, "두 번째");
    QVERIFY(t.g->getCheckBoxState(0, row1) && t.g->getCheckBoxState(0, row2));
    t.apply();

    QCOMPARE(t.count(), 1);
    QCOMPARE(t.stored(t.r2, t.kind.remarkField).toString(), QString("두 번째"));
    const QStringList messages = t.messages();
    QCOMPARE(messages.size(), 1);
    QVERIFY2(messages[0].contains("NO " + QString::number(t.r1)) && messages[0].contains("다른 사용자가 삭제한"),
             qPrintable(messages[0]));
    QVERIFY2(!messages[0].contains("NO " + QString::number(t.r2)), qPrintable(messages[0]));
    QCOMPARE(t.env().dialogs.errors(), QStringList{});
}

// Both users change the remark of one request: the later save is stored, and the message after it names the row
// and the column.
void TestConcurrentSaves::bothChangedOneColumnTheLaterWinsAndIsNamed()
{
    QFETCH(QString, page);
    TwoUsers t(page);
    QVERIFY(t.g);
    const int row1 = t.row(t.r1), row2 = t.row(t.r2);
    t.other("UPDATE " + t.kind.table + " SET " + t.kind.remarkField + " = '저쪽 비고', " + t.kind.quantityField +
            " = 99 WHERE " + t.kind.key + " = " + QString::number(t.r1));
    typeIntoCell(t.g, t.kind.remarkCol, row1, "이쪽 비고");
    typeIntoCell(t.g, t.kind.remarkCol, row2, "두 번째");
    t.apply();

    QCOMPARE(t.stored(t.r1, t.kind.remarkField).toString(), QString("이쪽 비고"));
    QCOMPARE(t.stored(t.r1, t.kind.quantityField).toDouble(), 99.0);   // not changed here: the other user's
    QCOMPARE(t.stored(t.r2, t.kind.remarkField).toString(), QString("두 번째"));
    const QStringList messages = t.messages();
    QCOMPARE(messages.size(), 1);
    QVERIFY2(messages[0].contains("다른 사용자도 같은 칸") && messages[0].contains("NO " + QString::number(t.r1)) &&
                 messages[0].contains("비고"),
             qPrintable(messages[0]));
    QVERIFY2(!messages[0].contains("NO " + QString::number(t.r2)), qPrintable(messages[0]));
}

// The other user's save of one of the ticked requests has not ended: the window waits a few seconds, not the
// server's 50, says in Korean that nothing was saved, keeps its edits and its own lock wait; once the other
// user is done, the same press saves both rows.
void TestConcurrentSaves::requestHeldByTheOtherUser()
{
    QFETCH(QString, page);
    TwoUsers t(page);
    QVERIFY(t.g);
    const int row1 = t.row(t.r1), row2 = t.row(t.r2);
    typeIntoCell(t.g, t.kind.remarkCol, row1, "첫 번째");
    typeIntoCell(t.g, t.kind.remarkCol, row2, "두 번째");
    const int lockWait = t.env().programLockWait();

    QSqlDatabase db = t.env().db();
    QVERIFY(db.transaction());
    t.other("UPDATE " + t.kind.table + " SET " + t.kind.remarkField + " = '저쪽' WHERE " + t.kind.key + " = " +
            QString::number(t.r2));
    QElapsedTimer clock;
    clock.start();
    t.apply();
    const qint64 waited = clock.elapsed();
    QVERIFY(db.rollback());

    QVERIFY2(waited < 10000, qPrintable(QString::number(waited)));
    QCOMPARE(t.env().dialogs.errors(), QStringList{lockConflictMessage()});
    QCOMPARE(t.stored(t.r1, t.kind.remarkField).toString(), QString("처음"));
    QCOMPARE(t.stored(t.r2, t.kind.remarkField).toString(), QString("처음"));
    QCOMPARE(t.env().programLockWait(), lockWait);
    QCOMPARE(t.g->cells(t.kind.remarkCol, row1), QString("첫 번째"));
    QVERIFY(t.g->getCheckBoxState(0, row1) && t.g->getCheckBoxState(0, row2));

    t.env().dialogs.clear();
    t.apply();
    QCOMPARE(t.env().dialogs.errors(), QStringList{});
    QCOMPARE(t.stored(t.r1, t.kind.remarkField).toString(), QString("첫 번째"));
    QCOMPARE(t.stored(t.r2, t.kind.remarkField).toString(), QString("두 번째"));
}

QTEST_MAIN(TestConcurrentSaves)
#include "test_concurrent_saves.moc"
