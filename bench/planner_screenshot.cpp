// Takes the build planner's screenshot for the documentation, run by hand under a virtual display:
//   scripts/local-db start /tmp/shot-db                               (prints the socket)
//   mariadb --no-defaults -S SOCKET -uroot -e "CREATE DATABASE board_demo CHARACTER SET utf8mb4"
//   mariadb --no-defaults -S SOCKET -uroot board_demo < src/data/schema.sql
//   mariadb --no-defaults -S SOCKET -uroot board_demo < scripts/demo-data.sql
//   xvfb-run -a -s "-screen 0 1600x900x24" planner_screenshot SOCKET board_demo docs/screenshots/planner.png
// Opens the window on the demo data, lists two boards that share parts on the page "소요량 계획" with a number of
// sets each, computes the plan and saves the window as PNG.
#include "ScreenshotKit.h"
#include "app/Application.h"
#include "data/Session.h"
#include "board/TfPBA.h"
#include "data/DataModule.h"
#include "grid/StringGrid.h"
#include "platform/Paths.h"
#include "requests/BuildPlanPage.h"

#include "ui_TfPBA.h"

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
    const auto shot = bench::startScreenshot(app, argc, argv, 4, "planner_screenshot SOCKET SCHEMA OUT.png");
    if (!shot)
        return 2;

    auto* w = new TfPBA();
    Ui::TfPBA* u = w->ui();
    u->aseFontSize->setValue(9);
    u->aseRowHeight->setValue(21);
    requests::BuildPlanPage* page = w->planPage();
    u->PageControl1->setCurrentWidget(page);
    QListWidget* list = u->lsbProductBOM;
    const int sets[] = {40, 25};
    for (int i = 0; i < 2; ++i) {
        list->clearSelection();
        list->item(i)->setSelected(true);
        page->btnPlanAddClick();
        StringGrid* boards = page->listingGrid();
        const int row = boards->rowCount() - 1;
        QVariantList key = boards->rowKey(row).toList();
        key[2] = double(sets[i]);
        boards->setRowKey(row, key);
        boards->setCells(3, row, QString::number(sets[i]));
    }
    page->btnPlanCalcClick();
    for (int c = 0; c < page->planGrid()->colCount(); ++c)
        page->planGrid()->resizeColumnToContents(c);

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
