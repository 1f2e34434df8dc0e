// Takes the sales window's screenshot for the documentation, run by hand under a virtual display:
//   scripts/local-db start /tmp/shot-db                               (prints the socket)
//   mariadb --no-defaults -S SOCKET -uroot -e "CREATE DATABASE sales_demo CHARACTER SET utf8mb4"
//   mariadb --no-defaults -S SOCKET -uroot sales_demo < src/data/schema.sql
//   mariadb --no-defaults -S SOCKET -uroot sales_demo < scripts/demo-data.sql
//   xvfb-run -a -s "-screen 0 1280x800x24" sales_screenshot SOCKET sales_demo docs/screenshots/sales.png
// Opens the window on the demo data (the "QW" models listed), clicks the first model on the price page so that
// its price row, customer prices and ten quantity tiers load with the target-price curve, recomputes the margins
// ("계산"), asks the calculator for 300 pieces and saves the window as PNG.
#include "ScreenshotKit.h"
#include "app/Application.h"
#include "data/Session.h"
#include "data/DataModule.h"
#include "platform/Paths.h"
#include "sales/TfSales.h"

#include "ui_TfSales.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>

using namespace tarn;
using namespace Qt::StringLiterals;

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    const auto shot = bench::startScreenshot(app, argc, argv, 4, "sales_screenshot SOCKET SCHEMA OUT.png");
    if (!shot)
        return 2;

    auto* w = new TfSales();
    Ui::TfSales* u = w->ui();
    u->aseFontSize->setValue(9);
    u->aseRowHeight->setValue(21);
    QListWidget* list = u->lsbProductBOM;
    if (list->count() == 0) {
        std::fprintf(stderr, "no priced \"QW\" items in %s\n", argv[2]);
        return 1;
    }
    list->item(0)->setSelected(true);
    list->setCurrentRow(0, QItemSelectionModel::NoUpdate);
    w->lsbProductBOMClick();
    u->Button13->click();      // "계산"
    u->edtQtn->setText(u"300"_s);
    u->btnPriceCal->click();

    const QString out = QString::fromLocal8Bit(argv[3]);
    int rc = 1;
    QTimer::singleShot(800, &app, [&] {
        rc = w->grab().save(out) ? 0 : 1;
        std::printf("%s: %dx%d\n", qPrintable(out), w->width(), w->height());
        app.quit();
    });
    app.exec();
    delete w;
    return rc;
}
