// Takes the product window's screenshot for the documentation, run by hand under a virtual display:
//   scripts/local-db start /tmp/shot-db                               (prints the socket)
//   mariadb --no-defaults -S SOCKET -uroot -e "CREATE DATABASE product_demo CHARACTER SET utf8mb4"
//   mariadb --no-defaults -S SOCKET -uroot product_demo < src/data/schema.sql
//   mariadb --no-defaults -S SOCKET -uroot product_demo < scripts/demo-data.sql
//   xvfb-run -a -s "-screen 0 1600x900x24" product_screenshot SOCKET product_demo docs/screenshots/product.png
// An optional fourth argument names another page to show before the click (for example "tabCulGo": the
// stock-out worksheet of the two products).
// Opens the window on the demo data, selects two products that share items, shows the end of their combined BOM
// with the totals row and saves the window as PNG.
#include "ScreenshotKit.h"
#include "app/Application.h"
#include "data/Session.h"
#include "grid/StringGrid.h"
#include "product/ProductBomPage.h"
#include "product/TfProducts.h"
#include "data/DataModule.h"
#include "platform/Paths.h"

#include "ui_TfProducts.h"

#include <QApplication>
#include <QFontDatabase>
#include <QPalette>
#include <QStyleFactory>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>

using namespace tarn;
using namespace Qt::StringLiterals;

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    const auto shot = bench::startScreenshot(app, argc, argv, 4, "product_screenshot SOCKET SCHEMA OUT.png [PAGE]");
    if (!shot)
        return 2;

    auto* w = new TfProducts();
    w->resize(1280, 800);
    w->show();
    QCoreApplication::processEvents();
    Ui::TfProducts* u = w->ui();
    u->aseFontSize->setValue(9);
    u->aseRowHeight->setValue(21);
    if (argc > 4) {
        QWidget* page = u->PageControl1->findChild<QWidget*>(QString::fromLocal8Bit(argv[4]));
        if (!page) {
            std::fprintf(stderr, "no page %s\n", argv[4]);
            delete w;
            return 2;
        }
        u->PageControl1->setCurrentWidget(page);
    }
    QListWidget* list = u->lsbProductBOM;
    list->item(0)->setSelected(true);
    list->item(1)->setSelected(true);
    list->setCurrentRow(1, QItemSelectionModel::NoUpdate);
    w->lsbProductBOMClick();
    StringGrid* bom = w->bomPage()->bomGrid();
    for (int c = 0; c < bom->colCount(); ++c)
        bom->resizeColumnToContents(c);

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
