#pragma once

#include "requests/BomCompare.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace tarn {

class SheetReader;

namespace board {

// One board's BOM as "개별 BOM 넣기" reads a pasted block: line 0 names the board (field 1 the code, field 5 the
// name), line 1 holds the column titles (the last field of each title counts), and the BOM lines run from line 2
// to the first line whose field 1 is empty. The import and the comparison before it read the block here, so what
// is compared is what would be written.
struct PastedBoardLine
{
    int index = 0; // the line's place in the block, from 0
    QString type;
    QString partNumber;
    QString quantity; // as pasted; stored as a whole number
    QString reference;
    QString remark;
};

struct PastedBoard
{
    QString code;
    QString name;
    QStringList missingTitles;          // titles not found in line 1, in the order the import names them
    std::vector<PastedBoardLine> lines; // read only when every title was found
    int noPartNumber = 0;               // lines left out for an empty part number
};

PastedBoard readPastedBoard(const std::vector<QStringList>& block);
// "엑셀필드명[Q'TY]이 검색되지 않습니다. 다시 복사하여 붙여 넣으세요."
QString missingTitleMessage(const QString& title);

// A row of a board BOM sheet as the sheet import sorts it (field numbers count from 1, as the sheet's F2, F7):
// a block row names a board (F2 holds "QA", F7 is empty), a line row is one BOM line (F2 a whole number of 0 or
// more, F7 a part number other than the title "Part Number").
enum class SheetRowKind { Board, Line, Other };
SheetRowKind sheetRowKind(const QString& f2, const QString& f7);
// A block code the import refuses (and stops at): shorter than 6 characters or without "QA".
bool isRefusedBoardCode(const QString& code);

// A board block of a sheet with the lines the import would write for it: part number F7, quantity F10 as a
// whole number. The blocks end where the import would stop (a refused code); lines before the first block
// belong to no board.
struct SheetBoard
{
    QString code;
    QString name;
    std::vector<BomLine> lines;
};
std::vector<SheetBoard> readSheetBoards(const SheetReader& xl);

// The incoming side of a comparison, quantities as the imports store them (whole numbers).
BomSide pastedBoardSide(const PastedBoard& paste, const QString& caption);
BomSide sheetBoardSide(const SheetBoard& board, const QString& caption);

} // namespace board
} // namespace tarn
