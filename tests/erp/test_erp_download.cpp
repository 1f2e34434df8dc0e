// The main window's two ERP downloads against the stand-in server and the test database: what is asked for,
// what lands in ECOUNTItem, how a run stops, and how every failure surfaces.

#include "ErpStandin.h"
#include "TestEnv.h"
#include "WindowDriving.h"

#include "data/Session.h"
#include "app/TfDBMasterMain.h"
#include "data/DataModule.h"
#include "erp/ErpData.h"
#include "erp/ErpDownload.h"
#include "erp/ErpSession.h"
#include "platform/Guard.h"
#include "sales/TfSales.h"

#include "ui_TfDBMasterMain.h"
#include "ui_TfSales.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;
using tarn::test::ErpStandin;
using tarn::test::TestEnv;
using tarn::test::WhenReady;
namespace session = tarn::session;

namespace {

// The endpoint paths of the item and stock requests, used to pick recorded requests out of m_erp.
const QString kItemPath = u"/OAPI/V2/InventoryBasic/GetBasicProductsList"_s;
const QString kStockPath = u"/OAPI/V2/InventoryBalance/GetListInventoryBalanceStatus"_s;
// The exact confirmation text of the item download, "\r\n" included; dialog texts are compared
// with it character for character.
const QString kItemConfirm =
    u"이카운트에서 품목을 다운로드하여 DB에 넣겠습니까? \r\n1번만 사용이 가능하며, 시간은 약 10분 정도 소요됩니다."_s;
const QString kStockConfirm = u"이카운트에서 재고을 다운로드하여 DB에 넣겠습니까?\r\n시간은 약 10분 정도 소요됩니다."_s;
// Shown after the confirmation when either the database login flag or the ERP login flag is false.
const QString kNotLoggedIn = u"로그인이 되지 않았습니다"_s;
const QString kStopped = u"중지되었습니다."_s;

// The third argument of ErpStandin::item is the product type. Two items have type 2 and one has
// type 7. Sorted by code, the list matches the "A : 전체" row of itemsByType.
QJsonArray sevenItems()
{
    return {ErpStandin::item(u"R-0"_s, u"칩저항 10kΩ"_s, u"0"_s), ErpStandin::item(u"P-1"_s, u"온도조절기"_s, u"1"_s),
            ErpStandin::item(u"B-1"_s, u"메인보드 PBA"_s, u"2"_s), ErpStandin::item(u"B-2"_s, u"전원보드 PBA"_s, u"2"_s),
            ErpStandin::item(u"G-3"_s, u"전원어댑터"_s, u"3"_s), ErpStandin::item(u"S-4"_s, u"방열패드"_s, u"4"_s),
            ErpStandin::item(u"X-7"_s, u"설치비"_s, u"7"_s)};
}

QByteArray bodyBytes(const QJsonObject& request)
{
    // m_erp records each body as base64. Decoding it back to raw bytes lets a test compare the
    // exact JSON sent.
    return QByteArray::fromBase64(request.value(u"bodyBase64"_s).toString().toLatin1());
}

// Collects cell c of every row as text, keeping row order. QVariantList::value gives an empty
// QVariant, and so empty text, for a row shorter than c + 1.
QStringList column(const QList<QVariantList>& rows, int c = 0)
{
    QStringList out;
    for (const QVariantList& r : rows)
        out << r.value(c).toString();
    return out;
}

} // namespace

class TestErpDownload : public QObject
{
    Q_OBJECT

    ErpStandin m_erp;

    // The session state after a database login and an ERP login made on erp's request object.
    void logIn(TestEnv& env, tarn::ErpSession& erp)
    {
        // Only ensureOpen touches the database here; the login flag is set directly, without going
        // through the window's login.
        env.dm()->ensureOpen();
        session::DBLOGIN_OK = true;
        // EcountLogin sends its request on erp's request object. The download tests rely on that
        // object, because it keeps the credential parameters.
        session::SESSIONID = erp.EcountLogin();
        QCOMPARE(session::SESSIONID.size(), 32);
        session::ECOUNTLOGIN_OK = true;
        // Dropping the login's request lets the tests count only the requests that the downloads
        // send.
        QVERIFY(m_erp.clearRequests());
    }

    // What the user sees never carries the API key, and the downloads leave no change-log row.
    void checkNoSecretAndNoLog(TestEnv& env)
    {
        for (const QString& text : env.dialogs.texts())
            QVERIFY2(!text.contains(ErpStandin::apiCertKey()), qPrintable(text));
        // Logging must stay empty, because no download may add a change-log row.
        QCOMPARE(env.scalar(u"select count(*) from Logging"_s).toInt(), 0);
    }

    int itemRows(TestEnv& env) { return env.scalar(u"select count(*) from ECOUNTItem"_s).toInt(); }

    void addRow(TestEnv& env, const QString& code, const QString& name, const QVariant& balance, const QString& place)
    {
        // Only four columns are given; every other column takes the table's default. A null
        // QVariant balance stores NULL.
        env.exec(u"insert into ECOUNTItem (PROD_CD, PROD_DES, BAL_QTY, CHANGGO) values (?, ?, ?, ?)"_s,
                 {code, name, balance, place});
    }

private slots:
    void initTestCase() { QVERIFY2(m_erp.start(), qPrintable(m_erp.errorText())); }

    void init()
    {
        // Resets m_erp for each test function: no fault, faults on every endpoint, the seven items
        // and no balances. The missingIndex and missingField values act only when a test turns on
        // the missingfield fault.
        QVERIFY2(m_erp.control({{u"fault"_s, u"none"_s}, {u"faultOn"_s, u"all"_s}, {u"missingIndex"_s, 1},
                                {u"missingField"_s, u"UNIT"_s}, {u"items"_s, sevenItems()},
                                {u"balances"_s, QJsonArray()}, {u"clearRequests"_s, true}}),
                 qPrintable(m_erp.errorText()));
    }

    void cleanupTestCase() { m_erp.stop(); }

    void itemsByType_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<bool>("typed");         // typed into the box by hand instead of chosen
        // An empty but non-null text (u""_s) means PROD_TYPE is sent as "" for all types. A null
        // QString means no request is expected at all.
        QTest::addColumn<QString>("sentType");   // PROD_TYPE sent; null: no request at all
        QTest::addColumn<QStringList>("codes");
        QTest::newRow("A : 전체") << u"A : 전체"_s << false << u""_s
                                  << QStringList{u"B-1"_s, u"B-2"_s, u"G-3"_s, u"P-1"_s, u"R-0"_s, u"S-4"_s, u"X-7"_s};
        QTest::newRow("2 : 반제품") << u"2 : 반제품"_s << false << u"2"_s << QStringList{u"B-1"_s, u"B-2"_s};
        QTest::newRow("7 : 무형상품") << u"7 : 무형상품"_s << false << u"7"_s << QStringList{u"X-7"_s};
        // A hand-typed "9", a lower-case "a" or an empty entry must lead to no request and no
        // message beyond the confirmation.
        QTest::newRow("typed 9") << u"9 : 기타"_s << true << QString() << QStringList();
        QTest::newRow("typed lower-case a") << u"a : 전체"_s << true << QString() << QStringList();
        QTest::newRow("typed empty") << u""_s << true << QString() << QStringList();
    }

    // The type entry's first character picks the request; anything else does nothing and says nothing.
    void itemsByType()
    {
        QFETCH(QString, entry);
        QFETCH(bool, typed);
        QFETCH(QString, sentType);
        QFETCH(QStringList, codes);
        TestEnv env;
        tarn::ErpSession erp(m_erp.settings());
        logIn(env, erp);
        auto* w = env.mainWindow();
        QComboBox* cbb = w->ui()->cbbProType;
        if (typed) {
            // An editable box accepts free text that is not among its items. Chosen rows instead
            // pick an existing item by its text.
            cbb->setEditable(true);
            cbb->setEditText(entry);
        } else {
            cbb->setCurrentIndex(cbb->findText(entry));
        }
        // Confirms that the entry really reached the box; findText returning -1 would leave other
        // text there.
        QCOMPARE(cbb->currentText(), entry);

        session::Stop_flg = true; // left over from an earlier stop: cleared at the start
        // Queues a Yes for the confirmation question that the click asks next.
        env.dialogs.answerQuestion(true);
        tarn::guard(w, [&] { tarn::btnItemInsertDBClick(w, erp, cbb, w->ui()->pgbItemInsertDB); });

        // Even when no request follows, the confirmation is the only dialog shown, so the question
        // comes before the entry is checked.
        QCOMPARE(env.dialogs.texts(), QStringList{kItemConfirm});
        QCOMPARE(env.dialogs.shown().first().icon, tarn::DialogIcon::Question);
        // Stop_flg must be cleared, and no override cursor left behind, even on the path that
        // sends nothing.
        QVERIFY(!session::Stop_flg);
        QVERIFY(!QApplication::overrideCursor());
        const QJsonObject request = m_erp.lastRequest(kItemPath);
        if (sentType.isNull()) {
            QVERIFY(request.isEmpty());
            QCOMPARE(m_erp.requests().size(), 0);
            QCOMPARE(itemRows(env), 0);
            return;
        }
        QCOMPARE(request.value(u"method"_s).toString(), u"POST"_s);
        // The body must be exactly this compact JSON, with PROD_CD empty and the type's first
        // character.
        QCOMPARE(bodyBytes(request), "{\"PROD_CD\":\"\",\"PROD_TYPE\":\"" + sentType.toLatin1() + "\"}");
        QCOMPARE(ErpStandin::queryValues(request, u"SESSION_ID"_s), QStringList{session::SESSIONID});
        // The login's request object is reused: it still carries the credential parameters.
        QCOMPARE(ErpStandin::queryValues(request, u"COM_CODE"_s), QStringList{ErpStandin::comCode()});
        QCOMPARE(ErpStandin::queryValues(request, u"API_CERT_KEY"_s), QStringList{ErpStandin::apiCertKey()});
        // The request object keeps the body of its last request, here the download's.
        QCOMPARE(erp.request().body(), bodyBytes(request));

        QCOMPARE(column(env.rows(u"select PROD_CD from ECOUNTItem order by PROD_CD"_s)), codes);
        QProgressBar* bar = w->ui()->pgbItemInsertDB;
        QCOMPARE(bar->minimum(), 0);
        // The bar runs from 0 to the last record's index and ends there; for example, two codes
        // give maximum 1 and value 1. It is checked only when more than one code is written.
        if (codes.size() > 1) {
            QCOMPARE(bar->maximum(), codes.size() - 1);
            QCOMPARE(bar->value(), codes.size() - 1);
        }
        checkNoSecretAndNoLog(env);
    }

    void gates_data()
    {
        QTest::addColumn<bool>("stock");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<bool>("db");
        QTest::addColumn<bool>("ecount");
        QTest::addColumn<QStringList>("texts");
        // For each download there are four rows. The confirmation is always the first text, and
        // kNotLoggedIn follows it only when the answer is Yes, so the question comes before the
        // login check.
        for (bool stock : {false, true}) {
            const QString confirm = stock ? kStockConfirm : kItemConfirm;
            const char* which = stock ? "stock" : "items";
            QTest::addRow("%s: answered No", which) << stock << false << true << true << QStringList{confirm};
            QTest::addRow("%s: no database login", which)
                << stock << true << false << true << QStringList{confirm, kNotLoggedIn};
            QTest::addRow("%s: no ERP login", which)
                << stock << true << true << false << QStringList{confirm, kNotLoggedIn};
            QTest::addRow("%s: neither", which) << stock << true << false << false << QStringList{confirm, kNotLoggedIn};
        }
    }

    // No request and no write unless the user says Yes while logged in to both.
    void gates()
    {
        QFETCH(bool, stock);
        QFETCH(bool, answer);
        QFETCH(bool, db);
        QFETCH(bool, ecount);
        QFETCH(QStringList, texts);
        TestEnv env;
        tarn::ErpSession erp(m_erp.settings());
        // A real login is made first, so a valid session exists; then the row's flags replace the
        // login state.
        logIn(env, erp);
        addRow(env, u"R-0"_s, u"옛 이름"_s, 1.0, QString());
        // A stored row and a balance for it are prepared, so any write would be visible: a stock
        // write would turn BAL_QTY 1.0 into 5.
        QVERIFY(m_erp.setBalances({QJsonObject{{u"PROD_CD"_s, u"R-0"_s}, {u"BAL_QTY"_s, 5}}}));
        session::DBLOGIN_OK = db;
        session::ECOUNTLOGIN_OK = ecount;
        // Set beforehand to check that a run refused at its gate still clears the flag.
        session::Stop_flg = true;
        auto* w = env.mainWindow();
        env.dialogs.answerQuestion(answer);
        tarn::ErpStockRequest stockRequest(m_erp.settings());
        tarn::guard(w, [&] {
            if (stock)
                tarn::Button4Click(w, stockRequest, w->ui()->pgbItemInsertDB);
            else
                tarn::btnItemInsertDBClick(w, erp, w->ui()->cbbProType, w->ui()->pgbItemInsertDB);
        });
        QCOMPARE(env.dialogs.texts(), texts);
        QVERIFY(!session::Stop_flg);
        // No gated run may reach m_erp, and the row keeps its old name and balance.
        QCOMPARE(m_erp.requests().size(), 0);
        QCOMPARE(env.rows(u"select PROD_CD, PROD_DES, BAL_QTY from ECOUNTItem"_s),
                 (QList<QVariantList>{{u"R-0"_s, u"옛 이름"_s, 1.0}}));
    }

    // Known codes are updated in all 82 columns and keep BAL_QTY and CHANGGO; new ones are inserted with the
    // columns' defaults there; values are stored as the ERP's texts.
    void itemsInsertAndUpdate()
    {
        TestEnv env;
        // The 82 field names, in the same order as the table columns they are selected by below.
        const QStringList& fields = tarn::ecountItemFields();
        QCOMPARE(fields.size(), 82);
        QJsonObject full;
        QStringList expected;
        for (qsizetype i = 0; i < fields.size(); ++i) {
            // Each field gets a distinct text built from its 1-based index and its name; the 3rd
            // field, named X, would get "값3-X".
            full.insert(fields[i], u"값%1-%2"_s.arg(i + 1).arg(fields[i]));
            expected << u"값%1-%2"_s.arg(i + 1).arg(fields[i]);
        }
        // Replaces one field in the answer together with its expected stored text. The cases below
        // show values stored as their JSON text: null as "null", 1500 as "1500", 12.5 as "12.5"
        // and true as "true". Quotes, tabs and backslashes are kept as they are.
        auto set = [&](const QString& field, const QJsonValue& v, const QString& stored) {
            full.insert(field, v);
            expected[fields.indexOf(field)] = stored;
        };
        set(u"PROD_CD"_s, u"B-1"_s, u"B-1"_s);
        set(u"PROD_DES"_s, u"메인보드 \"V2\" PBA\t\\끝"_s, u"메인보드 \"V2\" PBA\t\\끝"_s);
        set(u"REMARKS"_s, QJsonValue::Null, u"null"_s);
        set(u"IN_PRICE"_s, 1500, u"1500"_s);
        set(u"OUT_PRICE"_s, 12.5, u"12.5"_s);
        set(u"QC_YN"_s, true, u"true"_s);
        set(u"SIZE_DES"_s, u""_s, u""_s);
        // The second item is expected, by the N-1 check below, to come from ErpStandin::item with
        // UNIT "EA", PROD_TYPE "0" and an empty REMARKS.
        QVERIFY(m_erp.setItems({full, ErpStandin::item(u"N-1"_s, u"새 품목"_s, u"0"_s)}));

        tarn::ErpSession erp(m_erp.settings());
        logIn(env, erp);
        // B-1 already exists with a balance and a place that the update must keep. OTHER is not in
        // the answer and must stay as it is.
        addRow(env, u"B-1"_s, u"옛 이름"_s, 7.5, u"A-3 선반"_s);
        addRow(env, u"OTHER"_s, u"다른 품목"_s, 2.0, u"B-1 선반"_s);
        auto* w = env.mainWindow();
        for (int run = 0; run < 2; ++run) { // a second run updates both, adding nothing
            env.dialogs.answerQuestion(true);
            tarn::guard(w, [&] { tarn::btnItemInsertDBClick(w, erp, w->ui()->cbbProType, w->ui()->pgbItemInsertDB); });
            // Each run adds exactly one dialog text, its confirmation.
            QCOMPARE(env.dialogs.texts().size(), run + 1);

            // The 82 fields are followed by BAL_QTY and CHANGGO, so those two are cells 82 and 83.
            const QList<QVariantList> rows =
                env.rows(u"select "_s + fields.join(u", "_s) + u", BAL_QTY, CHANGGO from ECOUNTItem where PROD_CD = 'B-1'"_s);
            QCOMPARE(rows.size(), 1);
            for (qsizetype i = 0; i < fields.size(); ++i)
                QCOMPARE(rows[0][i].toString(), expected[i]);
            QCOMPARE(rows[0][82].toDouble(), 7.5);
            QCOMPARE(rows[0][83].toString(), u"A-3 선반"_s);

            // The new N-1 row has NULL BAL_QTY and CHANGGO, so each "is null" test gives 1.
            QCOMPARE(env.rows(u"select PROD_DES, UNIT, PROD_TYPE, REMARKS, BAL_QTY is null, CHANGGO is null "
                              "from ECOUNTItem where PROD_CD = 'N-1'"_s),
                     (QList<QVariantList>{{u"새 품목"_s, u"EA"_s, u"0"_s, u""_s, 1, 1}}));
            QCOMPARE(env.rows(u"select PROD_DES, BAL_QTY, CHANGGO from ECOUNTItem where PROD_CD = 'OTHER'"_s),
                     (QList<QVariantList>{{u"다른 품목"_s, 2.0, u"B-1 선반"_s}}));
            // B-1, N-1 and OTHER are the only rows in both runs; the second run adds nothing.
            QCOMPARE(itemRows(env), 3);
        }
        checkNoSecretAndNoLog(env);
    }

    // A row the server refuses is skipped without a word; the others are written.
    void itemsRefusedRowSkipped()
    {
        TestEnv env;
        // The 300-character code is refused by the server, so the middle item fails to write.
        const QString tooLong(300, u'X'); // longer than the code column
        QVERIFY(m_erp.setItems({ErpStandin::item(u"A-1"_s, u"첫째"_s, u"0"_s), ErpStandin::item(tooLong, u"너무 긴 코드"_s, u"0"_s),
                                ErpStandin::item(u"A-3"_s, u"셋째"_s, u"0"_s)}));
        tarn::ErpSession erp(m_erp.settings());
        logIn(env, erp);
        auto* w = env.mainWindow();
        env.dialogs.answerQuestion(true);
        tarn::guard(w, [&] { tarn::btnItemInsertDBClick(w, erp, w->ui()->cbbProType, w->ui()->pgbItemInsertDB); });
        // The refused item brings no error dialog; the confirmation stays the only text.
        QCOMPARE(env.dialogs.texts(), QStringList{kItemConfirm});
        QCOMPARE(column(env.rows(u"select PROD_CD from ECOUNTItem order by PROD_CD"_s)), (QStringList{u"A-1"_s, u"A-3"_s}));
        // The bar ends at 2, the last of three indexes, so it also advanced over the refused item.
        QCOMPARE(w->ui()->pgbItemInsertDB->value(), 2);
    }

    void itemsSetBasedAsPerItem_data()
    {
        QTest::addColumn<QString>("setup"); // run on the test's schema before both runs
        QTest::addColumn<bool>("setBased"); // whether some batch is expected to go set-based
        QTest::newRow("text columns") << QString() << true;
        // With IN_PRICE as a number column, text such as "1,500" or "abc" is handled differently
        // from the text columns.
        QTest::newRow("an older table with a number column") << u"ALTER TABLE ECOUNTItem MODIFY IN_PRICE DOUBLE NULL"_s
                                                             << true;
        // SIGNAL SQLSTATE '45000' makes the insert of T-9 fail, like a server refusal, while every
        // other code is accepted.
        QTest::newRow("a trigger refusing one item")
            << u"CREATE TRIGGER refuseT9 BEFORE INSERT ON ECOUNTItem FOR EACH ROW IF NEW.PROD_CD = 'T-9' THEN "
               u"SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'refused'; END IF"_s
            << true;
    }

    // The download writes batches with a few set-based statements; the table afterwards is exactly what one
    // look-up and one write per item leave on the same answer and the same starting table: codes met twice in
    // the answer (the later values, the first place), codes differing only in letter case or a trailing blank,
    // codes stored twice, text that is no number in number-like columns, a code too long for its column, an item
    // a trigger refuses; BAL_QTY and CHANGGO untouched; the rows in the same order.
    void itemsSetBasedAsPerItem()
    {
        QFETCH(QString, setup);
        QFETCH(bool, setBased);
        TestEnv env;
        if (!setup.isEmpty())
            env.exec(setup);
        // Every test item has product type "0", the given IN_PRICE text and OUT_PRICE "12.5".
        auto item = [](const QString& code, const QString& name, const QString& inPrice) {
            QJsonObject o = ErpStandin::item(code, name, u"0"_s);
            o.insert(u"IN_PRICE"_s, inPrice);
            o.insert(u"OUT_PRICE"_s, u"12.5"_s);
            return o;
        };
        // In order: A-1 twice, B-1 already stored, b-1 differing only in case, and "C-1 " with a
        // trailing blank beside the stored C-1. Then D-1 with a non-number first and a number
        // later, and E-1 the other way round. DUP is stored twice, the trigger refuses T-9, and
        // F-1 has an empty price.
        QJsonArray answer{item(u"A-1"_s, u"첫째"_s, u"100"_s),
                          item(u"B-1"_s, u"새 이름"_s, u"1,500"_s),
                          item(u"b-1"_s, u"소문자"_s, u"200"_s),
                          item(u"A-1"_s, u"다시 첫째"_s, u"300"_s),
                          item(u"C-1 "_s, u"뒤 공백"_s, u"400"_s),
                          item(u"D-1"_s, u"숫자 아님 먼저"_s, u"abc"_s),
                          item(u"D-1"_s, u"숫자 나중"_s, u"0.0625"_s),
                          item(u"E-1"_s, u"숫자 먼저"_s, u"1234.567"_s),
                          item(u"E-1"_s, u"숫자 아님 나중"_s, u"xyz"_s),
                          item(u"DUP"_s, u"두 줄"_s, u"-5"_s),
                          item(u"T-9"_s, u"트리거"_s, u"1"_s),
                          item(u"F-1"_s, u"빈 값"_s, QString())};
        // N-1 adds a JSON null in a text field and a JSON number in MIN_QTY.
        QJsonObject nulls = item(u"N-1"_s, u"null 값"_s, u"7"_s);
        nulls.insert(u"REMARKS"_s, QJsonValue::Null);
        nulls.insert(u"MIN_QTY"_s, 12.5);
        answer.append(nulls);
        // Enough plain items after the first batch that a later batch holds nothing the server refuses.
        for (int i = 0; i < 400; ++i)
            answer.append(item(u"G%1"_s.arg(i, 4, 10, QLatin1Char('0')), u"채움"_s, QString::number(i)));
        // The too-long code sits near the end, after the fillers, and Z-1 follows it as the last
        // item.
        answer.append(item(QString(300, u'X'), u"너무 긴 코드"_s, u"1"_s));
        answer.append(item(u"Z-1"_s, u"끝"_s, u"1"_s));
        QVERIFY(m_erp.setItems(answer));
        tarn::ErpSession erp(m_erp.settings());
        logIn(env, erp);

        // Both runs start from the same table, DUP stored twice included, so the two results can
        // be compared row by row.
        auto startingTable = [&] {
            env.exec(u"delete from ECOUNTItem"_s);
            addRow(env, u"B-1"_s, u"옛 이름"_s, 7.5, u"A-3 선반"_s);
            addRow(env, u"C-1"_s, u"공백 없음"_s, 1.0, u"C 선반"_s);
            addRow(env, u"DUP"_s, u"첫 줄"_s, 2.0, u"D1"_s);
            addRow(env, u"DUP"_s, u"둘째 줄"_s, 3.0, u"D2"_s);
            addRow(env, u"OTHER"_s, u"다른 품목"_s, 4.0, u"O"_s);
        };
        auto table = [&] { return env.rows(u"select * from ECOUNTItem"_s); };

        // One look-up and one write per item, on the answer the download receives.
        startingTable();
        // The reference run fetches the same answer directly, with an empty type, and writes each
        // record through EcountToDBInputUpdate. The code is the first of erpItemValues' values,
        // and the record's index is passed along with it.
        const QJsonArray served = tarn::erpResultArray(erp.EcountItemDown(session::SESSIONID, QString()));
        QCOMPARE(served.size(), answer.size());
        for (qsizetype k = 0; k < served.size(); ++k) {
            const QStringList values = tarn::erpItemValues(served.at(k), k);
            tarn::EcountToDBInputUpdate(values.constFirst(), values);
        }
        const QList<QVariantList> perItem = table();
        // More than 400 rows shows that the fillers were written by the reference run.
        QVERIFY(perItem.size() > 400);

        startingTable();
        auto setBasedWrites = [&] {
            // Com_insert_select is the server's per-session count of INSERT ... SELECT statements.
            // Row 0, cell 1 is its value; the count rises only if the download ran such a
            // statement on env.dm()'s connection.
            return env.dm()->run(u"SHOW SESSION STATUS LIKE 'Com_insert_select'"_s, {}).rows.at(0).at(1).toInt();
        };
        const int before = setBasedWrites();
        auto* w = env.mainWindow();
        env.dialogs.answerQuestion(true);
        tarn::guard(w, [&] { tarn::btnItemInsertDBClick(w, erp, w->ui()->cbbProType, w->ui()->pgbItemInsertDB); });
        QCOMPARE(env.dialogs.texts(), QStringList{kItemConfirm});
        QCOMPARE(setBasedWrites() > before, setBased);
        const QList<QVariantList> batched = table();
        // The select without ORDER BY compares rows in the table's own order, so the row order
        // must match too, not only the contents.
        QCOMPARE(batched.size(), perItem.size());
        for (qsizetype r = 0; r < perItem.size(); ++r)
            QCOMPARE(batched[r], perItem[r]);
        // The bar ends at the last index of the whole answer, refused items included.
        QCOMPARE(w->ui()->pgbItemInsertDB->value(), int(answer.size() - 1));
        checkNoSecretAndNoLog(env);
    }

    void stopMidway_data()
    {
        QTest::addColumn<bool>("stock");
        QTest::newRow("items") << false;
        QTest::newRow("stock") << true;
    }

    // "중지" while the loop runs: the run ends before the next record with "중지되었습니다.", what was written stays,
    // the bar is empty, the loop ran with the normal cursor, and clicks on the download buttons meanwhile are ignored.
    void stopMidway()
    {
        QFETCH(bool, stock);
        const int n = 400;
        // m_erp serves n generated records. The stock rows added below use the same zero-padded
        // five-digit names, G00001 to G00400.
        QVERIFY(m_erp.generate(n));
        TestEnv env;
        tarn::ErpSession erp(m_erp.settings());
        logIn(env, erp);
        if (stock)
            for (int i = 0; i < n; ++i)
                addRow(env, u"G%1"_s.arg(i + 1, 5, 10, QLatin1Char('0')), u"품목"_s, QVariant(), QString());
        auto* w = env.mainWindow();
        QProgressBar* bar = w->ui()->pgbItemInsertDB;
        // Presetting the range to 0..1 means the stopper's condition holds only after the download
        // has set its own range of n - 1.
        bar->setRange(0, 1);
        bar->setValue(0);
        QPushButton stopButton(u"중지"_s);
        // The button's click calls btnStopClick on the bar, as the window's stop button would.
        QObject::connect(&stopButton, &QPushButton::clicked, [bar] { tarn::btnStopClick(bar); });
        tarn::ErpStockRequest stockRequest(m_erp.settings());
        auto written = [&] {
            return stock ? env.scalar(u"select count(*) from ECOUNTItem where BAL_QTY is not null"_s).toInt()
                         : itemRows(env);
        };

        // These values are captured inside the stopper's action, while the run is live. Their
        // starting values are the opposite of what is expected, so a stopper that never fires
        // fails the checks.
        int writtenAtStop = -1;
        bool cursorAtStop = true;
        bool runningAtStop = false;
        // The condition needs the download's own range and at least 50 records done. runningAtStop
        // then confirms that the action ran during the download.
        WhenReady stopper([&] { return bar->maximum() == n - 1 && bar->value() >= 50; },
                          [&] {
                              runningAtStop = tarn::erpDownloadRunning();
                              cursorAtStop = QApplication::overrideCursor() != nullptr;
                              // Both download buttons while one runs: nothing happens, nothing is asked.
                              tarn::btnItemInsertDBClick(w, erp, w->ui()->cbbProType, bar);
                              tarn::Button4Click(w, stockRequest, bar);
                              writtenAtStop = written();
                              QTest::mouseClick(&stopButton, Qt::LeftButton);
                              // The stop click empties the bar at once, before the loop notices
                              // the flag.
                              QCOMPARE(bar->value(), 0);
                          });
        env.dialogs.answerQuestion(true);
        tarn::guard(w, [&] {
            if (stock)
                tarn::Button4Click(w, stockRequest, bar);
            else
                tarn::btnItemInsertDBClick(w, erp, w->ui()->cbbProType, bar);
        });
        QVERIFY(stopper.fired());
        QVERIFY(runningAtStop);
        QVERIFY(!tarn::erpDownloadRunning());
        QVERIFY2(!cursorAtStop, "the record loop runs with the normal cursor");
        QCOMPARE(env.dialogs.texts(), (QStringList{stock ? kStockConfirm : kItemConfirm, kStopped}));
        QCOMPARE(bar->value(), 0);
        // Some records, but not all, were written before the stop, and none after it.
        QVERIFY2(writtenAtStop > 50 && writtenAtStop < n, qPrintable(QString::number(writtenAtStop)));
        QCOMPARE(written(), writtenAtStop);
        // The records written are the first ones of the answer.
        const QString last = u"G%1"_s.arg(writtenAtStop, 5, 10, QLatin1Char('0'));
        const QString where = stock ? u"BAL_QTY is not null"_s : u"1=1"_s;
        QCOMPARE(env.scalar(u"select max(PROD_CD) from ECOUNTItem where "_s + where).toString(), last);
        // One request serves the whole run; the ignored clicks sent none.
        QCOMPARE(m_erp.requests().size(), 1);
        checkNoSecretAndNoLog(env);
    }

    // Closing the main window (the program) while a download runs asks first; a No lets it run on, a Yes stops
    // it before its next record and the window stays open. The window shows what runs meanwhile.
    void closingDuringDownloadAsks_data()
    {
        QTest::addColumn<bool>("stop");
        QTest::newRow("No: the download goes on") << false;
        QTest::newRow("Yes: it stops") << true;
    }

    void closingDuringDownloadAsks()
    {
        QFETCH(bool, stop);
        const int n = 3000; // several write batches, so that events are handled while the download runs
        QVERIFY(m_erp.generate(n));
        TestEnv env;
        tarn::ErpSession erp(m_erp.settings());
        logIn(env, erp);
        auto* w = env.mainWindow();
        QProgressBar* bar = w->ui()->pgbItemInsertDB;
        bool stillOpen = false;
        QString status;
        // The action reads the busy label while it exists, queues the answer to the close
        // question, and closes the window. It then records whether the window stayed visible.
        WhenReady closer([&] { return bar->maximum() == n - 1 && bar->value() >= 20; },
                         [&] {
                             if (auto* label = w->findChild<QLabel*>(u"lbeBusyStatus"_s))
                                 status = label->text();
                             env.dialogs.answerQuestion(stop);
                             w->close();
                             stillOpen = w->isVisible();
                         });
        // This Yes answers the confirmation; the answer to the close question is queued inside
        // closer.
        env.dialogs.answerQuestion(true);
        tarn::guard(w, [&] { tarn::btnItemInsertDBClick(w, erp, w->ui()->cbbProType, bar); });
        QVERIFY(closer.fired());
        QVERIFY(stillOpen);
        QVERIFY(w->isVisible());
        QVERIFY2(status.contains(u"이카운트 품목 다운로드"_s), qPrintable(status));
        QVERIFY(!w->findChild<QLabel*>(u"lbeBusyStatus"_s));
        const QStringList texts = env.dialogs.texts();
        // The texts are the confirmation, the close question naming the running task, and kStopped
        // only after a Yes.
        QCOMPARE(texts.size(), stop ? 3 : 2);
        QCOMPARE(texts[0], kItemConfirm);
        QVERIFY2(texts[1].contains(u"\"이카운트 품목 다운로드\" 작업이 진행 중입니다."_s), qPrintable(texts[1]));
        if (stop) {
            QCOMPARE(texts[2], kStopped);
            QVERIFY(itemRows(env) < n);
        } else {
            // After a No, the download runs to the end and writes all n records.
            QCOMPARE(itemRows(env), n);
        }
        QVERIFY(!tarn::erpDownloadRunning());
    }

    // The sales window's companies grid shows the shared statement object fdqSearch; a download meanwhile leaves
    // its rows where they are.
    void companiesGridKeepsItsRows_data()
    {
        QTest::addColumn<bool>("stock");
        QTest::newRow("이카운트 품목toDB") << false;
        QTest::newRow("PBA 재고toDB") << true;
    }

    void companiesGridKeepsItsRows()
    {
        QFETCH(bool, stock);
        TestEnv env;
        tarn::ErpSession erp(m_erp.settings());
        logIn(env, erp);
        QVERIFY(m_erp.setBalances({QJsonObject{{u"PROD_CD"_s, u"R-0"_s}, {u"BAL_QTY"_s, 12}},
                                   QJsonObject{{u"PROD_CD"_s, u"P-1"_s}, {u"BAL_QTY"_s, 3}}}));
        addRow(env, u"R-0"_s, u"칩저항"_s, 1, u""_s);
        addRow(env, u"P-1"_s, u"온도조절기"_s, 1, u""_s);
        auto* w = env.mainWindow();
        // The action opens the sales window, which becomes the last entry of workWindows.
        w->ui()->SalesWork->trigger();
        auto* sales = qobject_cast<tarn::TfSales*>(w->workWindows().last());
        QVERIFY(sales);
        QTest::mouseClick(sales->ui()->Button3, Qt::LeftButton); // makes the table when it is missing
        env.exec(u"insert into Coms (ComCode, ComName) values ('C-1', '가나전자'), ('C-2', '다라상사'), ('C-3', '마바산업')"_s);
        QTest::mouseClick(sales->ui()->Button3, Qt::LeftButton);
        QTableView* grid = sales->ui()->DBGrid1;
        // The grid shows the three companies before any download.
        QCOMPARE(grid->model()->rowCount(), 3);

        env.dialogs.answerQuestion(true);
        tarn::ErpStockRequest stockRequest(m_erp.settings());
        if (stock)
            tarn::guard(w, [&] { tarn::Button4Click(w, stockRequest, w->ui()->pgbItemInsertDB); });
        else
            tarn::guard(w, [&] { tarn::btnItemInsertDBClick(w, erp, w->ui()->cbbProType, w->ui()->pgbItemInsertDB); });
        // Neither download may raise an error while the sales window holds fdqSearch.
        QCOMPARE(env.dialogs.errors(), QStringList());
        if (stock)
            QCOMPARE(env.scalar(u"select BAL_QTY from ECOUNTItem where PROD_CD = 'R-0'"_s).toDouble(), 12.0);
        else
            QCOMPARE(itemRows(env), 7); // R-0 and P-1 are among the seven: updated
        QCOMPARE(grid->model()->rowCount(), 3);
        // The cells compared are column 2 of row 1 and column 3 of row 2; they prove the rows
        // stayed in their places, not only their count.
        QCOMPARE(grid->model()->index(1, 2).data().toString(), u"C-2"_s);
        QCOMPARE(grid->model()->index(2, 3).data().toString(), u"마바산업"_s);
    }

    // Two users downloading the item list at once take turns: while another client's download holds the item
    // download's server lock, a download waits a few seconds, then says so and neither asks the ERP nor writes.
    void itemDownloadsTakeTurns()
    {
        TestEnv env;
        tarn::ErpSession erp(m_erp.settings());
        logIn(env, erp);
        auto* w = env.mainWindow();
        // This is an SQL expression, not a name. LEFT(..., 64) keeps the name within the server's
        // 64-character limit for user-level locks.
        const QString lockName = u"LEFT(CONCAT('tarn.ECOUNTItem.', DATABASE()), 64)"_s;
        // The other user's client, on its own connection, in the middle of its download.
        QCOMPARE(env.scalar(u"select GET_LOCK("_s + lockName + u", 0)"_s).toInt(), 1);
        env.dialogs.answerQuestion(true);
        QElapsedTimer t;
        t.start();
        tarn::guard(w, [&] { tarn::btnItemInsertDBClick(w, erp, w->ui()->cbbProType, w->ui()->pgbItemInsertDB); });
        const qint64 waited = t.elapsed();
        // The wait must be at least 4.5 seconds, so the download waited for the lock before giving
        // up, and less than 15 seconds.
        QVERIFY2(waited >= 4500 && waited < 15000, qPrintable(QString::number(waited)));
        QCOMPARE(env.dialogs.errors().size(), 1);
        QVERIFY2(env.dialogs.errors().first().startsWith(u"다른 사용자가 지금 이카운트 품목을 DB에 넣고 있습니다."_s),
                 qPrintable(env.dialogs.errors().first()));
        QCOMPARE(m_erp.requests().size(), 0);
        QCOMPARE(itemRows(env), 0);
        QVERIFY(!tarn::erpDownloadRunning());

        // The other download ends: this one runs, and lets go of the lock when it is done.
        QCOMPARE(env.scalar(u"select RELEASE_LOCK("_s + lockName + u")"_s).toInt(), 1);
        env.dialogs.clear();
        env.dialogs.answerQuestion(true);
        tarn::guard(w, [&] { tarn::btnItemInsertDBClick(w, erp, w->ui()->cbbProType, w->ui()->pgbItemInsertDB); });
        QCOMPARE(env.dialogs.errors(), QStringList());
        QCOMPARE(itemRows(env), 7);
        // IS_FREE_LOCK gives 1, so the finished download released the lock.
        QCOMPARE(env.scalar(u"select IS_FREE_LOCK("_s + lockName + u")"_s).toInt(), 1);
    }

    // An item without one of the 82 fields ends the run with an error naming it; earlier items stay written.
    void itemsMissingFieldStops()
    {
        TestEnv env;
        // missingIndex 3 is counted from zero: the record at index 3 is B-2, the 4th of the seven,
        // so R-0, P-1 and B-1 are written first.
        QVERIFY(m_erp.control({{u"fault"_s, u"missingfield"_s}, {u"faultOn"_s, u"items"_s},
                               {u"missingField"_s, u"SAFE_QTY"_s}, {u"missingIndex"_s, 3}}));
        tarn::ErpSession erp(m_erp.settings());
        logIn(env, erp);
        auto* w = env.mainWindow();
        env.dialogs.answerQuestion(true);
        tarn::guard(w, [&] { tarn::btnItemInsertDBClick(w, erp, w->ui()->cbbProType, w->ui()->pgbItemInsertDB); });
        const QStringList errors = env.dialogs.errors();
        QCOMPARE(errors.size(), 1);
        QVERIFY2(errors[0].contains(u"\"SAFE_QTY\""_s) && errors[0].contains(u"4번째"_s), qPrintable(errors[0]));
        QCOMPARE(column(env.rows(u"select PROD_CD from ECOUNTItem order by PROD_CD"_s)),
                 (QStringList{u"B-1"_s, u"P-1"_s, u"R-0"_s}));
        QVERIFY(!tarn::erpDownloadRunning());
        checkNoSecretAndNoLog(env);
    }

    void faults_data()
    {
        QTest::addColumn<bool>("stock");
        QTest::addColumn<QString>("fault");
        // An empty errorPart means the run must show no error and write nothing.
        QTest::addColumn<QString>("errorPart"); // empty: a silent, empty run
        for (bool stock : {false, true}) {
            const char* which = stock ? "stock" : "items";
            QTest::addRow("%s: HTTP 500", which) << stock << u"http500"_s << u"HTTP 500"_s;
            QTest::addRow("%s: malformed JSON", which) << stock << u"badjson"_s << u"JSON"_s;
            QTest::addRow("%s: too slow", which) << stock << u"slow"_s << u"응답하지 않았습니다"_s;
            QTest::addRow("%s: empty result", which) << stock << u"empty"_s << QString();
            QTest::addRow("%s: unknown session", which) << stock << u"session"_s << u"세션이 유효하지 않습니다"_s;
        }
    }

    // Every way the request can fail gives one clear message and writes nothing; an empty answer is silent.
    void faults()
    {
        QFETCH(bool, stock);
        QFETCH(QString, fault);
        QFETCH(QString, errorPart);
        TestEnv env;
        // A balance for the stored KEEP row makes any stock write visible.
        QVERIFY(m_erp.setBalances({QJsonObject{{u"PROD_CD"_s, u"KEEP"_s}, {u"BAL_QTY"_s, 5}},
                                   QJsonObject{{u"PROD_CD"_s, u"R-0"_s}, {u"BAL_QTY"_s, 6}}}));
        // The 400 passed to settings sits well below the 3000 ms delay given to setFault below;
        // the 2500 ms bound checks that the wait ends early.
        tarn::ErpSession erp(m_erp.settings(400));
        logIn(env, erp);
        addRow(env, u"KEEP"_s, u"그대로"_s, 1.0, u"C-1"_s);
        if (fault == u"session"_s)
            session::SESSIONID = u"0123456789abcdef0123456789abcdef"_s;
        else
            QVERIFY(m_erp.setFault(fault, stock ? u"stock"_s : u"items"_s, 3000));
        auto* w = env.mainWindow();
        tarn::ErpStockRequest stockRequest(m_erp.settings(400));
        // Kept so the check below can show that the error text never contains the session id.
        const QString sessionId = session::SESSIONID;
        env.dialogs.answerQuestion(true);
        QElapsedTimer clock;
        clock.start();
        tarn::guard(w, [&] {
            if (stock)
                tarn::Button4Click(w, stockRequest, w->ui()->pgbItemInsertDB);
            else
                tarn::btnItemInsertDBClick(w, erp, w->ui()->cbbProType, w->ui()->pgbItemInsertDB);
        });
        QVERIFY2(clock.elapsed() < 2500, "the time-out ends the wait");
        QVERIFY(!QApplication::overrideCursor());
        QVERIFY(!tarn::erpDownloadRunning());
        // Failures show as errors only, never as plain messages.
        QCOMPARE(env.dialogs.messages(), QStringList());
        const QStringList errors = env.dialogs.errors();
        if (errorPart.isEmpty()) {
            QCOMPARE(errors, QStringList());
        } else {
            QCOMPARE(errors.size(), 1);
            QVERIFY2(errors[0].contains(errorPart), qPrintable(errors[0]));
            QVERIFY2(!errors[0].contains(sessionId), qPrintable(errors[0]));
            // A session the ERP does not know is over; any other failure keeps it.
            QCOMPARE(session::ECOUNTLOGIN_OK, fault != u"session"_s);
        }
        // The stored row keeps its name, balance and place after every fault.
        QCOMPARE(env.rows(u"select PROD_CD, PROD_DES, BAL_QTY, CHANGGO from ECOUNTItem"_s),
                 (QList<QVariantList>{{u"KEEP"_s, u"그대로"_s, 1.0, u"C-1"_s}}));
        checkNoSecretAndNoLog(env);
    }

    void stockBaseDate_data()
    {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QString>("baseDate");
        // The base date is the day after now, in yyyyMMdd form. The rows cross a year end, reach a
        // leap day and cross a non-leap February end.
        QTest::newRow("31 December") << QDateTime(QDate(2024, 12, 31), QTime(23, 59, 59)) << u"20250101"_s;
        QTest::newRow("leap day next") << QDateTime(QDate(2024, 2, 28), QTime(0, 0)) << u"20240229"_s;
        QTest::newRow("end of February") << QDateTime(QDate(2025, 2, 28), QTime(12, 0)) << u"20250301"_s;
    }

    // The stock request: its own object, warehouse P001, tomorrow's date, the session id and nothing else.
    void stockBaseDate()
    {
        QFETCH(QDateTime, now);
        QFETCH(QString, baseDate);
        TestEnv env;
        tarn::ErpSession erp(m_erp.settings());
        logIn(env, erp);
        auto* w = env.mainWindow();
        // The stock request reads the time through this function, so the fixed now decides the
        // base date.
        tarn::ErpStockRequest stock(m_erp.settings(), [now] { return now; });
        env.dialogs.answerQuestion(true);
        tarn::guard(w, [&] { tarn::Button4Click(w, stock, w->ui()->pgbItemInsertDB); });
        QCOMPARE(env.dialogs.texts(), QStringList{kStockConfirm});
        QCOMPARE(env.dialogs.shown().first().icon, tarn::DialogIcon::Question);
        const QJsonObject request = m_erp.lastRequest(kStockPath);
        QCOMPARE(request.value(u"method"_s).toString(), u"POST"_s);
        // The exact body: warehouse P001, three fixed flags and the base date.
        QCOMPARE(bodyBytes(request), "{\"PROD_CD\":\"\",\"WH_CD\":\"P001\",\"ZERO_FLAG\":\"Y\",\"BAL_FLAG\":\"Y\","
                                     "\"DEL_GUBUN\":\"N\",\"BASE_DATE\":\""
                                         + baseDate.toLatin1() + "\"}");
        // SESSION_ID is the only query parameter, unlike the login's object, which carries the
        // credentials.
        QCOMPARE(request.value(u"query"_s).toArray().size(), 1);
        QCOMPARE(ErpStandin::queryValues(request, u"SESSION_ID"_s), QStringList{session::SESSIONID});
        QCOMPARE(request.value(u"headers"_s).toObject().value(u"content-type"_s).toString(), u"application/json"_s);
        // The login's request object keeps its own body.
        QVERIFY(erp.request().body().contains("API_CERT_KEY"));
    }

    // Quantities as JSON text or numbers; what is not a plain number stores 0; only known codes change.
    void stockQuantities()
    {
        TestEnv env;
        tarn::ErpSession erp(m_erp.settings());
        logIn(env, erp);
        // Each code starts with balance 99 and its own name and place, so any change shows.
        for (const QString& code : {u"S-TXT"_s, u"S-NUM"_s, u"S-SEP"_s, u"S-ABC"_s, u"S-NULL"_s, u"S-NEG"_s, u"S-KEEP"_s})
            addRow(env, code, u"이름 "_s + code, 99.0, u"선반 "_s + code);
        auto balance = [](const QString& code, const QJsonValue& qty) {
            return QJsonObject{{u"PROD_CD"_s, code}, {u"BAL_QTY"_s, qty}};
        };
        // "12.5" and 12.5 both store 12.5, and "-3" stores -3. "1,234", "abc" and null store 0.
        // UNKNOWN has no row and adds none, and S-KEEP, absent from the answer, keeps 99.
        QVERIFY(m_erp.setBalances({balance(u"S-TXT"_s, u"12.5"_s), balance(u"S-NUM"_s, 12.5),
                                   balance(u"S-SEP"_s, u"1,234"_s), balance(u"S-ABC"_s, u"abc"_s),
                                   balance(u"S-NULL"_s, QJsonValue::Null), balance(u"S-NEG"_s, u"-3"_s),
                                   balance(u"UNKNOWN"_s, 7)}));
        auto* w = env.mainWindow();
        tarn::ErpStockRequest stock(m_erp.settings());
        env.dialogs.answerQuestion(true);
        tarn::guard(w, [&] { tarn::Button4Click(w, stock, w->ui()->pgbItemInsertDB); });
        QCOMPARE(env.dialogs.texts(), QStringList{kStockConfirm});
        const QList<QVariantList> expected{
            {u"S-ABC"_s, 0.0, u"이름 S-ABC"_s, u"선반 S-ABC"_s},     {u"S-KEEP"_s, 99.0, u"이름 S-KEEP"_s, u"선반 S-KEEP"_s},
            {u"S-NEG"_s, -3.0, u"이름 S-NEG"_s, u"선반 S-NEG"_s},    {u"S-NULL"_s, 0.0, u"이름 S-NULL"_s, u"선반 S-NULL"_s},
            {u"S-NUM"_s, 12.5, u"이름 S-NUM"_s, u"선반 S-NUM"_s},    {u"S-SEP"_s, 0.0, u"이름 S-SEP"_s, u"선반 S-SEP"_s},
            {u"S-TXT"_s, 12.5, u"이름 S-TXT"_s, u"선반 S-TXT"_s}};
        QCOMPARE(env.rows(u"select PROD_CD, BAL_QTY, PROD_DES, CHANGGO from ECOUNTItem order by PROD_CD"_s), expected);
        // Seven balances give the bar a maximum of 6, so the unknown code also counts on it.
        QCOMPARE(w->ui()->pgbItemInsertDB->maximum(), 6);
        QCOMPARE(w->ui()->pgbItemInsertDB->value(), 6);
        checkNoSecretAndNoLog(env);
    }

    // A balance without BAL_QTY ends the run with an error; the ones before it are written.
    void stockMissingFieldStops()
    {
        TestEnv env;
        QVERIFY(m_erp.generate(5));
        // missingIndex 2 is the third balance, G00003, which the error must name; G00001 and
        // G00002 are written before it.
        QVERIFY(m_erp.control({{u"fault"_s, u"missingfield"_s}, {u"faultOn"_s, u"stock"_s},
                               {u"missingField"_s, u"BAL_QTY"_s}, {u"missingIndex"_s, 2}}));
        tarn::ErpSession erp(m_erp.settings());
        logIn(env, erp);
        for (int i = 1; i <= 5; ++i)
            addRow(env, u"G%1"_s.arg(i, 5, 10, QLatin1Char('0')), u"품목"_s, QVariant(), QString());
        auto* w = env.mainWindow();
        tarn::ErpStockRequest stock(m_erp.settings());
        env.dialogs.answerQuestion(true);
        tarn::guard(w, [&] { tarn::Button4Click(w, stock, w->ui()->pgbItemInsertDB); });
        const QStringList errors = env.dialogs.errors();
        QCOMPARE(errors.size(), 1);
        QVERIFY2(errors[0].contains(u"\"BAL_QTY\""_s) && errors[0].contains(u"G00003"_s), qPrintable(errors[0]));
        QCOMPARE(column(env.rows(u"select PROD_CD from ECOUNTItem where BAL_QTY is not null order by PROD_CD"_s)),
                 (QStringList{u"G00001"_s, u"G00002"_s}));
    }

    void databaseLinkLost_data()
    {
        QTest::addColumn<bool>("stock");
        QTest::addColumn<bool>("kill"); // the connection killed; otherwise the server unreachable from then on
        QTest::newRow("items: connection killed") << false << true;
        QTest::newRow("items: server unreachable") << false << false;
        QTest::newRow("stock: connection killed") << true << true;
        QTest::newRow("stock: server unreachable") << true << false;
    }

    // Losing the database midway ends the run with an error instead of skipping every remaining record in silence.
    void databaseLinkLost()
    {
        QFETCH(bool, stock);
        QFETCH(bool, kill);
        const int n = 3000; // several write batches, so that events are handled while the download runs
        QVERIFY(m_erp.generate(n));
        TestEnv env;
        tarn::ErpSession erp(m_erp.settings());
        logIn(env, erp);
        if (stock)
            for (int i = 0; i < n; ++i)
                addRow(env, u"G%1"_s.arg(i + 1, 5, 10, QLatin1Char('0')), u"품목"_s, QVariant(), QString());
        env.dm()->tmrDBState->stop(); // the watch would otherwise race the loop to notice the closed link
        auto* w = env.mainWindow();
        QProgressBar* bar = w->ui()->pgbItemInsertDB;
        // After 20 records, either the download's connection is killed from env's connection, or
        // the settings point at a socket with no server, so reconnecting fails.
        WhenReady breaker([&] { return bar->maximum() == n - 1 && bar->value() >= 20; },
                          [&] {
                              if (kill) {
                                  const qint64 id = env.dm()->connectionId();
                                  QVERIFY(id > 0);
                                  env.exec(u"KILL CONNECTION %1"_s.arg(id));
                              } else {
                                  tarn::DatabaseSettings s = env.dm()->settings();
                                  s.socket = env.programDir() + u"/no-server.sock"_s;
                                  env.dm()->setSettings(s);
                              }
                          });
        tarn::ErpStockRequest stockRequest(m_erp.settings());
        env.dialogs.answerQuestion(true);
        tarn::guard(w, [&] {
            if (stock)
                tarn::Button4Click(w, stockRequest, bar);
            else
                tarn::btnItemInsertDBClick(w, erp, w->ui()->cbbProType, bar);
        });
        QVERIFY(breaker.fired());
        const QStringList errors = env.dialogs.errors();
        QCOMPARE(errors.size(), 1);
        QVERIFY2(errors[0].contains(u"데이터베이스 연결이 끊어져 다운로드를 중단했습니다"_s), qPrintable(errors[0]));
        const int written = stock ? env.scalar(u"select count(*) from ECOUNTItem where BAL_QTY is not null"_s).toInt()
                                  : itemRows(env);
        // At least the 20 records done before the break stay written, and not all n were reached.
        QVERIFY2(written >= 20 && written < n, qPrintable(QString::number(written)));
        QVERIFY(!tarn::erpDownloadRunning());
    }

    // The whole road through the main window: log in with "ECOUNT" ticked, then download with its own
    // request object and widgets.
    void throughMainWindowLogin()
    {
        TestEnv env;
        // Both ERP hosts point at m_erp, with its credentials, so the window's own login reaches
        // it.
        env.config().erpZoneHost = m_erp.url();
        env.config().erpHost = m_erp.url();
        env.config().erpComCode = ErpStandin::comCode();
        env.config().erpUserId = ErpStandin::userId();
        env.config().erpApiCertKey = ErpStandin::apiCertKey();
        env.applyConfig();
        env.addUser(u"kim"_s, u"pw-1234"_s);
        auto* w = env.mainWindow();
        w->ui()->ckbECOUNTLogin->setChecked(true);
        QVERIFY(env.login(u"kim"_s, u"pw-1234"_s));
        QVERIFY(session::ECOUNTLOGIN_OK);
        // The window's login stored the session that m_erp issued last.
        QCOMPARE(session::SESSIONID, m_erp.lastSessionId());

        w->ui()->cbbProType->setCurrentIndex(w->ui()->cbbProType->findText(u"2 : 반제품"_s));
        env.dialogs.answerQuestion(true);
        tarn::guard(w, [&] {
            tarn::btnItemInsertDBClick(w, w->erpSession(), w->ui()->cbbProType, w->ui()->pgbItemInsertDB);
        });
        QCOMPARE(env.dialogs.texts(), QStringList{kItemConfirm});
        QCOMPARE(column(env.rows(u"select PROD_CD from ECOUNTItem order by PROD_CD"_s)), (QStringList{u"B-1"_s, u"B-2"_s}));
        QCOMPARE(bodyBytes(m_erp.lastRequest(kItemPath)), QByteArray("{\"PROD_CD\":\"\",\"PROD_TYPE\":\"2\"}"));

        QVERIFY(m_erp.setBalances({QJsonObject{{u"PROD_CD"_s, u"B-2"_s}, {u"BAL_QTY"_s, u"40"_s}}}));
        env.dialogs.answerQuestion(true);
        // The stock download uses the settings of the window's own ERP session.
        tarn::guard(w, [&] { tarn::Button4Click(w, w->erpSession().settings(), w->ui()->pgbItemInsertDB); });
        // B-1 has no balance in the answer, so its BAL_QTY stays NULL; B-2 gets 40 from the text
        // "40".
        QCOMPARE(env.rows(u"select PROD_CD, BAL_QTY is null, BAL_QTY from ECOUNTItem order by PROD_CD"_s),
                 (QList<QVariantList>{{u"B-1"_s, 1, 0.0}, {u"B-2"_s, 0, 40.0}}));
        checkNoSecretAndNoLog(env);
    }

    void lostSessionLogsInAgain_data()
    {
        QTest::addColumn<bool>("stock");
        QTest::newRow("item download") << false;
        QTest::newRow("stock download") << true;
    }

    // The ERP forgets the session (it expired there): the download says so, the session is over, and the next
    // "로그인" logs in to the ERP again instead of answering that a session is held.
    void lostSessionLogsInAgain()
    {
        QFETCH(bool, stock);
        TestEnv env;
        env.config().erpZoneHost = m_erp.url();
        env.config().erpHost = m_erp.url();
        env.config().erpComCode = ErpStandin::comCode();
        env.config().erpUserId = ErpStandin::userId();
        env.config().erpApiCertKey = ErpStandin::apiCertKey();
        env.applyConfig();
        env.addUser(u"kim"_s, u"pw-1234"_s);
        auto* w = env.mainWindow();
        w->ui()->ckbECOUNTLogin->setChecked(true);
        QVERIFY(env.login(u"kim"_s, u"pw-1234"_s));
        const QString first = session::SESSIONID;
        QCOMPARE(first.size(), 32);
        addRow(env, u"B-2"_s, u"기존"_s, 5, u"A1"_s);
        // m_erp forgets every session it issued, so the held session id is no longer valid there.
        QVERIFY(m_erp.control({{u"clearSessions"_s, true}}));

        // Clicks go to the window's real buttons, through their connected handlers.
        QPushButton* download = stock ? w->ui()->Button4 : w->ui()->btnItemInsertDB;
        env.dialogs.answerQuestion(true);
        QTest::mouseClick(download, Qt::LeftButton);
        const QStringList errors = env.dialogs.errors();
        QCOMPARE(errors.size(), 1);
        QVERIFY2(errors[0].startsWith(u"이카운트 세션이 끝났습니다."_s), qPrintable(errors[0]));
        // The failed download ends the session: the flag is false, the id empty, and the label
        // shows the logged-out text.
        QVERIFY(!session::ECOUNTLOGIN_OK);
        QVERIFY(session::SESSIONID.isEmpty());
        QCOMPARE(w->ui()->lbeEcountLoginMsg->text(), u"이카운트에 로그인 되지 않았습니다."_s);
        // The stored row is unchanged by the failed download.
        QCOMPARE(env.rows(u"select PROD_CD, BAL_QTY from ECOUNTItem"_s), (QList<QVariantList>{{u"B-2"_s, 5.0}}));

        // "로그인" again: a fresh ERP session, no "already logged in" message.
        QTest::mouseClick(w->ui()->btnLogin, Qt::LeftButton);
        QVERIFY(!env.dialogs.texts().contains(u"이미 이카운트에 로그인 되어 있습니다."_s));
        QVERIFY(session::ECOUNTLOGIN_OK);
        QCOMPARE(session::SESSIONID, m_erp.lastSessionId());
        // The new login yields an id different from the forgotten one.
        QVERIFY(session::SESSIONID != first);
        QCOMPARE(w->ui()->lbeEcountLoginMsg->text(), u"이카운트에 로그인 되었습니다."_s);

        QVERIFY(m_erp.setBalances({QJsonObject{{u"PROD_CD"_s, u"B-2"_s}, {u"BAL_QTY"_s, u"40"_s}}}));
        env.dialogs.answerQuestion(true);
        QTest::mouseClick(download, Qt::LeftButton);
        QCOMPARE(env.dialogs.errors().size(), 1);   // no new error
        if (stock)
            QCOMPARE(env.scalar(u"select BAL_QTY from ECOUNTItem where PROD_CD = 'B-2'"_s).toDouble(), 40.0);
        else
            QVERIFY(itemRows(env) > 1);
    }
};

QTEST_MAIN(TestErpDownload)
#include "test_erp_download.moc"
