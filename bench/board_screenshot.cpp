// Takes the board window's screenshot for the documentation, run by hand under a virtual display:
//   scripts/local-db start /tmp/shot-db                               (prints the socket)
//   mariadb --no-defaults -S SOCKET -uroot -e "CREATE DATABASE board_demo CHARACTER SET utf8mb4"
//   mariadb --no-defaults -S SOCKET -uroot board_demo < src/data/schema.sql
//   mariadb --no-defaults -S SOCKET -uroot board_demo < scripts/demo-data.sql
//   xvfb-run -a -s "-screen 0 1600x900x24" board_screenshot SOCKET board_demo docs/screenshots/board.png
// Opens the window on the demo data, selects two boards that share parts, shows the end of their combined BOM
// with the totals row and saves the window as PNG.
#include "ScreenshotKit.h"
#include "app/Application.h"
#include "data/Session.h"
#include "board/TfPBA.h"
#include "data/DataModule.h"
#include "platform/Paths.h"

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
    const auto shot = bench::startScreenshot(app, argc, argv, 4, "board_screenshot SOCKET SCHEMA OUT.png");
    if (!shot)
        return 2;

    auto* w = new TfPBA();
    Ui::TfPBA* u = w->ui();
    u->aseFontSize->setValue(9);
    u->aseRowHeight->setValue(21);
    QListWidget* list = u->lsbProductBOM;
    list->item(0)->setSelected(true);
    list->item(1)->setSelected(true);
    list->setCurrentRow(1, QItemSelectionModel::NoUpdate);
    w->lsbProductBOMClick();
    for (int c = 0; c < u->stgBOM2->colCount(); ++c)
        u->stgBOM2->resizeColumnToContents(c);
    u->stgBOM2->scrollToBottom();   // the totals row in view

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
