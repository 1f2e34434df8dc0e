#include "platform/PasteBlock.h"

namespace tarn {

namespace {

constexpr char16_t kTab = u'\t';
constexpr char16_t kLf = u'\n';
constexpr char16_t kCr = u'\r';
constexpr char16_t kQuote = u'"';

bool endsField(char16_t c) { return c == kTab || c == kLf || c == kCr; }

// Reads a quoted cell that starts at `pos` (on its opening quote). On success returns true, stores the unquoted
// text and leaves `pos` just after the closing quote; a closing quote must be followed by a separator or the end.
bool readQuoted(QStringView text, qsizetype& pos, QString& out)
{
    const qsizetype n = text.size();
    qsizetype i = pos + 1;
    qsizetype runStart = i;
    out.clear();
    while (i < n) {
        if (text.utf16()[i] != kQuote) {
            ++i;
            continue;
        }
        if (i + 1 < n && text.utf16()[i + 1] == kQuote) {
            out.append(text.mid(runStart, i + 1 - runStart)); // keeps one of the two quotes
            i += 2;
            runStart = i;
            continue;
        }
        // a single quote closes the cell
        if (i + 1 < n && !endsField(text.utf16()[i + 1]))
            return false;
        out.append(text.mid(runStart, i - runStart));
        pos = i + 1;
        return true;
    }
    return false;
}

} // namespace

std::vector<QStringList> parsePasteBlock(QStringView text)
{
    std::vector<QStringList> rows;
    const char16_t* d = text.utf16();
    const qsizetype n = text.size();
    if (n == 0)
        return rows;
    QStringList row;
    QString quoted;
    qsizetype pos = 0;
    for (;;) {
        // at the start of a field
        QString field;
        bool done = false;
        if (pos < n && d[pos] == kQuote) {
            qsizetype after = pos;
            if (readQuoted(text, after, quoted)) {
                field = quoted;
                pos = after;
                done = true;
            }
        }
        if (!done) {
            qsizetype end = pos;
            while (end < n && !endsField(d[end]))
                ++end;
            field = text.mid(pos, end - pos).toString();
            pos = end;
        }
        row.append(std::move(field));
        if (pos >= n) {
            rows.push_back(std::move(row));
            break;
        }
        const char16_t sep = d[pos++];
        if (sep == kTab)
            continue;
        if (sep == kCr && pos < n && d[pos] == kLf)
            ++pos;
        rows.push_back(std::move(row));
        row = QStringList();
        if (pos >= n) // the break after the last row
            break;
    }
    return rows;
}

} // namespace tarn
