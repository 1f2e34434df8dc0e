// Import figures, run by hand (Release build). Parsing alone:
//   import_bench
// and with a running server (scripts/local-db start /tmp/bench-db prints the socket):
//   import_bench SOCKET [schema]
// Through the real board window (offscreen), against a plain client that runs the same statements with the same
// change-log inserts on the same values (prepared once, autocommit), each into emptied tables:
//   parsing a pasted block of 5,000 lines × 25 fields                      goal < 50 ms
//   chip-master sheet import of 5,000 rows                                 goal ≤ 1.3 × plain
//   board-BOM sheet import of 20,000 line rows (20 boards)                 goal ≤ 1.3 × plain
//   chip paste of 5,000 lines                                              goal < 3 s and ≤ 1.3 × plain
//   board paste of 400 lines                                               goal < 0.5 s
//   product BOM paste of 400 lines for two products                        goal < 0.5 s
// The sheet imports handle events every few milliseconds, not once per row, so no pause is allowed for.
#include "Figure.h"
#include "platform/Delay.h"
#include "data/Session.h"
#include "board/ImportStatements.h"
#include "board/TfPBA.h"
#include "data/DataModule.h"
#include "data/Query.h"
#include "data/Schema.h"
#include "platform/Dialogs.h"
#include "platform/PasteBlock.h"
#include "platform/Paths.h"
#include "platform/XlsxWriter.h"
#include "product/ProductBomPaste.h"
#include "product/TfProducts.h"

#include "ui_TfPBA.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace tarn;
using namespace Qt::StringLiterals;

namespace {

// The sheet has 5,000 chip rows, and the chip paste and its plain-client run use the same 5,000
// lines.
constexpr int kChips = 5000;
constexpr int kBoards = 20;
// Twenty boards of 1,000 lines each give the 20,000 BOM line rows of the board sheet.
constexpr int kLinesPerBoard = 1000;
constexpr int kPastedBoardLines = 400;

// Uses nanoseconds and divides to fractional milliseconds, so a parse well under one millisecond
// still gives a usable figure instead of 0.
double msSince(const QElapsedTimer& t) { return double(t.nsecsElapsed()) / 1e6; }

// Runs `work` `runs` times, sorts the times and returns the element at size/2. With the odd counts
// used here (9 and 5) that is the true middle; with 4 it would be the upper of the two middle
// values. `runs` must be at least one.
double medianMs(int runs, const std::function<void()>& work)
{
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        work();
        ms.push_back(msSince(t));
    }
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}

// Answers Yes, picks the prepared workbook, and keeps the last message for a check.
class BenchDialogs final : public DialogHandler
{
public:
    // Set by the sheet import before each import, so the window's open-file request gets the
    // workbook just written.
    QString file;
    // Overwritten by every message; the sheet import checks it for the completion text after the
    // import button returns.
    QString last;
    void message(QWidget*, const QString& text) override { last = text; }
    // Every confirmation the window asks is answered Yes, so no import stops at a question.
    bool question(QWidget*, const QString&, DialogIcon) override { return true; }
    // Any text prompt gets no answer, as if the user had cancelled it.
    std::optional<QString> input(QWidget*, const QString&, const QString&, const QString&, bool) override
    {
        return std::nullopt;
    }
    QString saveFileName(QWidget*, const SaveFileRequest&) override { return {}; }
    QString openFileName(QWidget*, const OpenFileRequest&) override { return file; }
    // Aborts the whole run, so a figure is never printed for an import that reported an error.
    void error(QWidget*, const QString& text) override { qFatal("error: %s", qPrintable(text)); }
};

// Zero-pads to six digits: 42 gives "PN-000042". The sheet, the paste and the board lines all use
// these codes, so BOM lines refer to chips that exist.
QString chipCode(int i) { return u"PN-%1"_s.arg(i, 6, 10, QLatin1Char('0')); }

// The chip master as the integrated workbook lays it out: a title line, three heading rows, then chips in B to Z.
QStringList chipLine(int i)
{
    // Index k is column B + k, so index 5 is the part number. The numeric fields carry the won
    // sign, arrows and thousands separators that importers must strip: for i = 7 the price is
    // "₩1,007".
    return {QString::number(i + 1), u"SMD"_s, u"칩저항 %1K"_s.arg(i % 97), u"%1K"_s.arg(i % 97), u"0603"_s,
            chipCode(i), u"YAGEO"_s, u"₩1,%1"_s.arg(i % 1000, 3, 10, QLatin1Char('0')), u"0.8"_s, u"▲5"_s, u"12"_s,
            u"12.5"_s, u"▼1"_s, u"4,000"_s, u"REEL"_s, u"1"_s, u"Active"_s, QString(), u"비고 %1"_s.arg(i), u"0"_s,
            u"%1"_s.arg(i % 500), u"1,200"_s, u"100"_s, u"3"_s, u"4"_s};
}

// Writes the title in row 0, the 25 headings in row 1 from column 1, leaves rows 2 and 3 empty,
// and writes chip i in row 4 + i. Empty fields (the substitutes column) are not written, so those
// cells stay blank.
void writeChipSheet(const QString& file)
{
    XlsxWriter x(file, true);
    XlsxWriter::Sheet s = x.addSheet(u"TARN PBA Master BOM"_s);
    s.writeString(0, 0, u"TARN PBA Master BOM"_s);
    const QStringList& titles = board::chipExcelTitles();
    // Needs at least 25 headings from chipExcelTitles.
    for (int c = 0; c < 25; ++c)
        s.writeString(1, 1 + c, titles[c]);
    for (int i = 0; i < kChips; ++i) {
        const QStringList line = chipLine(i);
        for (int c = 0; c < line.size(); ++c)
            if (!line[c].isEmpty())
                s.writeString(4 + i, 1 + c, line[c]);
    }
    x.close();
}

// Board 3 gives "QA7003"; the sheet and the plain client both name boards with these two
// functions.
QString boardCode(int b) { return u"QA%1"_s.arg(7000 + b); }
QString boardName(int b) { return u"벤치보드 %1"_s.arg(b); }

// Writes each board as a block: a row with the code in column 1 and the name in column 5, a
// heading row, then 1,000 line rows. Twenty boards take 20,040 rows after the title row.
void writeBomSheet(const QString& file)
{
    XlsxWriter x(file, true);
    XlsxWriter::Sheet s = x.addSheet(u"BOM"_s);
    s.writeString(0, 0, u"통합 BOM"_s);
    int row = 1;
    static const QStringList titles{u"No."_s, u"Type"_s, u"Description"_s, u"Value"_s, u"Package"_s,
                                    u"Part Number"_s, u"Manufacturer"_s, u"Reference"_s, u"Q'TY"_s, u"REMARK"_s};
    for (int b = 0; b < kBoards; ++b) {
        s.writeString(row, 1, boardCode(b));
        s.writeString(row, 5, boardName(b));
        ++row;
        for (int c = 0; c < titles.size(); ++c)
            s.writeString(row, 1 + c, titles[c]);
        ++row;
        for (int i = 0; i < kLinesPerBoard; ++i, ++row) {
            s.writeNumber(row, 1, i + 1);
            s.writeString(row, 2, u"SMD"_s);
            // Board b starts its parts at b × 131 in the chip list, so boards share chips at
            // different offsets; the plain client computes the same part number.
            s.writeString(row, 6, chipCode((b * 131 + i) % kChips));
            s.writeString(row, 8, u"R%1"_s.arg(i));
            s.writeString(row, 9, u"1,%1"_s.arg(i % 1000, 3, 10, QLatin1Char('0')));
            s.writeString(row, 10, u"비고"_s);
        }
    }
    x.close();
}

QString chipPaste()
{
    QString s = u"No.\tType\tDescription\tValue\tPackage\tPart Number\tManufacturer\tMouser\tMouser\t단가변동\tVendor\t"
                u"Vendor\t단가변동\tMOQ\tPacking\tMSL\tPart Status\tSubstitutes\tREMARK\tTARN\tTARN\t연간생산\t연간생산\t"
                u"BOM\tBOM\n\t\t\n\t\t\n"_s;
    for (int i = 0; i < kChips; ++i)
        s += chipLine(i).join(u'\t') + u'\n';
    return s;
}

QString boardPaste()
{
    // The first line holds the board code in field 1 and its name in field 5; the second line
    // holds the headings, and the lines after it are the parts.
    QString s = u"\tQA8001\t\t\t\t붙여넣기 벤치보드\n\tNo.\tType\tPart Number\tReference\tQ'TY\tREMARK\n"_s;
    for (int i = 0; i < kPastedBoardLines; ++i)
        s += u"\t%1\tSMD\t%2\tR%1\t%3\t비고\n"_s.arg(i + 1).arg(chipCode(i)).arg(1 + i % 5);
    return s;
}

constexpr int kPastedProductLines = 400;
const QStringList kPastedProducts{u"TP-900"_s, u"TP-901"_s};
const QStringList kPastedModels{u"벤치 제품 A"_s, u"벤치 제품 B"_s};

// A product BOM sheet as Calc copies it: the code and model cells hold two lines each, BOM lines from line 6 on.
QString productPaste()
{
    // The code and model cells are quoted and contain a newline, so each holds both products, in
    // the same order as the two lists.
    QString s = u"제품 BOM\n품목코드\t\t\""_s + kPastedProducts.join(u'\n') + u"\"\n모 델 명\t\t\""_s +
                kPastedModels.join(u'\n') + u"\"\n작성일\t\t2026-12-01\n\nNo\t품목코드\t품명\t규격\t단위\t\t수량\t\t\t\t비고\n"_s;
    for (int i = 0; i < kPastedProductLines; ++i)
        s += u"%1\tERP-%2\t부품\tM3\tEA\t\t1,%3\t\t\t\t비고\n"_s.arg(i + 1).arg(i, 5, 10, QLatin1Char('0')).arg(
            i % 1000, 3, 10, QLatin1Char('0'));
    return s;
}

// ---------------------------------------------------------------------------------------------------------------
// The plain client: the same statements, prepared once, autocommit, with the same change-log insert.

class Plain
{
public:
    // The change-log insert is prepared once on the same connection, so each logged statement adds
    // a single execution of it.
    explicit Plain(QSqlDatabase db) : m_db(db), m_log(db)
    {
        m_log.prepare(u"Insert into Logging (logUserID,logQuery,logValue, logDatetime,logExtIPadd,logIntIPadd, "
                      u"logRemark) values(?,?,?,?,?,?,?) "_s);
    }
    // Caches by the named SQL text. The first call converts the named parameters to positional
    // ones through Query::parse, prepares the result and stores the parse under the same key; a
    // prepare failure ends the run. Later calls return the same query, so each statement is
    // prepared only once per client. The unique_ptr keeps the query's address fixed while the map
    // grows, so the returned reference stays valid.
    QSqlQuery& prepared(const QString& namedSql)
    {
        auto it = m_queries.find(namedSql);
        if (it == m_queries.end()) {
            auto q = std::make_unique<QSqlQuery>(m_db);
            const Query::Parsed p = Query::parse(namedSql);
            if (!q->prepare(p.positional))
                qFatal("%s", qPrintable(q->lastError().text()));
            m_names[namedSql] = p;
            it = m_queries.emplace(namedSql, std::move(q)).first;
        }
        return *it->second;
    }
    // Runs `sql` with values by parameter name; writes the change-log row when `log`.
    bool run(const QString& sql, const QHash<QString, QVariant>& values, bool log)
    {
        // Must come first: it fills m_names for a new statement before the lookup on the next
        // line.
        QSqlQuery& q = prepared(sql);
        const Query::Parsed& p = m_names[sql];
        // bindOrder[i] is the index in `names` of the i-th placeholder, so a name used twice is
        // bound at both places. A name missing from `values` binds an invalid QVariant.
        for (int i = 0; i < int(p.bindOrder.size()); ++i)
            q.bindValue(i, values.value(p.names[p.bindOrder[size_t(i)]]));
        if (!q.exec())
            qFatal("%s", qPrintable(q.lastError().text()));
        // True only for a SELECT that returned at least one row. The callers use it as "the row
        // exists" to choose between update and insert.
        const bool any = q.isSelect() && q.next();
        q.finish();
        if (log) {
            QString valueText;
            // Joins the values in the order of the parsed names, each followed by a comma: P1 =
            // "a" and P2 = "b" give "a,b,".
            for (const QString& n : p.names)
                valueText += values.value(n).toString() + u',';
            m_log.bindValue(0, u"bench"_s);
            m_log.bindValue(1, sql);
            m_log.bindValue(2, valueText);
            m_log.bindValue(3, QDateTime::currentDateTime());
            m_log.bindValue(4, QString());
            m_log.bindValue(5, QString());
            m_log.bindValue(6, QString());
            if (!m_log.exec())
                qFatal("%s", qPrintable(m_log.lastError().text()));
        }
        return any;
    }

private:
    QSqlDatabase m_db;
    QSqlQuery m_log;
    // Owns one prepared query for each distinct named statement, keyed by its text.
    std::unordered_map<QString, std::unique_ptr<QSqlQuery>> m_queries;
    // The parse of each statement, under the same key as its query, holding the names and the bind
    // order.
    std::unordered_map<QString, Query::Parsed> m_names;
};

double num(const QString& s, QStringView drop)
{
    QString t = s;
    for (QChar c : drop)
        t.remove(c);
    return t.toDouble();
}

// For each chip, selects by part number, then updates when it exists and inserts when it does not,
// binding the same parameters the sheet import binds. Only the write is logged.
void plainChipSheet(Plain& p)
{
    for (int i = 0; i < kChips; ++i) {
        const QStringList l = chipLine(i); // l[k] is column B + k
        // P1 is used by the select here and is overwritten with the first text column below.
        QHash<QString, QVariant> v{{u"P1"_s, l[5]}};
        const bool found = p.run(board::kSheetChipSelect, v, false);
        // These are sheet column numbers; since l[0] is column B, column n is l[n − 2]. Column 7
        // gives l[5], the part number.
        static const int texts[] = {7, 3, 4, 5, 6, 16, 8, 18, 19};
        for (int k = 0; k < 9; ++k)
            v[u"P%1"_s.arg(k + 1)] = l.value(texts[k] - 2);
        v[u"P10"_s] = 0;
        // Columns 22, 25, 26, 23 and 24 map to l[20], l[23], l[24], l[21] and l[22], stripped and
        // cut to whole numbers: "1,200" gives 1200.
        static const int wholes[] = {22, 25, 26, 23, 24};
        for (int k = 0; k < 5; ++k)
            v[u"P%1"_s.arg(k + 11)] = qlonglong(num(l.value(wholes[k] - 2), u" ,"));
        v[u"P16"_s] = l.value(18);
        // P17 to P23 are l[7] to l[13]: "₩1,007" gives 1007, "▲5" gives 5 and "4,000" gives 4000.
        // The arrows are removed, not read as signs.
        for (int k = 0; k < 7; ++k)
            v[u"P%1"_s.arg(k + 17)] = num(l.value(7 + k), u"₩▲▼ ,");
        // N1 is the key of the update's WHERE clause.
        v[u"N1"_s] = l[5];
        p.run(found ? board::kSheetChipUpdate : board::kSheetChipInsert, v, true);
    }
}

// For each board, deletes its lines by name, inserts the board row when the select finds none,
// then inserts 1,000 lines one statement at a time, each with its change-log row.
void plainBomSheet(Plain& p)
{
    for (int b = 0; b < kBoards; ++b) {
        p.run(board::kSheetBomDelete, {{u"N1"_s, boardName(b)}}, true);
        if (!p.run(board::kSheetBoardSelect, {{u"N1"_s, boardName(b)}}, false))
            p.run(board::kSheetBoardInsert,
                  {{u"P1"_s, boardCode(b)}, {u"P2"_s, boardName(b)}, {u"P3"_s, u""_s}, {u"P4"_s, u""_s},
                   {u"P5"_s, 1}, {u"P6"_s, 0.0}, {u"P7"_s, u""_s}, {u"P8"_s, 0.0}, {u"P9"_s, u""_s}},
                  true);
        for (int i = 0; i < kLinesPerBoard; ++i)
            p.run(board::kImportBomLineInsert,
                  {{u"P1"_s, boardCode(b)}, {u"P2"_s, boardName(b)}, {u"P3"_s, u"PBA"_s},
                   {u"P4"_s, chipCode((b * 131 + i) % kChips)}, {u"P5"_s, 1000 + i % 1000},
                   {u"P6"_s, u"R%1"_s.arg(i)}, {u"P7"_s, u"비고"_s}},
                  true);
    }
}

// Builds the update and insert once from field names 2 to 25, with parameter numbers 2 to 25 (j =
// 1 gives column 2 and P2). Then each line is looked up by part number and updated or inserted.
void plainChipPaste(Plain& p)
{
    const QStringList& columns = board::chipFieldNames();
    QStringList cols;
    QList<int> params;
    for (int j = 1; j <= 24; ++j) {
        cols << columns[j + 1];
        params << j + 1;
    }
    const QString update = board::pasteChipUpdate(cols, params);
    const QString insert = board::pasteChipInsert(cols, params);
    const std::vector<QStringList> lines = parsePasteBlock(chipPaste());
    // Starts at 3 to skip the three header lines of the paste text.
    for (size_t i = 3; i < lines.size(); ++i) {
        const QStringList& l = lines[i];
        QHash<QString, QVariant> v{{u"P1"_s, l[5]}};
        const bool found = p.run(board::kPasteChipSelect, v, false);
        for (int j = 1; j <= 24; ++j) {
            // Fields 7 to 13, 15 and 19 to 24 are numbers. They are stripped, made non-negative
            // and written in the shortest form: "₩1,007" gives "1007" and "0.8" stays "0.8". Every
            // other field passes as text.
            const bool number = (j >= 7 && j <= 13) || j == 15 || (j >= 19 && j <= 24);
            v[u"P%1"_s.arg(j + 1)] = number ? QString::number(std::abs(num(l.value(j), u"?, ₩▲▼")), 'g',
                                                               QLocale::FloatingPointShortest)
                                            : l.value(j);
        }
        v[u"N1"_s] = l[5];
        p.run(found ? update : insert, v, true);
    }
}

// Deletes the board's lines and the board row, inserts the board again, then inserts 400 lines.
// Each run therefore repeats the same work from the same state, which the median of five relies
// on.
void plainBoardPaste(Plain& p)
{
    const QString name = u"붙여넣기 벤치보드"_s;
    p.run(board::kPasteBomDelete, {{u"N1"_s, name}}, true);
    p.run(board::kPasteBoardDelete, {{u"N1"_s, name}}, true);
    p.run(board::kPasteBoardInsert,
          {{u"P1"_s, u""_s}, {u"P2"_s, u"QA8001"_s}, {u"P3"_s, name}, {u"P4"_s, u""_s}, {u"P5"_s, 1}, {u"P6"_s, 0},
           {u"P7"_s, u""_s}, {u"P8"_s, QVariant()}, {u"P9"_s, u""_s}},
          true);
    for (int i = 0; i < kPastedBoardLines; ++i)
        p.run(board::kImportBomLineInsert,
              {{u"P1"_s, u"QA8001"_s}, {u"P2"_s, name}, {u"P3"_s, u"SMD"_s}, {u"P4"_s, chipCode(i)},
               {u"P5"_s, 1 + i % 5}, {u"P6"_s, u"R%1"_s.arg(i + 1)}, {u"P7"_s, u"비고"_s}},
              true);
}

// For each product, inserts it when the select finds it missing and deletes its BOM lines. Then
// for each of the 400 lines it inserts one row per product, 800 inserts in all, each logged.
void plainProductPaste(Plain& p)
{
    for (int k = 0; k < kPastedProducts.size(); ++k) {
        if (!p.run(u"Select proCode From Products where proCode = :N1 and proName = :N2"_s,
                   {{u"N1"_s, kPastedProducts[k]}, {u"N2"_s, kPastedModels[k]}}, false))
            p.run(u"insert into Products (proCode,proName,proBOMflg) values (:P1,:P2,:P3)"_s,
                  {{u"P1"_s, kPastedProducts[k]}, {u"P2"_s, kPastedModels[k]}, {u"P3"_s, 1}}, true);
        p.run(u"Delete From ProductBOM where bomCode =:N1 and bomName =:N2"_s,
              {{u"N1"_s, kPastedProducts[k]}, {u"N2"_s, kPastedModels[k]}}, true);
    }
    for (int i = 0; i < kPastedProductLines; ++i)
        for (int k = 0; k < kPastedProducts.size(); ++k)
            p.run(u"insert into ProductBOM (bomCode,bomName,bomType,bomItemCode,bomQtn,bomRemark) "
                  u"values (:P1,:P2,:P3,:P4,:P5,:P7)"_s,
                  {{u"P1"_s, kPastedProducts[k]},
                   {u"P2"_s, kPastedModels[k]},
                   {u"P3"_s, QString()},
                   {u"P4"_s, u"ERP-%1"_s.arg(i, 5, 10, QLatin1Char('0'))},
                   {u"P5"_s, 1000.0 + i % 1000},
                   {u"P7"_s, u"비고"_s}},
                  true);
}

// Runs an unprepared statement; a failure ends the run with the statement and the server's error.
void exec(QSqlDatabase& db, const QString& sql)
{
    QSqlQuery q(db);
    if (!q.exec(sql))
        qFatal("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
}

// Empties the chip, board, BOM and log tables, so each window run and each plain run of the same
// import start from the same empty state.
void emptyTables(QSqlDatabase& db)
{
    for (const char* t : {"PBAChip", "PBABOM", "PBAProducts", "Logging"})
        exec(db, u"TRUNCATE TABLE "_s + QLatin1String(t));
}

} // namespace

int main(int argc, char** argv)
{
    // Set before QApplication is built, so the windows need no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    const QString block = chipPaste();
    size_t rows = 0;
    // Parses in memory only; this figure is taken even when no socket is given.
    const double parseMs = medianMs(9, [&] { rows = parsePasteBlock(block).size(); });
    std::printf("paste block parse, %zu lines x 25 fields:        %8.1f ms  (goal < 50 ms)\n", rows, parseMs);
    tarn::bench::figure("paste block parse, 5,000 lines x 25 fields", parseMs, "ms", "<", 50);
    // Without a socket argument the run ends after the parse figure.
    if (argc < 2)
        return 0;

    const QString socket = QString::fromLocal8Bit(argv[1]);
    const QString schemaName = argc > 2 ? QString::fromLocal8Bit(argv[2]) : u"import_bench"_s;
    // The temporary directory serves as the program directory and holds the two workbooks; it is
    // removed when main returns.
    QTemporaryDir home;
    paths::setProgramDir(home.path());
    const QString chipsFile = home.filePath(u"chips.xlsx"_s);
    const QString bomsFile = home.filePath(u"boms.xlsx"_s);
    writeChipSheet(chipsFile);
    writeBomSheet(bomsFile);

    QSqlDatabase admin = QSqlDatabase::addDatabase(u"QMYSQL"_s, u"bench-admin"_s);
    admin.setUserName(u"root"_s);
    admin.setConnectOptions(u"UNIX_SOCKET="_s + socket);
    if (!admin.open())
        qFatal("cannot connect: %s", qPrintable(admin.lastError().text()));
    // Drops and recreates the schema so every run starts from nothing. The USE that follows makes
    // the admin connection's TRUNCATE statements reach this schema.
    exec(admin, u"DROP DATABASE IF EXISTS "_s + schema::quotedName(schemaName));
    schema::ensureDatabase(admin, schemaName);
    exec(admin, u"USE "_s + schema::quotedName(schemaName));

    QSqlDatabase plainDb = QSqlDatabase::addDatabase(u"QMYSQL"_s, u"bench-plain"_s);
    plainDb.setUserName(u"root"_s);
    plainDb.setDatabaseName(schemaName);
    plainDb.setConnectOptions(u"UNIX_SOCKET="_s + socket);
    if (!plainDb.open())
        qFatal("cannot connect: %s", qPrintable(plainDb.lastError().text()));
    // Strict mode for the plain client's session only, so a value the server would otherwise
    // adjust makes its statement fail and the run stop.
    exec(plainDb, u"SET SESSION sql_mode = 'STRICT_TRANS_TABLES,ERROR_FOR_DIVISION_BY_ZERO,NO_ENGINE_SUBSTITUTION'"_s);
    Plain plain(plainDb);

    DatabaseSettings settings;
    settings.socket = socket;
    settings.schema = schemaName;
    settings.user = u"root"_s;
    DataModule dm(settings);
    // Marks the session as logged in as "bench" before the window is built, and installs the
    // dialog handler so every prompt the window raises goes to BenchDialogs.
    session::DBLOGIN_OK = true;
    session::DBID = u"bench"_s;
    BenchDialogs dialogs;
    Dialogs::setHandler(&dialogs);
    auto* w = new TfPBA();
    QCoreApplication::processEvents();
    Ui::TfPBA* u = w->ui();

    // Opening the workbook and choosing the table are left outside the timing, which covers only
    // the click that writes to the database. Clicks run synchronously because the handler answers
    // at once. The import must end with the completion message, or the run stops.
    const auto sheetImport = [&](const QString& file, const QString& table) {
        dialogs.file = file;
        u->btnOpenExcel->click();
        u->btnExcelOpen->click();
        u->cbbDBTable->setCurrentText(table);
        QElapsedTimer t;
        t.start();
        u->btnExcelToDB->click();
        const double ms = msSince(t);
        if (!dialogs.last.startsWith(u"입력이 완료되었습니다."_s))
            qFatal("import ended with: %s", qPrintable(dialogs.last));
        return ms;
    };
    const auto timed = [](const std::function<void()>& f) {
        QElapsedTimer t;
        t.start();
        f();
        return msSince(t);
    };
    // Prints the figure and records the window-to-plain ratio. For example, 1,300 ms against 1,000
    // ms gives 1.30, which still meets the goal.
    const auto report = [](const char* what, const char* figureName, double window, double plainMs) {
        std::printf("%-44s window %8.0f ms, plain %8.0f ms: %.2f x  (goal <= 1.3)\n", what, window, plainMs,
                    window / plainMs);
        tarn::bench::figure(figureName, window / plainMs, "x", "<=", 1.3);
    };

    // chip-master sheet
    emptyTables(admin);
    const double chipWindow = sheetImport(chipsFile, u"PBAChip"_s);
    // The count is read back through the data module, so the label shows how many chips the window
    // actually stored.
    const int chipCount = dm.run(u"SELECT COUNT(*) FROM PBAChip"_s, {}).rows[0][0].toInt();
    // Emptied again, so the plain client inserts into the same empty tables the window found.
    emptyTables(admin);
    const double chipPlain = timed([&] { plainChipSheet(plain); });
    report(qPrintable(u"chip-master sheet, %1 chips"_s.arg(chipCount)), "chip-master sheet, 5,000 rows, x plain client",
           chipWindow, chipPlain);

    // board-BOM sheet
    emptyTables(admin);
    const double bomWindow = sheetImport(bomsFile, u"PBABOM"_s);
    const int lineCount = dm.run(u"SELECT COUNT(*) FROM PBABOM"_s, {}).rows[0][0].toInt();
    emptyTables(admin);
    const double bomPlain = timed([&] { plainBomSheet(plain); });
    report(qPrintable(u"board-BOM sheet, %1 lines"_s.arg(lineCount)), "board-BOM sheet, 20,000 lines, x plain client",
           bomWindow, bomPlain);

    // chip paste, first into an empty table (inserts), then again (updates)
    emptyTables(admin);
    const QString chips = chipPaste();
    const auto pasteChips = [&] {
        u->mmoCopyPaste->setPlainText(chips);
        QElapsedTimer t;
        t.start();
        u->btnChipListInput->click();
        return msSince(t);
    };
    // The first paste finds an empty table and inserts every chip; the second pastes the same text
    // and updates every chip. The plain client repeats this pattern below.
    const double pasteInsert = pasteChips();
    const double pasteUpdate = pasteChips();
    emptyTables(admin);
    const double pastePlainInsert = timed([&] { plainChipPaste(plain); });
    const double pastePlainUpdate = timed([&] { plainChipPaste(plain); });
    std::printf("chip paste, %d lines, new chips: window %8.0f ms, plain %8.0f ms: %.2f x  (goal < 3000 ms, <= 1.3)\n",
                kChips, pasteInsert, pastePlainInsert, pasteInsert / pastePlainInsert);
    std::printf("chip paste, %d lines, updates:   window %8.0f ms, plain %8.0f ms: %.2f x  (goal < 3000 ms, <= 1.3)\n",
                kChips, pasteUpdate, pastePlainUpdate, pasteUpdate / pastePlainUpdate);
    tarn::bench::figure("chip paste, 5,000 new chips", pasteInsert, "ms", "<", 3000);
    tarn::bench::figure("chip paste, 5,000 new chips, x plain client", pasteInsert / pastePlainInsert, "x", "<=", 1.3);
    tarn::bench::figure("chip paste, 5,000 updates, x plain client", pasteUpdate / pastePlainUpdate, "x", "<=", 1.3);

    // board paste of 400 lines, median of five
    const QString boardText = boardPaste();
    // The text is set once; each of the five clicks pastes it again, and the board paste deletes
    // and re-inserts the same board.
    u->mmoCopyPaste->setPlainText(boardText);
    const double boardWindow = medianMs(5, [&] { u->btnEachBOMInput->click(); });
    const double boardPlain = medianMs(5, [&] { plainBoardPaste(plain); });
    std::printf("board paste, %d lines:          window %8.0f ms, plain %8.0f ms  (goal < 500 ms)\n",
                kPastedBoardLines, boardWindow, boardPlain);
    tarn::bench::figure("board paste, 400 lines", boardWindow, "ms", "<", 500);

    // product BOM paste of 400 lines for two products, median of five
    auto* products = new TfProducts();
    QCoreApplication::processEvents();
    // The paste page is found by its type among the window's children; the run stops if none is
    // there.
    auto* productPage = products->findChild<ProductBomPaste*>();
    if (!productPage)
        qFatal("the product window has no BOM paste page");
    productPage->mmoCopyPaste->setPlainText(productPaste());
    const double productWindow = medianMs(5, [&] { productPage->btnEachBOMInput->click(); });
    // Counted after the five window runs; dividing by the two products gives the lines per product
    // for the report.
    const int productLines = dm.run(u"SELECT COUNT(*) FROM ProductBOM"_s, {}).rows[0][0].toInt();
    const double productPlain = medianMs(5, [&] { plainProductPaste(plain); });
    std::printf("product BOM paste, %d lines:    window %8.0f ms, plain %8.0f ms  (goal < 500 ms)\n",
                productLines / int(kPastedProducts.size()), productWindow, productPlain);
    tarn::bench::figure("product BOM paste, 400 lines", productWindow, "ms", "<", 500);

    // The handler is cleared before the windows are deleted, so it no longer answers prompts for
    // them.
    Dialogs::setHandler(nullptr);
    delete products;
    delete w;
    return 0;
}
