// The sales window's imports hold one transaction for the whole sheet. Another user, a connection of its own,
// holding rows the import must write ends the import after a few seconds (not the server's 50) the way "중지"
// ends it: nothing of the sheet stored, one Korean message, the window usable and the same import possible once
// the other user is done. A connection lost in the middle says so in Korean, that nothing was saved and that a
// new login is needed; after it, the import runs again.
#include "SalesFixture.h"

#include "data/DataModule.h"
#include "data/SaveConflicts.h"
#include "sales/SalesStatements.h"
#include "data/Session.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableView>

using namespace tarn;
using namespace tarn::test;

namespace {

QString fixture(const QString& name) { return QString(TARN_TEST_DATA_DIR) + "/" + name; }

struct Import
{
    bool companies = false;
    QString table;        // what the import writes and the other user holds
    QString done;         // the message of a finished import
};

Import importOf(const QString& name)
{
    if (name == "companies")
        return {true, "Coms", "거래처 4행을 넣었습니다.\r\n거래처코드가 비어 있는 1행은 건너뛰었습니다."};
    return {false, "ItemPrice", "단가 시트 입력을 마쳤습니다: 3행"};
}

TfSales* openWithSheet(SalesFixture& f, const Import& im)
{
    f.addItem({.code = "QW-100", .name = "도어락 본체", .material = 12000.0});
    f.addItem({.code = "QW-200", .name = "도어락 커버", .material = 500.0});
    f.env.exec(sales::kComsCreate);   // the table as the page makes it
    TfSales* w = f.openSales();
    if (!w)
        return nullptr;
    Ui::TfSales* u = w->ui();
    u->PageControl1->setCurrentWidget(im.companies ? static_cast<QWidget*>(u->TabSheet8) : u->TabSheet1);
    f.env.dialogs.answerOpenFile(fixture(im.companies ? "sales-companies.xlsx" : "sales-price-sheet.xlsx"));
    QTest::mouseClick(im.companies ? u->btnEachBOMInput : u->btnPriceExcelOpen, Qt::LeftButton);
    return w;
}

void startImport(TfSales* w, const Import& im)
{
    QTest::mouseClick(im.companies ? w->ui()->Button1 : w->ui()->btnPriceToItemPrice, Qt::LeftButton);
}

// What the import may have left: the rows of the table it writes, the customer prices and the change log.
QList<QVariantList> traces(const SalesFixture& f, const Import& im)
{
    QList<QVariantList> out = f.env.rows("SELECT * FROM " + im.table + " ORDER BY 1");
    out << QVariantList{f.env.scalar("SELECT COUNT(*) FROM ItemCustomerPrice"), f.logCount()};
    return out;
}

} // namespace

class TestConcurrentImports : public QObject
{
    Q_OBJECT
private slots:
    void rowsHeldByTheOtherUser_data();
    void rowsHeldByTheOtherUser();
    void connectionLostDuringTheImport_data();
    void connectionLostDuringTheImport();
};

void TestConcurrentImports::rowsHeldByTheOtherUser_data()
{
    QTest::addColumn<QString>("import");
    QTest::newRow("price sheet") << "prices";
    QTest::newRow("companies") << "companies";
}

void TestConcurrentImports::rowsHeldByTheOtherUser()
{
    QFETCH(QString, import);
    const Import im = importOf(import);
    SalesFixture f;
    TfSales* w = openWithSheet(f, im);
    QVERIFY(w);
    const auto before = traces(f, im);
    const int lockWait = f.env.programLockWait();
    f.env.dialogs.clear();

    // The other user reads the whole table to change it: every row and every gap between them is theirs.
    QSqlDatabase db = f.env.db();
    QVERIFY(db.transaction());
    {
        QSqlQuery hold(db);
        QVERIFY2(hold.exec("SELECT * FROM " + im.table + " FOR UPDATE"), qPrintable(hold.lastError().text()));
    }
    QElapsedTimer clock;
    clock.start();
    startImport(w, im);
    const qint64 waited = clock.elapsed();
    QVERIFY(db.rollback());

    QVERIFY2(waited < 10000, qPrintable(QString::number(waited)));
    QCOMPARE(f.env.dialogs.errors(), QStringList{lockConflictMessage()});
    QCOMPARE(traces(f, im), before);
    QCOMPARE(f.env.programLockWait(), lockWait);
    QVERIFY(!f.env.dm()->inTransaction());
    QVERIFY(!w->findChild<QLabel*>("lbeBusyStatus"));   // the import is over

    // The other user is done: the same import runs through.
    f.env.dialogs.clear();
    startImport(w, im);
    QCOMPARE(f.env.dialogs.errors(), QStringList{});
    QCOMPARE(f.env.dialogs.lastText(), im.done);
}

void TestConcurrentImports::connectionLostDuringTheImport_data()
{
    rowsHeldByTheOtherUser_data();
}

void TestConcurrentImports::connectionLostDuringTheImport()
{
    QFETCH(QString, import);
    const Import im = importOf(import);
    SalesFixture f;
    TfSales* w = openWithSheet(f, im);
    QVERIFY(w);
    const auto before = traces(f, im);
    f.env.dialogs.clear();
    const qint64 id = f.env.dm()->connectionId();
    QVERIFY(id > 0);

    // The server drops this client's link while the sheet is being written.
    WhenReady during([&] { return f.env.dm()->inTransaction(); },
                     [&] {
                         QSqlQuery kill(f.env.db());
                         QVERIFY2(kill.exec("KILL " + QString::number(id)), qPrintable(kill.lastError().text()));
                     });
    startImport(w, im);
    QVERIFY(during.fired());

    const QStringList errors = f.env.dialogs.errors();
    QCOMPARE(errors, QStringList{connectionLostMessage()});
    QVERIFY2(errors[0].contains("다시 로그인") && !errors[0].contains("gone away") && !errors[0].contains("Lost"),
             qPrintable(errors[0]));
    QCOMPARE(traces(f, im), before);
    QVERIFY(!w->findChild<QLabel*>("lbeBusyStatus"));
    QTest::qWait(700);   // the connection watch
    QVERIFY(!session::DBLOGIN_OK);

    // Logged in again, the same import runs through.
    QVERIFY(f.env.login(kUser, kPassword));
    f.env.dialogs.clear();
    startImport(w, im);
    QCOMPARE(f.env.dialogs.errors(), QStringList{});
    QCOMPARE(f.env.dialogs.lastText(), im.done);
}

QTEST_MAIN(TestConcurrentImports)
#include "test_concurrent_imports.moc"
