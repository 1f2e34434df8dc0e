// Import figures, run by hand (Release build):
//   import_bench
// times, as the median of several runs:
//   parsing a pasted block of 5,000 lines × 25 fields (multi-line quoted cells among them)   goal < 50 ms
#include "platform/PasteBlock.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace tarn;

namespace {

constexpr int kRuns = 9;

double medianMs(const std::function<void()>& work)
{
    std::vector<double> ms;
    for (int i = 0; i < kRuns; ++i) {
        QElapsedTimer t;
        t.start();
        work();
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}

// A chip list as copied from the integrated BOM workbook: 25 fields a line, every tenth remark a two-line
// quoted cell, prices with thousands separators, Korean text.
QString chipBlock(int lines)
{
    QString s;
    s.reserve(lines * 200);
    for (int i = 0; i < lines; ++i) {
        for (int f = 0; f < 25; ++f) {
            if (f)
                s += u'\t';
            switch (f) {
            case 0: s += QString::number(i + 1); break;
            case 2: s += QStringLiteral("저항 %1k").arg(i % 97); break;
            case 5: s += QStringLiteral("PN-%1").arg(i, 6, 10, QLatin1Char('0')); break;
            case 7: s += QStringLiteral("₩1,%1").arg(i % 1000, 3, 10, QLatin1Char('0')); break;
            case 18: s += (i % 10 == 0) ? QStringLiteral("\"대체품 있음\n\"\"확인\"\"\"") : QStringLiteral("비고"); break;
            default: s += QString::number(f * 10 + i % 7); break;
            }
        }
        s += u'\n';
    }
    return s;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QString block = chipBlock(5000);
    size_t rows = 0;
    const double parseMs = medianMs([&] { rows = parsePasteBlock(block).size(); });
    std::printf("paste block parse, %zu lines x 25 fields (%.1f MB): %.1f ms (goal < 50 ms)\n", rows,
                double(block.size() * 2) / 1e6, parseMs);
    return 0;
}
