/*
 * Reads a pasted product BOM sheet into product codes, names and BOM lines, and replaces the
 * stored BOMs of the named products with those lines. readPastedProductBom parses the block that
 * parsePasteBlock returns, refusal decides whether it may be written, and side turns it into the
 * BomSide that confirmBomReplace compares against the stored BOM. The click handler asks first,
 * then EachBOM_Delete_Input rereads the memo and writes each product's record, deletion and
 * inserts in one transaction through the shared fdqBOM query. After that, the window reloads its
 * BOM list.
 */
#include "product/ProductBomPaste.h"

#include "product/ProductRecords.h"
#include "product/TfProducts.h"

#include "board/ImportNumbers.h"
#include "data/ChangeLog.h"
#include "data/DataModule.h"
#include "data/Query.h"
#include "data/SaveConflicts.h"
#include "grid/ListEntry.h"
#include "platform/Dialogs.h"
#include "platform/Error.h"
#include "platform/Guard.h"
#include "platform/PasteBlock.h"

#include "ui_TfProducts.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLayout>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace tarn {

namespace {

const QString kUsage = u" 완제품이 있을 경우 기존 BOM만 업데이트 됩니다."_s;
const QString kPasteFirst = u" 엑셀자료를 복사 후 붙여넣기 하세요."_s;
const QString kAsk = u"해당 BOM을 삽입할까요?"_s u"\r\n"_s;
const QString kCountsDiffer = u"제품코드 개수와 제품명 개수가 다릅니다."_s;
const QString kNotFound = u"제품코드 또는 모델명이 검색되지 않습니다.  코드와 모델명를 기록후 다시 복사하여 붙여 넣으세요."_s;
const QString kDone = u"입력이 완료되었습니다."_s;

const QString kProductBomDelete = u"Delete From ProductBOM where bomCode =:N1 and bomName =:N2"_s;
const QString kProductBomInsert = u"insert into ProductBOM (bomCode,bomName,bomType,bomItemCode,bomQtn,bomRemark) "_s
                                  u"values (:P1,:P2,:P3,:P4,:P5,:P7)"_s;

// Block lines before index 6 are never taken as BOM lines, even when field 1 holds an item code.
constexpr int kFirstBomLine = 6;

// The entries of a multi-line cell, one a line, each without one leading and one trailing blank.
QStringList cellLines(QString cell)
{
    // Removing '\r' first lets "\r\n" line ends split on '\n' alone; an empty cell still yields
    // one empty entry.
    cell.remove(u'\r');
    QStringList out = cell.split(u'\n');
    for (QString& s : out)
        s = DeletFirstEndBlack(s);
    return out;
}

// Turns a null QString into an empty one, so setText never receives a null string.
QString asText(const QString& s) { return s.isNull() ? u""_s : s; }

} // namespace

PastedProductBom readPastedProductBom(const std::vector<QStringList>& lines)
{
    PastedProductBom out;
    const int lineCount = int(lines.size());
    bool codesFound = false;
    bool namesFound = false;
    // The scan stops at the first "모 델 명" line, so a "품목코드" line after it is never read; of
    // several "품목코드" lines before it, the last one wins.
    for (int i = 0; i < lineCount && !namesFound; ++i) {
        const QString first = pasteField(lines[size_t(i)], 0);
        if (first.contains(u"모 델 명"_s)) {
            out.nameCell = pasteField(lines[size_t(i)], 2);
            namesFound = true;
        } else if (first.contains(u"품목코드"_s)) {
            out.codeCell = pasteField(lines[size_t(i)], 2);
            codesFound = true;
        }
    }
    // A missing line gives an empty list rather than one empty entry: codes found without a name
    // line give 1 or more codes against 0 names, and refusal reports the count mismatch.
    out.codes = codesFound ? cellLines(out.codeCell) : QStringList();
    out.names = namesFound ? cellLines(out.nameCell) : QStringList();
    // Lines whose trimmed item code is empty are dropped; index keeps the block position so
    // messages can name the row.
    for (int i = kFirstBomLine; i < lineCount; ++i) {
        const QStringList& line = lines[size_t(i)];
        const QString item = DeletFirstEndBlack(pasteField(line, 1));
        if (!item.isEmpty())
            out.lines.push_back(
                {i, item, DeletFirstEndBlack(pasteField(line, 6)), DeletFirstEndBlack(pasteField(line, 10))});
    }
    return out;
}

QString PastedProductBom::refusal() const
{
    // The count check comes first: codes "A\nB" with one name give 2 against 1 and kCountsDiffer.
    // Since a found cell yields at least one entry, equal counts with a blank cell can only mean
    // both lines are missing (0 and 0), which gives kNotFound.
    if (codes.size() != names.size())
        return kCountsDiffer;
    if (codeCell.trimmed().isEmpty() || nameCell.trimmed().isEmpty())
        return kNotFound;
    return {};
}

BomSide PastedProductBom::side(const QString& caption) const
{
    BomSide out{caption, {}};
    out.lines.reserve(lines.size());
    // Quantities are read as the import reads them, "," removed, and printed with 17 significant
    // digits so the comparison sees the same double that would be stored.
    ImportNumbers numbers;
    for (const Line& l : lines)
        out.lines.push_back(
            {l.item, QString(), QString::number(numbers.decimal(l.quantity, u",", QString()), 'g', 17)});
    return out;
}

// The constructor adds itself to the page's layout, so `page` must already have one; each button's
// click runs inside the window's guard.
ProductBomPaste::ProductBomPaste(TfProducts* window, QWidget* page) : QWidget(page), m_window(window)
{
    setObjectName(u"ProductBomPaste"_s);
    auto* strip = new QHBoxLayout;
    btnEachBOMInput = new QPushButton(u"개별 BOM 넣기"_s, this);
    btnEachBOMInput->setObjectName(u"btnEachBOMInput"_s);
    Button7 = new QPushButton(u"지우기"_s, this);
    Button7->setObjectName(u"Button7"_s);
    strip->addWidget(btnEachBOMInput);
    strip->addWidget(Button7);
    strip->addStretch(1);
    mmoCopyPaste = new QPlainTextEdit(this);
    mmoCopyPaste->setObjectName(u"mmoCopyPaste"_s);
    mmoCopyPaste->setLineWrapMode(QPlainTextEdit::NoWrap);
    mmoCopyPaste->setPlainText(kUsage);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(2, 2, 2, 2);
    column->addLayout(strip);
    column->addWidget(mmoCopyPaste, 1);
    page->layout()->addWidget(this);

    connect(btnEachBOMInput, &QPushButton::clicked, this, [this] { guard(m_window, [this] { btnEachBOMInputClick(); }); });
    connect(Button7, &QPushButton::clicked, this, [this] { guard(m_window, [this] { Button7Click(); }); });
}

void ProductBomPaste::Button7Click() { mmoCopyPaste->clear(); }

void ProductBomPaste::btnEachBOMInputClick()
{
    // The memo is parsed here only to test that more than one line was pasted; the real read
    // happens inside the changes lambda.
    if (parsePasteBlock(mmoCopyPaste->toPlainText()).size() <= 1) {
        Dialogs::message(m_window, kPasteFirst);
        return;
    }
    // The question comes before the block is read, as it always did; its third answer reads it to compare.
    const auto changes = [this]() -> std::vector<BomPair> {
        const PastedProductBom paste = readPastedProductBom(parsePasteBlock(mmoCopyPaste->toPlainText()));
        if (const QString refusal = paste.refusal(); !refusal.isEmpty()) {
            Dialogs::message(m_window, refusal);
            return {};
        }
        std::vector<BomPair> pairs;
        // Entries with a blank code or name are skipped here just as in the import, so the
        // comparison lists exactly the products that would be written.
        for (qsizetype k = 0; k < paste.codes.size(); ++k) {
            if (paste.codes[k].isEmpty() || paste.names[k].isEmpty())
                continue;
            pairs.emplace_back(storedProductBom(paste.codes[k], paste.names[k]),
                               paste.side(u"붙여넣은 BOM ["_s + paste.codes[k] + u"] "_s + paste.names[k]));
        }
        return pairs;
    };
    // Nothing is written unless confirmBomReplace returns true.
    if (!confirmBomReplace(m_window, kAsk, changes, DialogIcon::Warning))
        return;
    EachBOM_Delete_Input();
    m_window->BOMListOpen(QString(), u"proCode"_s);
}

void ProductBomPaste::EachBOM_Delete_Input()
{
    // The block is reread from the memo and refusal checked again, because this method writes and
    // may be reached without the comparison.
    const std::vector<QStringList> lines = parsePasteBlock(mmoCopyPaste->toPlainText());
    const int lineCount = int(lines.size());
    const PastedProductBom paste = readPastedProductBom(lines);
    const QStringList& codes = paste.codes;
    const QStringList& names = paste.names;
    if (const QString refusal = paste.refusal(); !refusal.isEmpty()) {
        Dialogs::message(m_window, refusal);
        return;
    }

    // The button stays disabled while writing; the scope guard re-enables it on every exit,
    // including the rethrown Error.
    btnEachBOMInput->setEnabled(false);
    const auto enable = qScopeGuard([this] { btnEachBOMInput->setEnabled(true); });
    QProgressBar* progress = m_window->ui()->advProgressBar;
    WaitCursor wait;
    DataModule* dm = DataModule::instance();
    Query& q = *dm->fdqBOM;
    ImportNumbers numbers;
    // Progress values are block indices, not counts of BOM lines, so the range is 0 to lineCount -
    // 1, clamped at 0 for an empty block.
    progress->setRange(0, std::max(0, lineCount - 1));
    progress->setValue(0);
    // Rebuilds the shared query for each statement, binding text parameters through asText and
    // others as values. With `changes` it executes and logs a change-log row; otherwise it opens
    // and reports whether any record came back. Every call here passes true.
    const auto run = [&](const QString& statement, const QList<QPair<QString, QVariant>>& values, bool changes) {
        q.close();
        q.clear();
        q.add(statement);
        for (const auto& [param, value] : values) {
            if (value.typeId() == QMetaType::QString)
                q.paramByName(param).setText(asText(value.toString()));
            else
                q.paramByName(param).setValue(value);
        }
        if (!changes) {
            q.open();
            return q.recordCount() > 0;
        }
        q.execSql();
        Logging(q, QString());
        return true;
    };

    // where and value track the product or line being written so that the error message names it;
    // before the first product, where lists all codes.
    QString where = u"["_s + codes.join(u", "_s) + u"]"_s;
    QString value;
    try {
        ShortLockWait shortWait;
        Transaction tx(dm);
        // First pass: each named product gets its product record, with bomFlag set, and loses its
        // old BOM rows. This runs before any insert, so the deletes cannot remove new lines.
        for (qsizetype k = 0; k < codes.size(); ++k) {
            if (codes[k].isEmpty() || names[k].isEmpty())
                continue; // a blank entry of the cells names no product
            where = u"제품 [%1] %2"_s.arg(codes[k], names[k]);
            value = codes[k];
            product::ProductRecord record;
            record.code = codes[k];
            record.name = names[k];
            record.bomFlag = true;
            product::BOMtoProductsInput(record);
            run(kProductBomDelete, {{u"N1"_s, codes[k]}, {u"N2"_s, names[k]}}, true);
        }
        int shown = 0;
        for (const PastedProductBom::Line& line : paste.lines) {
            where = u"%1번째 행 품목코드"_s.arg(line.index + 1);
            value = line.item;
            // The quantity is read once per line and the same value is inserted for every product;
            // its label uses the 1-based row, so block index 7 gives "8번째 행 수량".
            const double qty = numbers.decimal(line.quantity, u",", u"%1번째 행 수량"_s.arg(line.index + 1));
            for (qsizetype k = 0; k < codes.size(); ++k) {
                if (codes[k].isEmpty() || names[k].isEmpty())
                    continue;
                // P3, the type, is bound as a null QString, which run turns into "".
                run(kProductBomInsert,
                    {{u"P1"_s, codes[k]},
                     {u"P2"_s, names[k]},
                     {u"P3"_s, QString()},
                     {u"P4"_s, line.item},
                     {u"P5"_s, qty},
                     {u"P7"_s, line.remark}},
                    true);
            }
            // Every 64 lines, pending events are processed without user input, so the bar repaints
            // while no click can reach the window mid-transaction.
            progress->setValue(line.index);
            if (++shown % 64 == 0)
                QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        }
        progress->setValue(std::max(0, lineCount - 1));
        tx.commit();
    } catch (const Error& e) {
        q.close();
        throw Error(u"입력 중 오류가 발생했습니다."_s u"\r\n"_s + where + u" \""_s + value + u"\""_s u"\r\n"_s +
                    e.message() + u"\r\n"_s u"제품 BOM은 모두 이전 상태로 두었습니다."_s);
    }
    q.close();
    // The completion message shows only when numbers.zeroCount() is above 0, with numbers.note()
    // appended; otherwise the import ends without a message.
    if (numbers.zeroCount() > 0)
        Dialogs::message(m_window, kDone + numbers.note());
}

} // namespace tarn
