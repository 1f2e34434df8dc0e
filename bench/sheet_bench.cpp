// Workbook speed, run by hand: the grid export of 20,000 × 19 cells (goal < 1.5 s) and reading a
// 20,000-row sheet back (goal < 1 s); the same sheet as .xls (goal: within twice the .xlsx time) and a
// 65,000 × 6 .xls (goal < 1 s). Prints the best and the median of a few runs. The .xls files are made
// from the exported .xlsx by LibreOffice (soffice on the PATH); without it those lines are left out.
//
//     QT_QPA_PLATFORM=offscreen build/<dir>/bench/sheet_bench [rows]

#include "Figure.h"
#include "grid/StringGrid.h"
#include "platform/SheetReader.h"
#include "requests/GridExport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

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

// The workbook as an Excel 97-2003 file written by LibreOffice; empty when that fails.
QString toXls(const QString& xlsx, const QString& profile)
{
    const QString soffice = QStandardPaths::findExecutable(u"soffice"_s);
    if (soffice.isEmpty())
        return {};
    const QString outDir = QFileInfo(xlsx).absolutePath();
    QProcess p;
    p.start(soffice, {u"-env:UserInstallation="_s + QUrl::fromLocalFile(profile).toString(), u"--headless"_s, u"--convert-to"_s,
                      u"xls:MS Excel 97"_s, u"--outdir"_s, outDir, xlsx});
    p.waitForFinished(600000);
    const QString xls = QDir(outDir).filePath(QFileInfo(xlsx).completeBaseName() + u".xls"_s);
    return QFileInfo::exists(xls) ? xls : QString();
}

// Reads every cell of the first sheet as text, as the imports do; returns the non-empty cells, or -1
// when the table is not rows × columns.
qint64 readAll(const QString& file, int rows, int columns)
{
    tarn::SheetReader xl;
    xl.open(file);
    xl.openSheet(xl.sheetNames().first());
    qint64 cells = 0;
    for (xl.first(); !xl.eof(); xl.next())
        for (int c = 0; c < xl.fieldCount(); ++c)
            cells += xl.text(c).size() > 0;
    if (xl.recordCount() != rows || xl.fieldCount() != columns) {
        std::fprintf(stderr, "%s: read back %d × %d, expected %d × %d\n", qPrintable(file), xl.recordCount(), xl.fieldCount(), rows, columns);
        return -1;
    }
    return cells;
}

// Best and median wall and CPU time of reading the file a few times.
// The median wall time, or -1 when the file could not be read.
double timeRead(const char* what, const QString& file, int rows, int columns)
{
    std::vector<double> wall, cpu;
    qint64 cells = 0;
    for (int run = 0; run < kRuns; ++run) {
        QElapsedTimer t;
        t.start();
        const double c0 = cpuMs();
        cells = readAll(file, rows, columns);
        wall.push_back(t.nsecsElapsed() / 1e6);
        cpu.push_back(cpuMs() - c0);
        if (cells < 0)
            return -1;
    }
    const Figures w = summarise(wall), c = summarise(cpu);
    std::printf("%s %d x %d (%lld non-empty cells, %lld bytes): wall best %.0f ms, median %.0f ms; CPU best %.0f ms, median %.0f ms\n",
                what, rows, columns, static_cast<long long>(cells), static_cast<long long>(QFileInfo(file).size()), w.best, w.median,
                c.best, c.median);
    return w.median;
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
    tarn::bench::figure("workbook export, wall median", e.median, "ms", "<", 1500);
    std::printf("read %d rows (%lld non-empty cells): wall best %.0f ms, median %.0f ms; CPU best %.0f ms, median %.0f ms "
                "(goal < 1000 ms)\n",
                rows, static_cast<long long>(cells), r.best, r.median, rc.best, rc.median);
    tarn::bench::figure("workbook read, wall median", r.median, "ms", "<", 1000);

    // The same sheet as .xls, and the largest sheet an .xls holds, 65,000 × 6.
    QTemporaryDir profile;
    const QString xls = toXls(file, profile.path());
    if (xls.isEmpty()) {
        std::printf("no LibreOffice (soffice): .xls figures left out\n");
        return 0;
    }
    const double xlsxMs = timeRead("read .xlsx", file, rows, kColumns);
    const double xlsMs = xlsxMs < 0 ? -1 : timeRead("read .xls (goal: within 2 x the .xlsx)", xls, rows, kColumns);
    if (xlsMs < 0)
        return 1;
    tarn::bench::figure("workbook read, .xls x .xlsx", xlsMs / xlsxMs, "x", "<=", 2);
    constexpr int kTallRows = 65000, kTallColumns = 6;
    tarn::StringGrid tall;
    tall.setColCount(kTallColumns);
    tall.setRowCount(kTallRows + 1);
    for (int c = 0; c < kTallColumns; ++c)
        tall.setCells(c, 0, u"열 %1"_s.arg(c + 1));
    for (int row = 1; row <= kTallRows; ++row) {
        tall.setCells(0, row, u"QA%1"_s.arg(row, 5, 10, QChar(u'0')));
        tall.setCells(1, row, u"칩 저항 %1"_s.arg(row % 300));
        tall.setCells(2, row, QString::number(row % 1000));
        tall.setCells(3, row, u"%L1"_s.arg(row * 13));
        tall.setCells(4, row, QString::number(row * 0.25, 'f', 2));
        tall.setCells(5, row, u"비고 %1"_s.arg(row % 97));
    }
    const QString tallXlsx = dir.filePath(u"tall.xlsx"_s);
    tarn::GridToExcelThread(tallXlsx, tall);
    const QString tallXls = toXls(tallXlsx, profile.path());
    const double tallMs = tallXls.isEmpty() ? -1 : timeRead("read .xls (goal < 1000 ms)", tallXls, kTallRows, kTallColumns);
    if (tallMs < 0)
        return 1;
    tarn::bench::figure("workbook read, .xls of 65,000 x 6", tallMs, "ms", "<", 1000);
    return 0;
}
