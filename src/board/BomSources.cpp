/*
 * Reads an incoming BOM from a pasted block or from a sheet and turns it into the incoming side of
 * a comparison. A pasted block is read as one board: a name line, a title line located by title
 * text, then lines up to the first empty field 1. A sheet is read row by row, each row sorted into
 * board, line or other; line rows attach to the last board, and the read stops at a refused board
 * code. Quantities on both paths become whole-number text through ImportNumbers, as the imports
 * store them.
 */
#include "board/BomSources.h"

#include "board/ImportNumbers.h"
#include "grid/ListEntry.h"
#include "platform/PasteBlock.h"
#include "platform/SheetReader.h"

using namespace Qt::StringLiterals;

namespace tarn::board {

namespace {

// The last field of a pasted title line that reads `title` once one blank is trimmed from each end; -1 when none.
qsizetype lastTitle(const QStringList& titles, const QString& title)
{
    // The scan runs from the end, so the last matching field wins. With "Type" in fields 2 and 9,
    // this returns 9.
    for (qsizetype i = titles.size() - 1; i >= 0; --i)
        if (DeletFirstEndBlack(titles[i]) == title)
            return i;
    return -1;
}

// What the imports store for a quantity cell: blanks and "," removed, a whole number, 0 when it is none.
QString storedWhole(const QString& text)
{
    // A local reader with an empty cell name; its zero notes are dropped. "1,200" gives "1200",
    // while "abc" and "" give "0".
    ImportNumbers numbers;
    return QString::number(numbers.whole(text, QString()));
}

} // namespace

QString missingTitleMessage(const QString& title)
{
    return u"엑셀필드명["_s + title + u"]이 검색되지 않습니다. 다시 복사하여 붙여 넣으세요."_s;
}

PastedBoard readPastedBoard(const std::vector<QStringList>& block)
{
    PastedBoard out;
    // An empty block yields empty code and name, no missing titles and no lines.
    if (block.empty())
        return out;
    out.code = DeletFirstEndBlack(pasteField(block[0], 1));
    out.name = DeletFirstEndBlack(pasteField(block[0], 5));
    // A block of only one line has no titles, so all six are reported missing.
    const QStringList titles = block.size() > 1 ? block[1] : QStringList();
    static const QStringList wanted{u"No."_s, u"Type"_s, u"Part Number"_s, u"Reference"_s, u"Q'TY"_s, u"REMARK"_s};
    QList<qsizetype> at;
    // Every title is checked before returning, so the message can name each missing one, not only
    // the first.
    for (const QString& title : wanted) {
        at << lastTitle(titles, title);
        if (at.last() < 0)
            out.missingTitles << title;
    }
    if (!out.missingTitles.isEmpty())
        return out;
    // at[0] ("No.") must be present but is not read afterwards.
    const qsizetype type = at[1], part = at[2], reference = at[3], quantity = at[4], remark = at[5];
    // Data starts after the name and title lines. A blank field 1 ends the read. A blank part
    // number only skips that line and adds to the count.
    for (size_t i = 2; i < block.size(); ++i) {
        const QStringList& line = block[i];
        if (DeletFirstEndBlack(pasteField(line, 1)).isEmpty())
            break;
        const QString partNumber = DeletFirstEndBlack(pasteField(line, part));
        if (partNumber.isEmpty()) {
            ++out.noPartNumber;
            continue;
        }
        out.lines.push_back({int(i), DeletFirstEndBlack(pasteField(line, type)), partNumber,
                             DeletFirstEndBlack(pasteField(line, quantity)),
                             DeletFirstEndBlack(pasteField(line, reference)),
                             DeletFirstEndBlack(pasteField(line, remark))});
    }
    return out;
}

SheetRowKind sheetRowKind(const QString& f2, const QString& f7)
{
    // A board row has "QA" anywhere in F2 and an empty F7.
    if (f2.contains(u"QA"_s) && f7.isEmpty())
        return SheetRowKind::Board;
    qint64 number = -1;
    // A line row needs F2 to read as a whole number of 0 or more. F7 must be non-empty and not the
    // title text, so a title row whose F2 is "No." never counts.
    if (!f2.isEmpty() && !f7.isEmpty() && f7 != u"Part Number"_s && ImportNumbers::readWhole(f2, number) && number >= 0)
        return SheetRowKind::Line;
    return SheetRowKind::Other;
}

bool isRefusedBoardCode(const QString& code)
{
    // "QA123" is refused for length (5 characters), and "AB1234" for lacking "QA".
    return code.size() < 6 || !code.contains(u"QA"_s);
}

std::vector<SheetBoard> readSheetBoards(const SheetReader& xl)
{
    std::vector<SheetBoard> out;
    const auto text = [&xl](int record, int index) {
        // Field numbers count from 1. A number past the sheet's last field reads as empty text.
        return index - 1 < xl.fieldCount() ? xl.cell(record, index - 1).toText() : QString();
    };
    for (int r = 0; r < xl.recordCount(); ++r) {
        switch (sheetRowKind(text(r, 2), text(r, 7))) {
        case SheetRowKind::Board: {
            const QString code = text(r, 2);
            // A refused code ends the whole read and returns the blocks collected so far.
            if (isRefusedBoardCode(code))
                return out;
            out.push_back({code, text(r, 6), {}});
            // The row after a board row is skipped whatever it holds.
            ++r; // the title row
            break;
        }
        case SheetRowKind::Line:
            // Line rows before the first board are dropped. The second field of each line is left
            // empty, and the quantity comes from F10.
            if (!out.empty())
                out.back().lines.push_back({text(r, 7), QString(), storedWhole(text(r, 10))});
            break;
        case SheetRowKind::Other:
            break;
        }
    }
    return out;
}

BomSide pastedBoardSide(const PastedBoard& paste, const QString& caption)
{
    BomSide side{caption, {}};
    side.lines.reserve(paste.lines.size());
    for (const PastedBoardLine& l : paste.lines)
        side.lines.push_back({l.partNumber, QString(), storedWhole(l.quantity)});
    return side;
}

BomSide sheetBoardSide(const SheetBoard& board, const QString& caption)
{
    return {caption, board.lines};
}

} // namespace tarn::board
