// Product window figures, run by hand against a running server:
//   scripts/local-db start /tmp/bench-db        (prints the socket)
//   product_bench SOCKET [schema]
// Generates 2,000 products, 50,000 product BOM lines and 20,000 ERP items in a fresh schema (default
// "product_bench"), opens the product window offscreen and times, each as the median of several runs:
//   product list of 2,000 entries                                        goal < 100 ms
//   combined BOM of 50 selected products, shown                          goal < 300 ms and ≤ 1.3 × plain client
//   the same statement through a plain QSqlQuery, every value read       (the plain client)
//   ERP item search of all 20,000 items into the item grid, shown        goal < 500 ms
//   product search of all 2,000 products into the item grid, shown       goal < 100 ms
// and the resident memory with those grids filled                        goal < 300 MB.
#include "Figure.h"
#include "BenchKit.h"
#include "BenchData.h"
#include "data/Session.h"
#include "data/DataModule.h"
#include "data/Query.h"
#include "data/Schema.h"
#include "grid/StringGrid.h"
#include "platform/Paths.h"
#include "product/ProductBomPage.h"
#include "product/ProductStatements.h"
#include "product/SelectedProducts.h"
#include "product/TfProducts.h"

#include "ui_TfProducts.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QListWidget>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace tarn;
using namespace tarn::bench;
using namespace tarn::bench::products;
using namespace Qt::StringLiterals;

namespace {

constexpr int kSelected = 50;
constexpr int kRuns = 7;


} // namespace

int main(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: product_bench SOCKET [schema]\n");
        return 2;
    }
    const QString socket = QString::fromLocal8Bit(argv[1]);
    const QString schemaName = argc > 2 ? QString::fromLocal8Bit(argv[2]) : u"product_bench"_s;
    QTemporaryDir home;
    paths::setProgramDir(home.path());

    {
        QSqlDatabase admin = connectRoot(u"bench-admin"_s, socket);
        recreateSchema(admin, schemaName);
        QElapsedTimer t;
        t.start();
        generate(admin);
        std::printf("data set: %d products, %d BOM lines, %d ERP items generated in %lld ms\n", kProducts,
                    kProducts * kLinesPerProduct, kItems, t.elapsed());
        run(admin, u"ANALYZE TABLE ProductBOM, ECOUNTItem, Products"_s);
    }

    DatabaseSettings settings;
    settings.socket = socket;
    settings.schema = schemaName;
    settings.user = u"root"_s;
    DataModule dm(settings);
    session::DBLOGIN_OK = true;
    session::DBID = u"bench"_s;

    const long rssBefore = rssKb();
    auto* w = new TfProducts();
    w->resize(1280, 800);
    w->show();
    QCoreApplication::processEvents();
    Ui::TfProducts* u = w->ui();

    // 1. product list
    std::vector<double> list;
    for (int i = 0; i < kRuns; ++i)
        list.push_back(timeIt([&] { w->BOMListOpen(QString(), product::kOrderByCode); }));
    std::printf("product list, %d entries:                %7.1f ms  (goal < 100)\n", u->lsbProductBOM->count(),
                median(list));
    tarn::bench::figure("product list, 2,000 products", median(list), "ms", "<", 100);

    // 2. combined BOM of 50 products spread over the list, as selected by clicks
    QListWidget* lsb = u->lsbProductBOM;
    for (int k = 0; k < kSelected; ++k)
        lsb->item(k * (kProducts / kSelected))->setSelected(true);
    lsb->setCurrentRow((kSelected - 1) * (kProducts / kSelected), QItemSelectionModel::NoUpdate);
    std::vector<double> combined;
    for (int i = 0; i < kRuns; ++i)
        combined.push_back(timeIt([&] { w->lsbProductBOMClick(); }));
    const int bomRows = w->bomPage()->bomGrid()->rowCount() - 2;
    std::vector<double> bomOnly;
    for (int i = 0; i < kRuns * 4; ++i)
        bomOnly.push_back(timeIt([&] { w->bomPage()->ProductsMultiBOMOpen(product::CodeList, product::NameList); }));

    // the same statement through a plain client: one prepared query, every value read as text
    QSqlDatabase plain = connectRoot(u"bench-plain"_s, socket, schemaName);
    const Query::Parsed parsed = Query::parse(product::multiBomStatement(kSelected));
    std::vector<double> plainTimes;
    int plainRows = 0;
    for (int i = 0; i < kRuns; ++i) {
        plainTimes.push_back(timeIt([&] {
            QSqlQuery q(plain);
            q.setForwardOnly(true);
            q.prepare(parsed.positional);
            for (int index : parsed.bindOrder) {
                const QString& name = parsed.names.at(index);
                const int k = name.mid(1).toInt() - 1;
                q.addBindValue(name.startsWith(u'N') ? product::CodeList.at(k) : product::NameList.at(k));
            }
            if (!q.exec())
                qFatal("%s", qPrintable(q.lastError().text()));
            plainRows = 0;
            QString sink;
            while (q.next()) {
                for (int c = 0; c < 13; ++c)
                    sink = q.value(c).toString();
                ++plainRows;
            }
        }));
    }
    std::printf("combined BOM, %d products, %d items:    %7.1f ms  (goal < 300)\n", kSelected, bomRows,
                median(combined));
    std::printf("  of which the combined load alone:      %7.1f ms\n", median(bomOnly));
    std::printf("  same statement, plain QSqlQuery (%d rows): %7.1f ms  -> ratio %.2f  (goal <= 1.3)\n", plainRows,
                median(plainTimes), median(combined) / median(plainTimes));
    tarn::bench::figure("combined BOM, 50 products", median(combined), "ms", "<", 300);
    tarn::bench::figure("combined BOM, 50 products, x plain client", median(combined) / median(plainTimes), "x", "<=", 1.3);

    // 3. ERP item search into the item grid
    u->PageControl1->setCurrentWidget(u->TabSheet2);
    std::vector<double> items;
    for (int i = 0; i < kRuns; ++i)
        items.push_back(timeIt([&] { w->SearchItem(QString(), QString(), QString()); }));
    std::printf("ERP item search, item grid, %d rows:  %7.1f ms  (goal < 500)\n", u->astgAllItem->rowCount() - 1,
                median(items));
    tarn::bench::figure("ERP item search, 20,000 items, item grid", median(items), "ms", "<", 500);

    // 4. product search into the item grid
    std::vector<double> products;
    for (int i = 0; i < kRuns; ++i)
        products.push_back(timeIt([&] { w->ProductsSearch(QString()); }));
    std::printf("product search, item grid, %d rows:    %7.1f ms  (goal < 100)\n", u->astgAllItem->rowCount() - 1,
                median(products));
    tarn::bench::figure("product search, 2,000 products, item grid", median(products), "ms", "<", 100);

    // 5. memory with the list, the combined BOM and the item grid (ERP items) filled
    w->SearchItem(QString(), QString(), QString());
    u->PageControl1->setCurrentWidget(u->tabBOM);
    w->lsbProductBOMClick();
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    std::printf("resident memory, grids filled:          %7ld MB  (goal < 300; %ld MB before the window)\n",
                rssKb() / 1024, rssBefore / 1024);
    tarn::bench::figure("product window memory, grids filled", rssKb() / 1024.0, "MB", "<", 300);

    delete w;
    plain.close();
    dm.closeConnection();
    return 0;
}
