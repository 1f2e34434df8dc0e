// Takes the screenshots of "재고 이력" and the page "재고실사" for the documentation, run by hand under a virtual display:
//   scripts/local-db start /tmp/shot-db                               (prints the socket)
//   mariadb --no-defaults -S SOCKET -uroot -e "CREATE DATABASE board_demo CHARACTER SET utf8mb4"
//   mariadb --no-defaults -S SOCKET -uroot board_demo < src/data/schema.sql
//   mariadb --no-defaults -S SOCKET -uroot board_demo < scripts/demo-data.sql
//   xvfb-run -a -s "-screen 0 1600x900x24" stock_screenshot SOCKET board_demo
//       docs/screenshots/stock-history.png docs/screenshots/stocktake.png          (one command line)
// Opens the stock history of the part RES-0001 (two months of bookings, one change made without the ledger), and a
// count sheet of the first 20 chips with a few counts typed.
#include "ScreenshotKit.h"
#include "data/StockMoves.h"
#include "grid/StringGrid.h"
#include "stock/StockHistoryDialog.h"
#include "stock/StocktakePage.h"

#include <QApplication>
#include <QComboBox>
#include <QVBoxLayout>
#include <QTimer>
#include <cstdio>

using namespace tarn;
using namespace Qt::StringLiterals;

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    const auto shot = bench::startScreenshot(app, argc, argv, 5, "stock_screenshot SOCKET SCHEMA HISTORY.png STOCKTAKE.png");
    if (!shot)
        return 2;
    stock::ensureTables(shot->dm.get());

    auto* history = new stock::StockHistoryDialog(stock::StockKind::Chip, u"RES-0001"_s, {}, u"칩저항 10K 0402"_s, nullptr);
    history->resize(1100, 640);
    history->show();

    QWidget page;
    page.setWindowTitle(u"재고실사"_s);
    page.resize(1200, 560);
    auto* layout = new QVBoxLayout(&page);
    auto* stocktake = new stock::StocktakePage(stock::StockKind::Chip, {}, &page);
    layout->addWidget(stocktake);
    page.show();
    stock::StocktakeSheet sheet(shot->dm.get(), stock::StockKind::Chip);
    sheet.build({});
    const std::vector<stock::StocktakeSheet::Row> rows = sheet.load();
    // A few counts as a counter types them: most match the book, two do not, one is 0.
    for (size_t i = 0; i < 8 && i < rows.size(); ++i)
        sheet.setCount(rows[i].code, i == 2 ? rows[i].stock - 3 : i == 5 ? 0.0 : i == 6 ? rows[i].stock + 12 : rows[i].stock);
    stocktake->reload();
    stocktake->grid()->setCurrentCell(stock::StocktakePage::colCounted, 9);

    int rc = 1;
    QTimer::singleShot(800, &app, [&] {
        const bool ok = history->grab().save(QString::fromLocal8Bit(argv[3])) && page.grab().save(QString::fromLocal8Bit(argv[4]));
        std::printf("%s, %s: %s (%d history lines)\n", argv[3], argv[4], ok ? "saved" : "failed",
                    int(history->lines().size()));
        rc = ok ? 0 : 1;
        app.quit();
    });
    app.exec();
    return rc;
}
