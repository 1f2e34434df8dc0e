#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>
#include <vector>

namespace tarn {

// The rows of a block of cells as a spreadsheet program puts it on the clipboard: fields separated by tabs, rows
// ending in a line break (LF, CR LF or CR). A cell holding a line break, a tab or a quote comes quoted ("…") with
// its quotes doubled. The line break after the last row ends that row; it does not start an empty one. An empty
// line inside the block is a row of one empty field.
//
// A field that starts with a quote but is not a well-formed quoted cell (text after the closing quote, or no
// closing quote at all) is taken as it stands, up to the next tab or line break: a hand-typed cell such as
// "5" inch keeps its quotes instead of swallowing the rest of the block.
std::vector<QStringList> parsePasteBlock(QStringView text);

// Field `index` of a row, or an empty text when the row is shorter.
inline QString pasteField(const QStringList& row, qsizetype index)
{
    return index >= 0 && index < row.size() ? row.at(index) : QString();
}

} // namespace tarn
