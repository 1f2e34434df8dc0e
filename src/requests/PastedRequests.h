#pragma once

#include <QString>
#include <QStringList>
#include <QList>

namespace tarn {
class Query;
class StringGrid;
} // namespace tarn

// A block of issue requests pasted from a spreadsheet into the board window: a header line naming the
// "Part Number" and "QTY" columns, then one request per line. Apart from any window.
namespace tarn::requests {

struct PastedRequestLine
{
    int line = 0;            // 0-based line of the block
    QString partNumber;      // one leading and one trailing blank removed
    QString quantityText;    // as pasted
    double quantity = 0;     // QTY without thousands separators
};

struct PastedRequests
{
    bool headerFound = false;
    QList<PastedRequestLine> lines;
    int skippedEmpty = 0;            // lines whose part number is empty
    QStringList badQuantities;       // one message per line whose QTY is not a number (the line is skipped)
    bool stoppedAtEmptyLine = false; // an empty line ended the block before its end
};

// Splits the block into lines and tab-separated fields, finds the header (the first line after which both a
// field containing "Part Number" and one containing "QTY" are known; a later field of the same line wins) and
// reads the lines after it. An empty line ends the block.
PastedRequests readPastedRequests(const QString& block);

// The chip master lookup of one pasted part number (P1).
QString pastedChipSearchStatement();
// The search panel's grid showing the chips found for one line: row 0 the field names, one row per chip, the
// line's QTY in column 7 of the first row, numbered as a search grid.
void fillPastedSearchGrid(StringGrid& grid, const Query& query, const QString& quantityText);

} // namespace tarn::requests
