/*
 * Turns a block pasted from a spreadsheet into issue request lines: parsePasteBlock splits it into
 * fields, the header search picks the part number and QTY columns, and every later line is cleaned
 * and then kept, counted as empty or reported with a message. The other two functions look up one
 * pasted part number in the chip master and show what was found in the search grid, carrying the
 * pasted QTY along.
 */
#include "requests/PastedRequests.h"

#include "board/BomGridFill.h"
#include "board/BoardStatements.h"
#include "data/Query.h"
#include "grid/StringGrid.h"
#include "platform/Formats.h"
#include "platform/PasteBlock.h"

using namespace Qt::StringLiterals;

namespace tarn::requests {

namespace {

// One leading and one trailing blank, as the pasted fields are cleaned everywhere.
QString trimOneBlank(QString s)
{
    // Only one blank is taken from each end, so "  A1 " becomes " A1".
    if (s.startsWith(QLatin1Char(' ')))
        s.remove(0, 1);
    if (s.endsWith(QLatin1Char(' ')))
        s.chop(1);
    return s;
}

} // namespace

PastedRequests readPastedRequests(const QString& block)
{
    PastedRequests out;
    const std::vector<QStringList> lines = parsePasteBlock(block);
    // A line counts as empty only when it parsed to a single empty field.
    auto isEmptyLine = [](const QStringList& row) { return row.size() == 1 && row.front().isEmpty(); };

    // The column indexes are not reset from line to line, so a "Part Number" field on one line and
    // a "QTY" field on a later line make that later line the header.
    int header = -1, partCol = -1, qtyCol = -1;
    for (int i = 0; i < int(lines.size()) && header < 0; ++i) {
        const QStringList& fields = lines[std::size_t(i)];
        for (int f = 0; f < fields.size(); ++f) {
            if (fields[f].contains(u"Part Number"_s))
                partCol = f;
            if (fields[f].contains(u"QTY"_s))
                qtyCol = f;
        }
        // One field cannot be both columns: a block pasted without tabs has no header.
        if (partCol >= 0 && qtyCol >= 0 && partCol != qtyCol)
            header = i;
    }
    // Without a header nothing is read and headerFound stays false.
    if (header < 0)
        return out;
    out.headerFound = true;

    for (int i = header + 1; i < int(lines.size()); ++i) {
        const QStringList& fields = lines[std::size_t(i)];
        if (isEmptyLine(fields)) {
            out.stoppedAtEmptyLine = true;
            break;
        }
        PastedRequestLine line;
        line.line = i;
        line.partNumber = trimOneBlank(pasteField(fields, partCol));
        line.quantityText = pasteField(fields, qtyCol);
        // A blank part number is only counted, not reported; the test trims it fully, while the
        // kept text loses just one blank at each end.
        if (line.partNumber.trimmed().isEmpty()) {
            ++out.skippedEmpty;
            continue;
        }
        // A QTY that is not a number becomes 0, but the line is then skipped with a message that
        // gives its 1-based line number.
        const std::optional<double> quantity = parseTypedNumber(line.quantityText);
        line.quantity = quantity.value_or(0);
        if (!quantity) {
            out.badQuantities << QString::number(i + 1) + u"번째 줄 ("_s + line.partNumber + u"): QTY \""_s
                                     + line.quantityText + u"\"은(는) 숫자가 아니어서 건너뛰었습니다."_s;
            continue;
        }
        // Zero is kept; only a negative QTY is refused.
        if (line.quantity < 0) {
            out.badQuantities << QString::number(i + 1) + u"번째 줄 ("_s + line.partNumber + u"): QTY \""_s
                                     + line.quantityText + u"\"은(는) 0보다 작아 건너뛰었습니다."_s;
            continue;
        }
        out.lines << line;
    }
    return out;
}

QString pastedChipSearchStatement()
{
    // The board's chip search statement, narrowed to one pbaCode bound as P1.
    return board::chipSearchStatement(false) + u" WHERE "_s + u"pbaCode = :P1"_s;
}

void fillPastedSearchGrid(StringGrid& grid, const Query& query, const QString& quantityText)
{
    board::fillSearchGrid(grid, query);
    // Row 0 holds the field names, so the QTY is written only when at least one chip was found,
    // into column 7 of the first chip row.
    if (grid.rowCount() > 1)
        grid.setCells(7, 1, quantityText);
}

} // namespace tarn::requests
