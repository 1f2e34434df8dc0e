// Workbook speed, run by hand: the grid export of 20,000 × 19 cells (goal < 1.5 s) and reading a
// 20,000-row sheet back (goal < 1 s). Prints the best and the median of a few runs.
//
//     QT_QPA_PLATFORM=offscreen build/<dir>/bench/sheet_bench [rows]

#include "grid/StringGrid.h"
#include "platform/SheetReader.h"
#include "requests/GridExport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr int kColumns = 19;
constexpr int kRuns = 5;

void fill(tarn::StringGrid& grid, int rows)
{
    grid.setColCount(kColumns);
    grid.setRowCount(rows + 1);
    for (int c = 0; c < kColumns; ++c) {
        grid.setCells(c, 0, u"항목 %1"_s.arg(c));
        grid.setColWidth(c, 60 + c * 5);
    }
    for (int r = 1; r <= rows; ++r) {
        grid.setCells(0, r, QString::number(r));
        grid.setCells(1, r, u"QA%1"_s.arg(r % 5000, 4, 10, QChar(u'0')));
        grid.setCells(2, r, u"칩 저항 10kΩ 1/16W %1"_s.arg(r % 300));
        grid.setCells(3, r, u"0603"_s);
        for (int c = 4; c < kColumns; ++c)
            grid.setCells(c, r, c % 3 == 0 ? u"%L1"_s.arg(r * c * 7) : u"비고 %1-%2"_s.arg(r % 97).arg(c));
    }
}

// The process's CPU time: on a busy machine the wall clock also counts other programs' turns.
double cpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

struct Figures
{
    double best, median;
};

Figures summarise(std::vector<double> ms)
{
    std::sort(ms.begin(), ms.end());
    return {ms.front(), ms[ms.size() / 2]};
}

} // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rows = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 20000;
    QTemporaryDir dir;
    const QString file = dir.filePath(u"bench.xlsx"_s);

    tarn::StringGrid grid;
    fill(grid, rows);

    std::vector<double> exportMs, readMs, exportCpu, readCpu;
    qint64 cells = 0;
    for (int run = 0; run < kRuns; ++run) {
        QElapsedTimer t;
        t.start();
        double cpu = cpuMs();
        tarn::GridToExcelThread(file, grid);
        exportMs.push_back(t.nsecsElapsed() / 1e6);
        exportCpu.push_back(cpuMs() - cpu);

        t.restart();
        cpu = cpuMs();
        tarn::SheetReader xl;
        xl.open(file);
        xl.openSheet(xl.sheetNames().first());
        cells = 0;
        for (xl.first(); !xl.eof(); xl.next())
            for (int c = 0; c < xl.fieldCount(); ++c)
                cells += xl.text(c).size() > 0;
        readMs.push_back(t.nsecsElapsed() / 1e6);
        readCpu.push_back(cpuMs() - cpu);
        if (xl.recordCount() != rows || xl.fieldCount() != kColumns) {
            std::fprintf(stderr, "read back %d × %d, expected %d × %d\n", xl.recordCount(), xl.fieldCount(), rows, kColumns);
            return 1;
        }
    }
    const Figures e = summarise(exportMs), r = summarise(readMs), ec = summarise(exportCpu), rc = summarise(readCpu);
    std::printf("export %d x %d cells: wall best %.0f ms, median %.0f ms; CPU best %.0f ms, median %.0f ms (goal < 1500 ms); "
                "file %lld bytes\n",
                rows, kColumns, e.best, e.median, ec.best, ec.median, static_cast<long long>(QFileInfo(file).size()));
    std::printf("read %d rows (%lld non-empty cells): wall best %.0f ms, median %.0f ms; CPU best %.0f ms, median %.0f ms "
                "(goal < 1000 ms)\n",
                rows, static_cast<long long>(cells), r.best, r.median, rc.best, rc.median);
    return 0;
}
