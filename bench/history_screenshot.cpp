// Takes the screenshots of the 이력 and BOM 비교 dialogs for the documentation, run by hand under a virtual display:
//   scripts/local-db start /tmp/shot-db                               (prints the socket)
//   mariadb --no-defaults -S SOCKET -uroot -e "CREATE DATABASE board_demo CHARACTER SET utf8mb4"
//   mariadb --no-defaults -S SOCKET -uroot board_demo < src/data/schema.sql
//   mariadb --no-defaults -S SOCKET -uroot board_demo < scripts/demo-data.sql
//   xvfb-run -a -s "-screen 0 1600x900x24" history_screenshot SOCKET board_demo
//       docs/screenshots/history.png docs/screenshots/bom-compare.png          (one command line)
// Indexes the demo change log as the first login does, opens the history of the part RES-0001 (its stock edited on
// several days) with the newest row selected, and the comparison of the two demo boards sharing the most parts.
#include "ScreenshotKit.h"
#include "app/Application.h"
#include "data/DataModule.h"
#include "data/HistoryIndex.h"
#include "data/Query.h"
#include "data/Session.h"
#include "grid/StringGrid.h"
#include "platform/Paths.h"
#include "requests/BomCompare.h"
#include "tools/HistoryDialog.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>

using namespace tarn;
using namespace Qt::StringLiterals;

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    const auto shot = bench::startScreenshot(app, argc, argv, 5, "history_screenshot SOCKET SCHEMA HISTORY.png COMPARE.png");
    if (!shot)
        return 2;
    history::ensureTables(shot->dm.get());
    history::fill(shot->dm.get());

    auto* history = new HistoryDialog(chipRecord(u"RES-0001"_s), nullptr);
    history->resize(1100, 520);
    history->show();
    history->grid()->setCurrentCell(3, 1);

    // The two boards that share the most parts, so the comparison shows more than additions and removals.
    Query boards(nullptr, shot->dm.get());
    boards.add(u"Select A.bomCode, A.bomName, B.bomCode, B.bomName, COUNT(*) AS shared From PBABOM A Join PBABOM B "
               u"On B.bomItemCode = A.bomItemCode AND B.bomCode > A.bomCode "
               u"Group By A.bomCode, A.bomName, B.bomCode, B.bomName Order By shared DESC, A.bomCode LIMIT 1"_s);
    boards.open();
    if (boards.recordCount() < 1) {
        std::fprintf(stderr, "the demo data has no two boards sharing a part\n");
        return 1;
    }
    auto* compare =
        new BomCompareDialog(storedBoardBom(boards.value(0, 0).toString(), boards.value(0, 1).toString()),
                             storedBoardBom(boards.value(0, 2).toString(), boards.value(0, 3).toString()), nullptr);
    compare->resize(1000, 560);
    compare->show();

    int rc = 1;
    QTimer::singleShot(800, &app, [&] {
        const bool ok = history->grab().save(QString::fromLocal8Bit(argv[3])) &&
                        compare->grab().save(QString::fromLocal8Bit(argv[4]));
        std::printf("%s, %s: %s (%d history rows, %d compared parts)\n", argv[3], argv[4], ok ? "saved" : "failed",
                    int(history->entries().size()), int(compare->rows().size()));
        rc = ok ? 0 : 1;
        app.quit();
    });
    app.exec();
    // The dialogs go with the process: they hold nothing that needs closing.
    return rc;
}
