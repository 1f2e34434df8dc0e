/*
 * Shows one part's stock ledger. The constructor builds a date range, a grid and a chart, then
 * calls reload. reload reads the stored stock and the ledger lines and sets the range from the
 * first dated line to today. showRange filters the lines already read by that range, fills the
 * grid newest first, draws the balance as a step line and writes a summary. The search button runs
 * only showRange, so changing the range does not read the database again.
 */
#include "stock/StockHistoryDialog.h"

#include "data/DataModule.h"
#include "grid/StringGrid.h"
#include "platform/Dialogs.h"
#include "platform/Formats.h"
#include "platform/Guard.h"
#include "requests/GridExport.h"

#include <QChart>
#include <QChartView>
#include <QDateEdit>
#include <QDateTimeAxis>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineSeries>
#include <QPushButton>
#include <QSplitter>
#include <QValueAxis>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace tarn::stock {

namespace {
// Thousands separators with up to three decimals, since stock can be fractional.
const QString kPicture = u"#,##0.###"_s;
}

StockHistoryDialog::StockHistoryDialog(StockKind kind, QString code, QString name, const QString& caption,
                                       QWidget* parent)
    : QDialog(parent), m_kind(kind), m_code(std::move(code)), m_name(std::move(name))
{
    setObjectName(u"dlgStockHistory"_s);
    setWindowTitle(u"재고 이력 - ["_s + m_code + u"] "_s + caption);
    // Together with the parent window this lets showStockHistory open the dialog non-modally
    // without keeping a pointer to free it.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(1100, 640);
    auto* column = new QVBoxLayout(this);

    auto* range = new QHBoxLayout;
    range->addWidget(new QLabel(u"기간"_s, this));
    m_from = new QDateEdit(this);
    m_from->setObjectName(u"dtpStockHistoryFrom"_s);
    m_from->setCalendarPopup(true);
    m_from->setDisplayFormat(u"yyyy-MM-dd"_s);
    m_to = new QDateEdit(this);
    m_to->setObjectName(u"dtpStockHistoryTo"_s);
    m_to->setCalendarPopup(true);
    m_to->setDisplayFormat(u"yyyy-MM-dd"_s);
    range->addWidget(m_from);
    range->addWidget(new QLabel(u"~"_s, this));
    range->addWidget(m_to);
    auto* search = new QPushButton(u"조회"_s, this);
    search->setObjectName(u"btnStockHistorySearch"_s);
    range->addWidget(search);
    // 조회 narrows what reload read; it does not read again.
    onEvent(search, &QPushButton::clicked, this, &StockHistoryDialog::showRange);
    m_summary = new QLabel(this);
    m_summary->setObjectName(u"lbeStockHistory"_s);
    range->addWidget(m_summary, 1);
    column->addLayout(range);

    auto* split = new QSplitter(Qt::Vertical, this);
    m_grid = new StringGrid(split);
    m_grid->setObjectName(u"astgStockHistory"_s);
    // Row 0 holds the headers; data rows start at 1.
    m_grid->setColCount(colCount);
    m_grid->setRowCount(1);
    const QStringList headers{u"NO"_s, u"일시"_s, u"구분"_s, u"변동"_s, u"잔고"_s, u"참조"_s, u"사용자"_s};
    const int widths[] = {50, 140, 100, 90, 90, 260, 90};
    for (int c = 0; c < colCount; ++c) {
        m_grid->setCells(c, 0, headers[c]);
        m_grid->setColWidth(c, widths[c]);
    }
    // The series and both axes are attached before the view takes the chart, so showRange can find
    // the axes through attachedAxes.
    auto* chart = new QChart;
    chart->legend()->hide();
    chart->setTitle(u"잔고"_s);
    m_series = new QLineSeries(chart);
    m_series->setName(u"잔고"_s);
    chart->addSeries(m_series);
    auto* x = new QDateTimeAxis(chart);
    x->setFormat(u"yyyy-MM-dd"_s);
    auto* y = new QValueAxis(chart);
    y->setLabelFormat(u"%.0f"_s);
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    m_series->attachAxis(x);
    m_series->attachAxis(y);
    m_chart = new QChartView(chart, split);
    m_chart->setObjectName(u"chartStockHistory"_s);
    m_chart->setRenderHint(QPainter::Antialiasing);
    split->addWidget(m_grid);
    split->addWidget(m_chart);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);
    column->addWidget(split, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    addExportCloseButtons(this, buttons, m_grid, u"StockHistory"_s);
    column->addLayout(buttons);
    reload();
}

void StockHistoryDialog::reload()
{
    WaitCursor wait;
    DataModule* dm = DataModule::instance();
    m_stored = storedStock(dm, m_kind, m_code, m_name);
    m_lines = ledgerLines(movesOf(dm, m_kind, m_code, m_name), m_stored);
    // The whole ledger at first; the range narrows it.
    QDate first = QDate::currentDate();
    for (const LedgerLine& l : m_lines)
        if (l.when.isValid()) {
            first = l.when.date();
            break;
        }
    // The blockers keep both date edits from emitting change signals while they are set; showRange
    // then runs once.
    const QSignalBlocker b1(m_from), b2(m_to);
    m_from->setDate(first);
    m_to->setDate(QDate::currentDate());
    showRange();
}

void StockHistoryDialog::showRange()
{
    const QDateTime from(m_from->date(), QTime(0, 0));
    // The end is midnight after the chosen day, so the whole last day is included.
    const QDateTime to(m_to->date().addDays(1), QTime(0, 0));
    const QDateTime now = QDateTime::currentDateTime();
    // The lines of the range, oldest first; a change revealed by the stock stored now counts as now.
    std::vector<const LedgerLine*> shown;
    std::optional<double> before; // the balance when the range begins
    for (const LedgerLine& l : m_lines) {
        // An undated line counts as now. Lines before the range only update `before`, and since
        // they come oldest first, the last of them gives the balance when the range begins.
        const QDateTime when = l.when.isValid() ? l.when : now;
        if (when < from)
            before = l.balance;
        else if (when < to)
            shown.push_back(&l);
    }
    StringGrid& g = *m_grid;
    // One grid row per shown line plus the header; walking `shown` backwards puts the newest line
    // in row 1.
    g.setRowCount(int(shown.size()) + 1);
    int row = 1;
    for (auto it = shown.rbegin(); it != shown.rend(); ++it, ++row) {
        const LedgerLine& l = **it;
        g.setCells(colNo, row, QString::number(row));
        g.setCells(colWhen, row, l.when.isValid() ? l.when.toString(u"yyyy-MM-dd hh:mm:ss"_s) : u"(현재)"_s);
        g.setCells(colReason, row, l.reason);
        g.setNumber(colChange, row, l.change, kPicture);
        g.setNumber(colBalance, row, l.balance, kPicture);
        g.setCells(colReference, row, l.reference);
        g.setCells(colUser, row, l.user);
    }

    // The balance as a step line: it holds until the next change.
    QList<QPointF> points;
    points.reserve(int(shown.size()) * 2 + 2);
    // The starting balance is the balance before the range; failing that, the first shown line
    // undone, e.g. balance 30 after a change of +10 starts at 20; with nothing shown, the stored
    // stock, or 0.
    double balance = before.value_or(shown.empty() ? m_stored.value_or(0) : shown.front()->balance - shown.front()->change);
    double low = balance, high = balance;
    // The line starts at the range start when earlier lines exist or nothing is shown; otherwise
    // at the first line's time, so no balance is drawn for a span with no data.
    const qint64 start = shown.empty() || before ? from.toMSecsSinceEpoch()
                                                 : (shown.front()->when.isValid() ? shown.front()->when : now).toMSecsSinceEpoch();
    points.append(QPointF(double(start), balance));
    // Two points at the same time, old balance then new, make the vertical step of each change.
    for (const LedgerLine* l : shown) {
        const double t = double((l->when.isValid() ? l->when : now).toMSecsSinceEpoch());
        points.append(QPointF(t, balance));
        balance = l->balance;
        points.append(QPointF(t, balance));
        low = std::min(low, balance);
        high = std::max(high, balance);
    }
    // The end is capped at now so no future time is drawn, and never falls before the start; the x
    // axis is at least one second wide.
    const qint64 end = std::min(to, now).toMSecsSinceEpoch();
    points.append(QPointF(double(std::max(end, start)), balance));
    m_series->replace(points);
    const auto axes = m_series->attachedAxes();
    for (QAbstractAxis* a : axes) {
        if (auto* x = qobject_cast<QDateTimeAxis*>(a))
            x->setRange(QDateTime::fromMSecsSinceEpoch(start), QDateTime::fromMSecsSinceEpoch(std::max(end, start + 1000)));
        else if (auto* y = qobject_cast<QValueAxis*>(a)) {
            // The padding is a tenth of the span, at least 1, and the lower bound is never above
            // zero: low 20 and high 120 give a pad of 10 and a range of 0 to 130.
            const double pad = std::max(1.0, (high - low) * 0.1);
            y->setRange(std::min(0.0, low - pad), high + pad);
        }
    }

    int unrecorded = 0;
    for (const LedgerLine* l : shown)
        unrecorded += l->recorded ? 0 : 1;
    // "(품목 없음)" when no stored stock was read for the part.
    QString text = u"현재고 "_s + (m_stored ? formatFloat(kPicture, *m_stored) : u"(품목 없음)"_s) + u", 이 기간 "_s
                   + QString::number(shown.size()) + u"건 (최근 것부터)"_s;
    if (unrecorded > 0)
        text += u", 기록 없는 변경 "_s + QString::number(unrecorded) + u"건"_s;
    m_summary->setText(text);
}

StockHistoryDialog* showStockHistory(QWidget* window, StockKind kind, const QString& code, const QString& name,
                                     const QString& caption)
{
    // A blank code opens nothing and returns nullptr.
    if (code.trimmed().isEmpty()) {
        Dialogs::message(window, u"재고 이력을 볼 품목을 먼저 선택하세요."_s);
        return nullptr;
    }
    auto* dialog = new StockHistoryDialog(kind, code, name, caption, window);
    dialog->show();
    return dialog;
}

} // namespace tarn::stock
