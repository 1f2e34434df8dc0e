// Sales window figures, run by hand (Release build) against a running server:
//   scripts/local-db start /tmp/bench-db        (prints the socket)
//   sales_bench SOCKET [schema]
// Generates 5,000 priced items with 10 quantity tiers (50,000 tiers) and 3 customer rows each in a fresh schema
// (default "sales_bench"), opens the real window (offscreen) and times, as medians where a step is repeated:
//   item list of 5,000 entries, shown                                              goal < 100 ms
//   an item click on the price page: price row, customer grid, tier grid, chart    goal < 50 ms
//   MOQ save of 500 selected items × 10 tiers (select, update, change-log row each)
//     against a plain QSqlQuery client running the same statements with the same
//     change-log inserts, in one transaction as the window does                    goal ≤ 1.3 × plain
//   price sheet of 5,000 rows × 32 columns read and shown (its columns sized)      goal < 1 s
//   column auto-size of that sheet alone                                           goal < 300 ms
//   companies import of 5,000 new rows against the plain client                    goal ≤ 1.3 × plain
#include "Figure.h"
#include "BenchData.h"
#include "platform/Delay.h"
#include "data/Session.h"
#include "data/DataModule.h"
#include "data/Query.h"
#include "data/Schema.h"
#include "grid/StringGrid.h"
#include "platform/Dialogs.h"
#include "platform/Formats.h"
#include "platform/Paths.h"
#include "platform/XlsxWriter.h"
#include "product/SelectedProducts.h"
#include "sales/PriceGrids.h"
#include "sales/SalesStatements.h"
#include "sales/SheetImport.h"
#include "sales/TfSales.h"

#include "ui_TfSales.h"

#include <QApplication>
#include <QListWidget>
#include <QSet>
#include <QSignalBlocker>
#include <QDateTime>
#include <QElapsedTimer>
#include <QLineSeries>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableView>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

using namespace tarn;
using namespace Qt::StringLiterals;
using namespace tarn::bench::priced;

namespace {

// The 500 saved items are spread evenly over the generated list: item i * (kItems / kSavedItems).
// With 5,000 items the step is 10, giving items 0, 10, …, 4990.
constexpr int kSavedItems = 500;
constexpr int kSheetRows = 5000;
constexpr int kSheetColumns = 32;
// The import check further down expects the window's message to begin with "거래처 5000행", so that
// check depends on this count staying 5,000.
constexpr int kCompanies = 5000;

// Any failing statement ends the whole run. Only the first 200 characters of the SQL go into the
// message, so long generated statements stay readable.
void run(QSqlDatabase& db, const QString& sql)
{
    QSqlQuery q(db);
    if (!q.exec(sql))
        qFatal("%s: %s", qPrintable(sql.left(200)), qPrintable(q.lastError().text()));
}

// Reads nanoseconds and divides, so sub-millisecond steps keep their fraction instead of rounding
// to whole milliseconds.
double msSince(const QElapsedTimer& t) { return double(t.nsecsElapsed()) / 1e6; }

// Takes the vector by value so sorting leaves the caller's samples untouched. It needs at least
// one sample. For odd counts this is the exact middle (7 samples gives index 3); for even counts
// it is the upper of the two middles.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Times `f` until the window has handled what it posted (the grids and the chart repainted).
double timeIt(const std::function<void()>& f)
{
    QElapsedTimer t;
    t.start();
    f();
    QCoreApplication::processEvents();
    return msSince(t);
}

// Stands in for every dialog the window opens. Messages and errors are collected in `shown` so the
// bench can check them. Questions are answered yes, input is cancelled and save names come back
// empty. The open-file dialog returns `file`, which main sets before each sheet is read.
class BenchDialogs final : public DialogHandler
{
public:
    QString file;
    QStringList shown;
    void message(QWidget*, const QString& text) override { shown << text; }
    bool question(QWidget*, const QString&, DialogIcon) override { return true; }
    std::optional<QString> input(QWidget*, const QString&, const QString&, const QString&, bool) override
    {
        return std::nullopt;
    }
    QString saveFileName(QWidget*, const SaveFileRequest&) override { return {}; }
    QString openFileName(QWidget*, const OpenFileRequest&) override { return file; }
    void error(QWidget*, const QString& text) override { shown << text; }
};

// The plain client: the window's statements, prepared once, with the same change-log insert and value text.
class Plain
{
public:
    // Holds its own copy of the connection handle. The change-log insert is prepared once here and
    // reused for every logged statement.
    explicit Plain(QSqlDatabase db) : m_db(db), m_log(db)
    {
        m_log.prepare(u"Insert into Logging (logUserID,logQuery,logValue, logDatetime,logExtIPadd,logIntIPadd, "
                      u"logRemark) values(?,?,?,?,?,?,?) "_s);
    }
    QSqlDatabase& db() { return m_db; }
    // Runs `sql` with values by parameter name; the first column of the first row for a select; writes the
    // change-log row when `log`.
    QVariant run(const QString& sql, const QHash<QString, QVariant>& values, bool log)
    {
        // Prepared queries are cached by their SQL text. On first use the named placeholders are
        // parsed into positional form, and the parse is kept in m_names so later calls bind in the
        // same order.
        auto it = m_queries.find(sql);
        if (it == m_queries.end()) {
            auto q = std::make_unique<QSqlQuery>(m_db);
            const Query::Parsed p = Query::parse(sql);
            if (!q->prepare(p.positional))
                qFatal("%s", qPrintable(q->lastError().text()));
            m_names[sql] = p;
            it = m_queries.emplace(sql, std::move(q)).first;
        }
        QSqlQuery& q = *it->second;
        const Query::Parsed& p = m_names[sql];
        // bindOrder maps each positional slot to an index in names. A name missing from `values`
        // binds an invalid QVariant, because QHash::value returns a default-constructed value.
        for (int i = 0; i < int(p.bindOrder.size()); ++i)
            q.bindValue(i, values.value(p.names[p.bindOrder[size_t(i)]]));
        if (!q.exec())
            qFatal("%s", qPrintable(q.lastError().text()));
        // Stays invalid unless the statement is a select that returned a row. The MOQ caller tests
        // isValid(); the companies caller uses toLongLong(), where an invalid value reads as 0.
        QVariant first;
        if (q.isSelect() && q.next())
            first = q.value(0);
        // Releases the result set, so the same prepared query can be executed again on the next
        // call.
        q.finish();
        if (log) {
            // Each named value is followed by a comma, in names order. For example, values 7 and
            // "x" give "7,x,".
            QString valueText;
            for (const QString& n : p.names)
                valueText += values.value(n).toString() + u',';
            m_log.bindValue(0, u"bench"_s);
            m_log.bindValue(1, sql);
            m_log.bindValue(2, valueText);
            m_log.bindValue(3, QDateTime::currentDateTime());
            m_log.bindValue(4, u"198.51.100.7"_s);
            m_log.bindValue(5, u"10.0.0.7"_s);
            m_log.bindValue(6, QString());
            if (!m_log.exec())
                qFatal("%s", qPrintable(m_log.lastError().text()));
        }
        return first;
    }

private:
    QSqlDatabase m_db;
    QSqlQuery m_log;
    // Owns the prepared statements, keyed by SQL text. m_names holds the matching parse for each
    // key and is filled at the same moment.
    std::unordered_map<QString, std::unique_ptr<QSqlQuery>> m_queries;
    std::unordered_map<QString, Query::Parsed> m_names;
};

// One filled tier copied from the window's tier grid, so the plain client saves exactly the values
// the window saves.
struct TierRow
{
    double quantity, finalPrice, target, dollar;
    QString remark;
};

// Writes a header in row 0 and data rows 1 to kSheetRows. Columns past the 16 titles are named
// "조건" plus c - 15, so column 16 becomes "조건1". Numeric cells are 1000 + (i * 37 + c * 101) %
// 90000; for example, i = 0 and c = 5 gives 1505. Columns 12 and 13 are empty whenever i % 3 is
// nonzero. From column 16 on, odd columns hold a MOQ text of 100 * (c - 15) (column 17 gives 200)
// and even columns hold one of 200 customer names.
void writePriceSheet(const QString& file)
{
    XlsxWriter x(file, true);
    XlsxWriter::Sheet s = x.addSheet(u"종합단가"_s);
    static const QStringList titles = {u"No"_s, u"품목코드"_s, u"품목명"_s, u"규격"_s, u"단위"_s, u"재료비"_s,
                                       u"인건비"_s, u"원가"_s, u"표준판가"_s, u"마진"_s, u"최저판가"_s, u"마진율"_s,
                                       u"비고1"_s, u"비고2"_s, u"해외표준"_s, u"해외대리점"_s};
    for (int c = 0; c < kSheetColumns; ++c)
        s.writeString(0, c, c < titles.size() ? titles.at(c) : u"조건%1"_s.arg(c - 15));
    for (int r = 1; r <= kSheetRows; ++r) {
        const int i = r - 1;
        for (int c = 0; c < kSheetColumns; ++c) {
            switch (c) {
            case 0: s.writeNumber(r, c, r); break;
            case 1: s.writeString(r, c, itemCode(i)); break;
            case 2: s.writeString(r, c, itemName(i)); break;
            case 3: s.writeString(r, c, u"규격 %1"_s.arg(i % 40)); break;
            case 4: s.writeString(r, c, u"EA"_s); break;
            case 12: case 13: s.writeString(r, c, i % 3 ? QString() : u"비고 %1"_s.arg(i % 11)); break;
            default:
                if (c >= 16)
                    s.writeString(r, c, c % 2 ? u"MOQ %1개 이상"_s.arg(100 * (c - 15)) : u"거래처 %1"_s.arg(i % 200));
                else
                    s.writeNumber(r, c, 1000 + (i * 37 + c * 101) % 90000);
            }
        }
    }
    // Finishes the file; it has to exist on disk before the window's open button reads it.
    x.close();
}

// Company codes are zero-padded to five digits (C00000 to C04999), so every row's code is
// distinct. Once Coms is emptied, every row imports as new. Column 0 alternates between the two
// kinds by row parity.
void writeCompanySheet(const QString& file)
{
    XlsxWriter x(file, true);
    XlsxWriter::Sheet s = x.addSheet(u"거래처등록"_s);
    static const QStringList titles = {u"구분"_s, u"거래처코드"_s, u"거래처명"_s, u"담당자"_s, u"전화"_s,
                                       u"휴대폰"_s, u"이메일"_s, u"그룹"_s, u"검색어"_s, u"지역"_s};
    for (int c = 0; c < titles.size(); ++c)
        s.writeString(0, c, titles.at(c));
    for (int i = 0; i < kCompanies; ++i) {
        const int r = i + 1;
        s.writeString(r, 0, i % 2 ? u"매입"_s : u"매출"_s);
        s.writeString(r, 1, u"C%1"_s.arg(i, 5, 10, QLatin1Char('0')));
        s.writeString(r, 2, u"거래처 %1 (주)"_s.arg(i));
        s.writeString(r, 3, u"담당 %1"_s.arg(i % 300));
        s.writeString(r, 4, u"02-%1-%2"_s.arg(100 + i % 900).arg(1000 + i % 9000));
        s.writeString(r, 5, u"010-%1-%2"_s.arg(1000 + i % 9000).arg(2000 + i % 7000));
        s.writeString(r, 6, u"sales%1@example.co.kr"_s.arg(i));
        s.writeString(r, 7, u"그룹 %1"_s.arg(i % 12));
        s.writeString(r, 8, u"검색 %1"_s.arg(i % 500));
        s.writeString(r, 9, i % 3 ? u"서울"_s : u"경기"_s);
    }
    x.close();
}

} // namespace

int main(int argc, char* argv[])
{
    // Must be set before QApplication is constructed, because the platform plugin is chosen at
    // that point.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: sales_bench SOCKET [schema]\n");
        return 2;
    }
    const QString socket = QString::fromLocal8Bit(argv[1]);
    const QString schemaName = argc > 2 ? QString::fromLocal8Bit(argv[2]) : u"sales_bench"_s;
    // The temporary directory serves as the program directory, so anything the window writes there
    // is thrown away. It also holds both generated sheets.
    QTemporaryDir home;
    paths::setProgramDir(home.path());
    BenchDialogs dialogs;
    // Installed before the window exists, so no real dialog can block the run.
    Dialogs::setHandler(&dialogs);

    QSqlDatabase admin = QSqlDatabase::addDatabase(u"QMYSQL"_s, u"bench-admin"_s);
    admin.setUserName(u"root"_s);
    admin.setConnectOptions(u"UNIX_SOCKET="_s + socket);
    if (!admin.open())
        qFatal("cannot connect: %s", qPrintable(admin.lastError().text()));
    // Dropping and then recreating the schema means every run starts from the same freshly
    // generated data.
    run(admin, u"DROP DATABASE IF EXISTS "_s + schema::quotedName(schemaName));
    schema::ensureDatabase(admin, schemaName);
    run(admin, u"USE "_s + schema::quotedName(schemaName));
    std::printf("generating %d items, %d tiers, %d customer rows ...\n", kItems, kItems * kTiers,
                kItems * kCustomersPerItem);
    generate(admin);
    // Refreshes the key statistics after the bulk load, so the timed queries are planned against
    // the loaded table sizes.
    run(admin, u"ANALYZE TABLE ItemPrice, ItemMOQPrice, ItemCustomerPrice"_s);

    DatabaseSettings settings;
    settings.socket = socket;
    settings.schema = schemaName;
    settings.user = u"root"_s;
    DataModule dm(settings);
    // These session values make the window's change-log rows carry the same user and address text
    // that Plain writes, keeping both sides' log inserts comparable.
    session::DBLOGIN_OK = true;
    session::DBID = u"bench"_s;
    session::ExtenalIP = u"198.51.100.7"_s;
    session::InternalIP = u"10.0.0.7"_s;

    // A separate connection gives the plain client its own transactions, apart from the window's
    // DataModule connection.
    QSqlDatabase plainDb = QSqlDatabase::addDatabase(u"QMYSQL"_s, u"bench-plain"_s);
    plainDb.setUserName(u"root"_s);
    plainDb.setDatabaseName(schemaName);
    plainDb.setConnectOptions(u"UNIX_SOCKET="_s + socket);
    if (!plainDb.open())
        qFatal("cannot connect: %s", qPrintable(plainDb.lastError().text()));
    Plain plain(plainDb);

    auto* w = new TfSales();
    w->resize(1600, 900);
    Ui::TfSales* u = w->ui();
    // Lets the initial layout and paint settle before the first timing.
    QCoreApplication::processEvents();

    // 1. the item list of all 5,000
    std::vector<double> lists;
    // Seven runs; the median is the fourth fastest.
    for (int i = 0; i < 7; ++i)
        lists.push_back(timeIt([&] { w->ItemPriceListOpen(QString(), sales::kOrderByCode); }));
    std::printf("item list, %d entries:                          %8.1f ms  (goal < 100)\n", u->lsbProductBOM->count(),
                median(lists));
    tarn::bench::figure("sales item list, 5,000 items", median(lists), "ms", "<", 100);

    // 2. clicks on items spread over the list, price page
    QListWidget* list = u->lsbProductBOM;
    std::vector<double> clicks;
    for (int i = 0; i < 21; ++i) {
        // Steps through the list by 239 rows. With 5,000 entries the rows run 0, 239, 478, … up to
        // 4780, so the clicks land on 21 different items spread across the list.
        list->setCurrentRow((i * 239) % list->count());
        clicks.push_back(timeIt([&] { w->lsbProductBOMClick(); }));
    }
    std::printf("item click (price row, customers, 10 tiers, chart): %8.1f ms  (goal < 50)   [%d points drawn]\n",
                median(clicks), int(w->series(0)->count()));
    tarn::bench::figure("sales item click", median(clicks), "ms", "<", 50);

    // 3. MOQ save of 500 items × 10 tiers, window and plain client taken in turns
    list->setCurrentRow(0);
    // Loads row 0's tiers into the grid. Only grid rows with a quantity are copied, so empty tier
    // rows are not replayed by the plain client.
    w->lsbProductBOMClick();
    StringGrid* g = u->asgPoly;
    std::vector<TierRow> rows;
    for (int r = 1; r < g->rowCount(); ++r)
        if (!g->cells(sales::tierQuantity, r).isEmpty())
            rows.push_back({cellToFloat(g->cells(sales::tierQuantity, r)), cellToFloat(g->cells(sales::tierFinal, r)),
                            cellToFloat(g->cells(sales::tierTarget, r)), cellToFloat(g->cells(sales::tierOverseas, r)),
                            g->cells(sales::tierRemark, r)});
    QStringList codes, names;
    for (int i = 0; i < kSavedItems; ++i) {
        codes << itemCode(i * (kItems / kSavedItems));
        names << itemName(i * (kItems / kSavedItems));
    }
    // Per item and tier: a select to test existence, then an update or an insert, the latter also
    // carrying proName. Each write gets a change-log row, and the whole save is one transaction,
    // matching the window's statements.
    const auto plainSave = [&] {
        return timeIt([&] {
            if (!plain.db().transaction())
                qFatal("begin: %s", qPrintable(plain.db().lastError().text()));
            for (int i = 0; i < codes.size(); ++i) {
                for (const TierRow& t : rows) {
                    const bool exists =
                        plain.run(sales::kMOQSelect, {{u"proCode"_s, codes[i]}, {u"MOQ"_s, t.quantity}}, false).isValid();
                    QHash<QString, QVariant> v{{u"proCode"_s, codes[i]},     {u"MOQ"_s, t.quantity},
                                               {u"PriceWon"_s, t.finalPrice}, {u"ImsiPriceWon"_s, t.target},
                                               {u"PriceDollar"_s, t.dollar},  {u"Remark"_s, t.remark}};
                    if (!exists)
                        v[u"proName"_s] = names[i];
                    plain.run(exists ? sales::kMOQUpdate : sales::kMOQInsert, v, true);
                }
            }
            if (!plain.db().commit())
                qFatal("commit: %s", qPrintable(plain.db().lastError().text()));
        });
    };
    std::vector<double> saves, plainSaves;
    // Counted before the save runs, so the difference afterwards covers all ten saves, window and
    // plain.
    const int logsBefore = dm.run(u"SELECT COUNT(*) FROM Logging"_s, {}).rows[0][0].toInt();
    // The save acts on the entries highlighted in the list, as the user selects them.
    {
        // Takes the code between the first character and ']'; for example, "[CODE] name" gives
        // "CODE". The signal blocker keeps the window from reacting to each of the selection
        // changes.
        const QSet<QString> wanted(codes.begin(), codes.end());
        const QSignalBlocker quiet(list);
        list->clearSelection();
        for (int r = 0; r < list->count(); ++r) {
            const QString t = list->item(r)->text();
            list->item(r)->setSelected(wanted.contains(t.mid(1, t.indexOf(u']') - 1)));
        }
        // A mismatch means some chosen codes were not found in the list, and the two sides would
        // then save different amounts.
        if (list->selectedItems().size() != codes.size())
            qFatal("%d of %d items selected", int(list->selectedItems().size()), int(codes.size()));
    }
    // Window and plain saves alternate, so any change in server state over the runs affects both
    // sides alike.
    for (int i = 0; i < 5; ++i) {
        dialogs.shown.clear();
        saves.push_back(timeIt([&] { w->pricePage()->btnMOQPriceSaveClick(); }));
        // Any message shown during a save counts as a failure, since a successful save is timed
        // here without one.
        if (!dialogs.shown.isEmpty())
            qFatal("unexpected message: %s", qPrintable(dialogs.shown.first().left(300)));
        plainSaves.push_back(plainSave());
    }
    // Rows added over the five window and five plain saves.
    const int logged = dm.run(u"SELECT COUNT(*) FROM Logging"_s, {}).rows[0][0].toInt() - logsBefore;
    std::printf("MOQ save, %d items x %d tiers:                 %8.1f ms, plain %8.1f ms -> %.2f x  (goal <= 1.3)"
                "   [%d change-log rows in 5 window and 5 plain runs]\n",
                kSavedItems, int(rows.size()), median(saves), median(plainSaves), median(saves) / median(plainSaves),
                logged);
    tarn::bench::figure("MOQ save, x plain client", median(saves) / median(plainSaves), "x", "<=", 1.3);

    // 4. price sheet of 5,000 × 32 read and shown, and its column sizing alone
    const QString priceFile = home.filePath(u"price-sheet.xlsx"_s);
    writePriceSheet(priceFile);
    // Makes the sheet page current before its button is clicked.
    u->PageControl1->setCurrentWidget(u->TabSheet1);
    dialogs.file = priceFile;
    std::vector<double> sheets, sizing;
    for (int i = 0; i < 5; ++i) {
        // Each pass reads and shows the same file again, then times the column sizing separately
        // on the grid just filled.
        sheets.push_back(timeIt([&] { u->btnPriceExcelOpen->click(); }));
        sizing.push_back(timeIt([&] { sales::AutoSizeDBGridColumns(u->DBGrid2); }));
    }
    std::printf("price sheet %d x %d read and shown, sized:     %8.1f ms  (goal < 1000)\n",
                u->DBGrid2->model()->rowCount(), u->DBGrid2->model()->columnCount(), median(sheets));
    std::printf("  column auto-size alone:                        %8.1f ms  (goal < 300)\n", median(sizing));
    tarn::bench::figure("price sheet 5,000 x 32 read and shown", median(sheets), "ms", "<", 1000);
    tarn::bench::figure("price sheet column auto-size", median(sizing), "ms", "<", 300);

    // 5. companies import of 5,000 new rows, against the plain client
    const QString comsFile = home.filePath(u"companies.xlsx"_s);
    writeCompanySheet(comsFile);
    u->PageControl1->setCurrentWidget(u->TabSheet8);
    // The file is loaded once, untimed, by the next click; only the import button is timed.
    w->companiesPage()->CreateComsTable();
    dialogs.file = comsFile;
    u->btnEachBOMInput->click();
    // Emptying Coms before the timed import means all 5,000 rows go down the insert path.
    run(admin, u"DELETE FROM Coms"_s);
    dialogs.shown.clear();
    const double comsWindow = timeIt([&] { u->Button1->click(); });
    // Exactly one message, beginning with the row count, is required; anything else stops the run
    // with everything that was shown.
    if (dialogs.shown.size() != 1 || !dialogs.shown.first().startsWith(u"거래처 5000행"_s))
        qFatal("import ended with: %s", qPrintable(dialogs.shown.join(u" | "_s)));
    // Emptied again, so the plain client also inserts every row rather than updating the window's
    // rows.
    run(admin, u"DELETE FROM Coms"_s);
    static const QStringList params = {u"ComGrid"_s,    u"ComCode"_s, u"ComName"_s,  u"ComContactName"_s,
                                       u"ComPhoneNo"_s, u"ComHPNo"_s, u"ComEmail"_s, u"ComGroup"_s,
                                       u"ComSearch"_s,  u"ComGroup2"_s};
    // Reads back the cells the window shows, column c feeding params[c], so the plain client
    // imports the same text.
    QAbstractItemModel* sheet = u->DBGrid1->model();
    std::vector<QStringList> fields;
    for (int r = 0; r < sheet->rowCount(); ++r) {
        QStringList f;
        for (int c = 0; c < params.size(); ++c)
            f << sheet->index(r, c).data().toString();
        fields.push_back(f);
    }
    const double comsPlain = timeIt([&] {
        if (!plain.db().transaction())
            qFatal("begin: %s", qPrintable(plain.db().lastError().text()));
        for (const QStringList& f : fields) {
            // A nonzero count means the code exists and the update statement is used.
            const bool exists = plain.run(sales::kComsCount, {{u"ComCode"_s, f[1]}}, false).toLongLong() != 0;
            QHash<QString, QVariant> v;
            for (int c = 0; c < params.size(); ++c)
                v[params[c]] = f[c];
            plain.run(exists ? sales::kComsUpdate : sales::kComsInsert, v, true);
        }
        if (!plain.db().commit())
            qFatal("commit: %s", qPrintable(plain.db().lastError().text()));
    });
    // Each import runs once, so these figures are single timings rather than medians.
    std::printf("companies import, %d rows:                     window %8.0f ms, plain %8.0f ms -> %.2f x  (goal <= 1.3)\n",
                int(fields.size()), comsWindow, comsPlain, comsWindow / comsPlain);
    tarn::bench::figure("companies import, 5,000 rows, x plain client", comsWindow / comsPlain, "x", "<=", 1.3);

    Dialogs::setHandler(nullptr);
    delete w;
    return 0;
}
