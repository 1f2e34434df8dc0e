// Timings of the string grid: a large load into a shown grid (with the view's first layout and paint) and the
// header-click sort of the work windows. Run offscreen: QT_QPA_PLATFORM=offscreen ./grid_bench

#include "Figure.h"
#include "grid/GridConventions.h"
#include "grid/StringGrid.h"
#include "platform/Formats.h"

#include <QApplication>
#include <QEvent>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTextStream>

#include <algorithm>
#include <functional>
#include <vector>

using namespace Qt::StringLiterals;
using tarn::StringGrid;

namespace {

constexpr int kFillRows = 20000;
constexpr int kCols = 19;
constexpr int kSortRows = 5000;
constexpr int kRuns = 5;

QTextStream out(stdout);

// Texts as a BOM load would produce them: codes, Korean names, formatted quantities and prices.
std::vector<QString> makeTexts(int rows, quint32 seed)
{
    QRandomGenerator rng(seed);
    std::vector<QString> texts;
    texts.reserve(std::size_t(rows) * kCols);
    for (int r = 1; r <= rows; ++r) {
        for (int c = 0; c < kCols; ++c) {
            if (c == 0)
                texts.push_back(QString::number(r));
            else if (c >= 8 && c <= 14)
                texts.push_back(tarn::formatFloat(u"#,##0.###"_s, rng.bounded(100000) / 8.0));
            else if (c == 2)
                texts.push_back(u"적층세라믹콘덴서 %1"_s.arg(rng.bounded(500)));
            else
                texts.push_back(u"PART-%1-%2"_s.arg(c).arg(rng.bounded(100000)));
        }
    }
    return texts;
}

void settle()
{
    // The coalesced change signal, the view's delayed layout and its paint all run from the event loop.
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
}

void load(StringGrid& grid, const std::vector<QString>& texts, int rows)
{
    grid.setColCount(kCols);
    grid.setRowCount(rows + 1);
    for (int c = 0; c < kCols; ++c)
        grid.setCells(c, 0, u"Header %1"_s.arg(c));
    std::size_t k = 0;
    for (int r = 1; r <= rows; ++r)
        for (int c = 0; c < kCols; ++c)
            grid.setCells(c, r, texts[k++]);
}

// Counts the paints of a grid's viewport, to be sure a timing includes one.
class PaintCounter : public QObject
{
public:
    int paints = 0;
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

struct Stats
{
    double min = 0, median = 0;
};

Stats measure(const std::function<void()>& setup, const std::function<void()>& body)
{
    std::vector<double> ms;
    for (int i = 0; i < kRuns; ++i) {
        setup();
        QElapsedTimer t;
        t.start();
        body();
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    return {ms.front(), ms[ms.size() / 2]};
}

void report(const QString& what, Stats s, double goal = 0)
{
    out << what.leftJustified(62) << u" min %1 ms, median %2 ms"_s.arg(s.min, 0, 'f', 1).arg(s.median, 0, 'f', 1);
    if (goal > 0)
        out << u" (goal < %1 ms) %2"_s.arg(goal).arg(s.median < goal ? u"ok"_s : u"OVER"_s);
    out << "\n";
    out.flush();
    if (goal > 0)
        tarn::bench::figure(qPrintable(what), s.median, "ms", "<", goal);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
#ifdef NDEBUG
    out << "build: release\n";
#else
    out << "build: debug\n";
#endif
    const std::vector<QString> texts = makeTexts(kFillRows, 1);

    // 1. A load of 20,000 × 19 cells into a grid that is on screen, until the view has laid out and painted.
    {
        std::unique_ptr<StringGrid> grid;
        report(u"fill 20,000 x 19 into a shown grid, incl. layout and paint"_s,
               measure(
                   [&] {
                       grid = std::make_unique<StringGrid>();
                       grid->resize(1600, 900);
                       grid->show();
                       settle();
                   },
                   [&] {
                       load(*grid, texts, kFillRows);
                       tarn::BOMGridWidth(*grid, kFillRows + 1);
                       settle();
                   }),
               150);
        // The usual case afterwards: the next load replaces the content of the same grid.
        report(u"reload 20,000 x 19 into the same grid (row count 1 first)"_s,
               measure([&] { settle(); },
                       [&] {
                           grid->setRowCount(1);
                           load(*grid, texts, kFillRows);
                           tarn::BOMGridWidth(*grid, kFillRows + 1);
                           settle();
                       }),
               150);
        // Filled while hidden, then shown: the first layout happens at show time.
        report(u"fill 20,000 x 19 into a new hidden grid, then show"_s,
               measure([&] { grid = std::make_unique<StringGrid>(); },
                       [&] {
                           load(*grid, texts, kFillRows);
                           grid->resize(1600, 900);
                           grid->show();
                           settle();
                       }),
               150);
    }

    // Five times that: 100,000 × 19 into a shown grid.
    {
        constexpr int kBigRows = 100000;
        const std::vector<QString> big = makeTexts(kBigRows, 2);
        std::unique_ptr<StringGrid> grid;
        report(u"fill 100,000 x 19 into a shown grid, incl. layout and paint"_s,
               measure(
                   [&] {
                       grid = std::make_unique<StringGrid>();
                       grid->resize(1600, 900);
                       grid->show();
                       settle();
                   },
                   [&] {
                       load(*grid, big, kBigRows);
                       tarn::BOMGridWidth(*grid, kBigRows + 1);
                       settle();
                   }),
               150);
    }

    // Where the time of a load goes (one run each, shown grid).
    for (const int rows : {kFillRows, 100000}) {
        const std::vector<QString> parts = rows == kFillRows ? texts : makeTexts(rows, 2);
        StringGrid grid;
        grid.resize(1600, 900);
        grid.show();
        settle();
        QElapsedTimer t;
        t.start();
        grid.setColCount(kCols);
        grid.setRowCount(rows + 1);
        const double shape = double(t.nsecsElapsed()) / 1e6;
        std::size_t k = 0;
        for (int r = 1; r <= rows; ++r)
            for (int c = 0; c < kCols; ++c)
                grid.setCells(c, r, parts[k++]);
        const double cells = double(t.nsecsElapsed()) / 1e6;
        tarn::BOMGridWidth(grid, rows + 1);
        const double numbering = double(t.nsecsElapsed()) / 1e6;
        settle();
        const double all = double(t.nsecsElapsed()) / 1e6;
        out << u"  breakdown, %1 rows: row count %2 ms, cells %3 ms, numbering %4 ms, layout and paint %5 ms\n"_s
                   .arg(rows)
                   .arg(shape, 0, 'f', 1)
                   .arg(cells - shape, 0, 'f', 1)
                   .arg(numbering - cells, 0, 'f', 1)
                   .arg(all - numbering, 0, 'f', 1);
    }

    // Check once that the settling really paints the loaded grid.
    {
        StringGrid grid;
        grid.resize(1600, 900);
        grid.show();
        settle();
        PaintCounter counter;
        grid.viewport()->installEventFilter(&counter);
        load(grid, texts, kFillRows);
        settle();
        out << "paints after a load: " << counter.paints << ", rows in the view: " << grid.model()->rowCount()
            << "\n";
    }

    // 2. SortColumn on 5,000 rows × 19 columns.
    {
        const std::vector<QString> sortTexts = makeTexts(kSortRows, 2);
        StringGrid grid;
        grid.resize(1600, 900);
        grid.show();
        QRandomGenerator rng(3);
        // Column 8: quantities from a small set (many ties, the full exchange loop runs).
        auto reset = [&] {
            load(grid, sortTexts, kSortRows);
            for (int r = 1; r <= kSortRows; ++r)
                grid.setCells(8, r, QString::number(1 + rng.bounded(20)));
            tarn::BOMGridWidth(grid, kSortRows + 1);
            settle();
        };
        report(u"SortColumn 5,000 rows, quantity column with many ties, asc"_s,
               measure(reset, [&] { tarn::SortColumn(8, true, grid); }), 150);
        report(u"SortColumn 5,000 rows, the same column again, desc"_s,
               measure([&] { reset(); tarn::SortColumn(8, true, grid); }, [&] { tarn::SortColumn(8, false, grid); }),
               150);
        report(u"SortColumn 5,000 rows, text column with ties (names)"_s,
               measure(reset, [&] { tarn::SortColumn(2, true, grid); }), 150);
        report(u"SortColumn 5,000 rows, price column (few ties)"_s,
               measure(reset, [&] { tarn::SortColumn(9, true, grid); }), 150);
        report(u"SortColumn 5,000 rows incl. repaint"_s,
               measure(reset, [&] { tarn::SortColumn(8, true, grid); settle(); }), 150);
    }

    // 3. For scale: the largest grids that sort (20,000 item rows), where the exchange loop's n² shows.
    {
        const std::vector<QString> bigTexts = makeTexts(kFillRows, 4);
        StringGrid grid;
        QRandomGenerator rng(5);
        auto reset = [&] {
            load(grid, bigTexts, kFillRows);
            for (int r = 1; r <= kFillRows; ++r)
                grid.setCells(8, r, QString::number(1 + rng.bounded(20)));
        };
        report(u"SortColumn 20,000 rows, quantity column with many ties"_s,
               measure(reset, [&] { tarn::SortColumn(8, true, grid); }));
    }
    return 0;
}
