// Board window figures, run by hand against a running server:
//   scripts/local-db start /tmp/bench-db        (prints the socket)
//   board_bench SOCKET [schema]
// Generates 2,000 boards, 20,000 chips and 100,000 BOM lines in a fresh schema (default "board_bench"), opens
// the board window offscreen and times, each as the median of several runs:
//   board list of 2,000 entries                                          goal < 100 ms
//   combined BOM of 50 selected boards, shown                            goal < 300 ms and ≤ 1.3 × plain client
//   the same statement through a plain QSqlQuery, every value read       (the plain client)
//   chip search of all 20,000 chips into the item-list grid, shown       goal < 500 ms
//   chip search of all 20,000 chips into the search panel, shown         goal < 500 ms
// and the resident memory with those grids filled                        goal < 300 MB.
#include "Figure.h"
#include "BenchKit.h"
#include "BenchData.h"
#include "data/Session.h"
#include "board/BoardStatements.h"
#include "board/SelectedBoards.h"
#include "board/TfPBA.h"
#include "data/DataModule.h"
#include "data/Query.h"
#include "data/QueryModel.h"
#include "data/Schema.h"
#include "grid/StringGrid.h"
#include "platform/Paths.h"

#include "ui_TfPBA.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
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
using namespace tarn::bench::boards;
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
        std::fprintf(stderr, "usage: board_bench SOCKET [schema]\n");
        return 2;
    }
    const QString socket = QString::fromLocal8Bit(argv[1]);
    const QString schemaName = argc > 2 ? QString::fromLocal8Bit(argv[2]) : u"board_bench"_s;
    QTemporaryDir home;
    paths::setProgramDir(home.path());

    {
        QSqlDatabase admin = connectRoot(u"bench-admin"_s, socket);
        recreateSchema(admin, schemaName);
        QElapsedTimer t;
        t.start();
        generate(admin);
        std::printf("data set: %d boards, %d chips, %d BOM lines generated in %lld ms\n", kBoards, kChips,
                    kBoards * kLinesPerBoard, t.elapsed());
        run(admin, u"ANALYZE TABLE PBABOM, PBAChip, PBAProducts"_s);
    }

    DatabaseSettings settings;
    settings.socket = socket;
    settings.schema = schemaName;
    settings.user = u"root"_s;
    DataModule dm(settings);
    session::DBLOGIN_OK = true;
    session::DBID = u"bench"_s;

    const long rssBefore = rssKb();
    auto* w = new TfPBA();
    QCoreApplication::processEvents();
    Ui::TfPBA* u = w->ui();

    // 1. board list
    std::vector<double> list;
    for (int i = 0; i < kRuns; ++i)
        list.push_back(timeIt([&] { w->BOMListOpen(QString(), board::kOrderByCode); }));
    std::printf("board list, %d entries:               %7.1f ms  (goal < 100)\n", u->lsbProductBOM->count(),
                median(list));
    figure("board list, 2,000 boards", median(list), "ms", "<", 100);

    // 2. combined BOM of 50 boards spread over the list, as selected by clicks
    QListWidget* lsb = u->lsbProductBOM;
    for (int k = 0; k < kSelected; ++k)
        lsb->item(k * (kBoards / kSelected))->setSelected(true);
    lsb->setCurrentRow((kSelected - 1) * (kBoards / kSelected), QItemSelectionModel::NoUpdate);
    std::vector<double> combined;
    for (int i = 0; i < kRuns; ++i)
        combined.push_back(timeIt([&] { w->lsbProductBOMClick(); }));
    const int bomRows = u->stgBOM2->rowCount() - 2;

    // the same statement through a plain client: one prepared query, every value read as text
    QSqlDatabase plain = connectRoot(u"bench-plain"_s, socket, schemaName);
    const Query::Parsed parsed = Query::parse(board::multiBomStatement(kSelected));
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
                q.addBindValue(name.startsWith(u'N') ? board::CodeList.at(k) : board::NameList.at(k));
            }
            if (!q.exec())
                qFatal("%s", qPrintable(q.lastError().text()));
            plainRows = 0;
            QString sink;
            while (q.next()) {
                for (int c = 0; c < 19; ++c)
                    sink = q.value(c).toString();
                ++plainRows;
            }
        }));
    }
    std::printf("combined BOM, %d boards, %d parts:     %7.1f ms  (goal < 300)\n", kSelected, bomRows, median(combined));
    std::printf("  same statement, plain QSqlQuery (%d rows): %7.1f ms  -> ratio %.2f  (goal <= 1.3)\n", plainRows,
                median(plainTimes), median(combined) / median(plainTimes));
    figure("combined BOM, 50 boards", median(combined), "ms", "<", 300);
    figure("combined BOM, 50 boards, x plain client", median(combined) / median(plainTimes), "x", "<=", 1.3);

    // 3. chip search into the item-list grid
    u->PageControl1->setCurrentWidget(u->TabSheet2);
    std::vector<double> items;
    for (int i = 0; i < kRuns; ++i)
        items.push_back(timeIt([&] { w->SearchItem(QString(), QString()); }));
    std::printf("chip search, item-list grid, %d rows: %7.1f ms  (goal < 500)\n", w->itemModel()->rowCount(),
                median(items));
    figure("chip search, 20,000 chips, item-list grid", median(items), "ms", "<", 500);

    // 4. chip search into the search panel
    u->PageControl1->setCurrentWidget(u->tabBOM);
    u->pnlSearch->show();
    std::vector<double> panel;
    for (int i = 0; i < kRuns; ++i)
        panel.push_back(timeIt([&] { w->Search(QString()); }));
    std::printf("chip search, search panel, %d rows:   %7.1f ms  (goal < 500)\n", u->astgSearch->rowCount() - 1,
                median(panel));
    figure("chip search, 20,000 chips, search panel", median(panel), "ms", "<", 500);

    // 5. idle memory with the board list, the combined BOM, the item list and the search panel filled
    w->lsbProductBOMClick();
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    std::printf("resident memory, grids filled:         %7ld MB  (goal < 300; %ld MB before the window)\n",
                rssKb() / 1024, rssBefore / 1024);
    figure("board window memory, grids filled", rssKb() / 1024.0, "MB", "<", 300);

    delete w;
    plain.close();
    dm.closeConnection();
    return 0;
}
