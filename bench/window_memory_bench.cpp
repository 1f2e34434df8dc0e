// Memory of a working day, run by hand against a running server:
//   scripts/local-db start /tmp/bench-db        (prints the socket)
//   window_memory_bench SOCKET [schema] [rounds] [keep]
// Generates the bench data in a fresh schema (default "window_memory_bench"): 2,000 boards, 20,000 chips and
// 100,000 BOM lines; 2,000 products with 50,000 BOM lines over 20,000 ERP items; 5,000 priced items with 10 tiers
// and 3 customer prices each. Then, for each work window in turn, 50 rounds (default) of what a user does:
//   board window:   open from the menu, 50 boards selected (their combined BOM), the chip list of all 20,000
//                   chips on the item-list page, close
//   product window: open from the menu, 50 products selected (header row and combined BOM), close
//   sales window:   open from the menu, the item list of all 5,000 items, one item clicked (price row, customer
//                   prices, tiers, chart), close
// After each close the program's event loop runs briefly (closed windows go when it waits for input) and freed
// memory is handed back to the system (malloc_trim), then the resident memory is read. Goal per window: the
// growth from the 5th to the last round < 20 MB. With "keep", closed windows are only hidden, as they once were (for
// comparison; the figures are then not expected to be met).
#include "Figure.h"
#include "BenchKit.h"
#include "BenchData.h"
#include "app/TfDBMasterMain.h"
#include "board/TfPBA.h"
#include "data/DataModule.h"
#include "data/Session.h"
#include "platform/Paths.h"
#include "platform/WorkWindow.h"
#include "product/TfProducts.h"
#include "sales/SalesStatements.h"
#include "sales/TfSales.h"

#include "ui_TfDBMasterMain.h"
#include "ui_TfPBA.h"
#include "ui_TfProducts.h"
#include "ui_TfSales.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <functional>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

using namespace tarn;
using namespace tarn::bench;
using namespace Qt::StringLiterals;

namespace {

constexpr int kSelected = 50;

// The data sets of board_bench, product_bench and sales_bench in one schema.
void generate(QSqlDatabase& db)
{
    boards::generate(db);
    products::generate(db);
    priced::generate(db);
}

// The program's event loop for a moment: closed windows go when it waits for input.
void runEventLoop(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

long settledRssKb()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
    return rssKb();
}

void selectSpread(QListWidget* list, int count)
{
    list->clearSelection();
    const int step = std::max(1, list->count() / count);
    for (int k = 0; k < count && k * step < list->count(); ++k)
        list->item(k * step)->setSelected(true);
    list->setCurrentRow(std::min(list->count() - 1, (count - 1) * step), QItemSelectionModel::NoUpdate);
}

struct Kind
{
    const char* label;
    QAction* action;
    std::function<void(QWidget*)> use;
};

} // namespace

int main(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    std::setvbuf(stdout, nullptr, _IOLBF, 0); // each round's line as it comes, also into a log file
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: window_memory_bench SOCKET [schema] [rounds]\n");
        return 2;
    }
    const QString socket = QString::fromLocal8Bit(argv[1]);
    const QString schemaName = argc > 2 ? QString::fromLocal8Bit(argv[2]) : u"window_memory_bench"_s;
    const int rounds = argc > 3 ? std::max(6, QString::fromLocal8Bit(argv[3]).toInt()) : 50;
    const bool keep = argc > 4 && QByteArray(argv[4]) == "keep";
    QTemporaryDir home;
    paths::setProgramDir(home.path());

    {
        QSqlDatabase admin = connectRoot(u"bench-admin"_s, socket);
        recreateSchema(admin, schemaName);
        QElapsedTimer t;
        t.start();
        generate(admin);
        std::printf("data set generated in %lld ms\n", t.elapsed());
        run(admin, u"ANALYZE TABLE PBABOM, PBAChip, PBAProducts, ProductBOM, ECOUNTItem, Products, ItemPrice, "
                   "ItemMOQPrice, ItemCustomerPrice"_s);
    }

    DatabaseSettings settings;
    settings.socket = socket;
    settings.schema = schemaName;
    settings.user = u"root"_s;
    DataModule dm(settings);
    session::DBLOGIN_OK = true;
    session::DBID = u"bench"_s;
    auto* main = new TfDBMasterMain();

    const std::vector<Kind> kinds = {
        {"board window (50 boards combined, chip list of 20,000)", main->ui()->PBAMaster1,
         [](QWidget* w) {
             auto* board = qobject_cast<TfPBA*>(w);
             selectSpread(board->ui()->lsbProductBOM, kSelected);
             board->lsbProductBOMClick();
             board->ui()->PageControl1->setCurrentWidget(board->ui()->TabSheet2);
             board->SearchItem(QString(), QString());
         }},
        {"product window (50 products combined)", main->ui()->BOM1,
         [](QWidget* w) {
             auto* products = qobject_cast<TfProducts*>(w);
             selectSpread(products->ui()->lsbProductBOM, kSelected);
             products->lsbProductBOMClick();
         }},
        {"sales window (item list of 5,000, one item)", main->ui()->SalesWork,
         [](QWidget* w) {
             auto* sales = qobject_cast<TfSales*>(w);
             sales->ItemPriceListOpen(QString(), sales::kOrderByCode);
             QListWidget* list = sales->ui()->lsbProductBOM;
             list->clearSelection();
             list->setCurrentRow(list->count() / 2);
             sales->lsbProductBOMClick();
         }},
    };

    for (const Kind& kind : kinds) {
        long fifth = 0, last = 0, first = 0;
        QElapsedTimer t;
        t.start();
        for (int round = 1; round <= rounds; ++round) {
            kind.action->trigger();
            QCoreApplication::processEvents();
            QWidget* w = main->workWindows().isEmpty() ? nullptr : main->workWindows().last();
            if (!w)
                qFatal("the menu opened no window");
            if (keep)
                qobject_cast<WorkWindow*>(w)->setReleasedOnClose(false);
            kind.use(w);
            QCoreApplication::processEvents();
            w->close();
            runEventLoop(20);
            if (!keep && !main->workWindows().isEmpty())
                std::printf("  round %d: %d closed window(s) still alive\n", round, int(main->workWindows().size()));
            const long rss = settledRssKb();
            if (round == 1)
                first = rss;
            if (round == 5)
                fifth = rss;
            last = rss;
            if (round == 1 || round % 10 == 0)
                std::printf("  %s, round %2d: %7.1f MB resident\n", kind.label, round, rss / 1024.0);
        }
        const double growth = (last - fifth) / 1024.0;
        std::printf("%s: after round 1 %.1f MB, 5 %.1f MB, %d %.1f MB; growth 5 -> %d: %.1f MB (goal < 20); "
                    "%.1f s per round\n",
                    kind.label, first / 1024.0, fifth / 1024.0, rounds, last / 1024.0, rounds, growth,
                    t.elapsed() / 1000.0 / rounds);
        const QByteArray what = QByteArray(kind.label).split('(').first().trimmed() + ", growth rounds 5 to "
                                + QByteArray::number(rounds);
        figure(what.constData(), growth, "MB", "<", 20);
    }
    delete main;
    return 0;
}
