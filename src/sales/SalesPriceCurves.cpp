// The price page's quantity calculator, its four price curves and the tier presets.
#include "sales/SalesPricePage.h"

#include "grid/StringGrid.h"
#include "platform/Dialogs.h"
#include "platform/Formats.h"
#include "sales/PriceGrids.h"
#include "sales/PricePresets.h"

#include "ui_TfSales.h"

#include <QChart>
#include <QFile>
#include <QLineSeries>
#include <QValueAxis>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace tarn {

void SalesPricePage::Button13Click()
{
    // Pending cell edits are committed first so the recomputation reads what the user typed.
    m_ui->asgPoly->finishEditing();
    sales::recomputeTiers(*m_ui->asgPoly, itemCost());
}

void SalesPricePage::calculate_fit(int)
{
    // No fitting step exists: the coefficients stay as the last preset loaded them.
}

void SalesPricePage::Button11Click()
{
    m_ui->asgPoly->finishEditing();
    // The spin box value is clamped to 0 … 10 so it can never index past the coefficient store.
    const int terms = sales::clampTerms(m_ui->edtTerms->value());
    calculate_fit(terms);

    QString poly;
    const QStringList lines = m_ui->MemoResults->toPlainText().split(u'\n');
    for (const QString& line : lines) {
        // Each result line gives at most its first 12 characters as the coefficient text.
        // "constant" marks C0, and the first "X^k" found for k = 1 … 9 marks Ck.
        if (line.contains(u"constant"_s)) {
            poly += u"C0:"_s + line.left(12);
            continue;
        }
        for (int k = 1; k <= 9; ++k) {
            if (line.contains(u"X^"_s + QString::number(k))) {
                poly += u" C"_s + QString::number(k) + u":"_s + line.left(12);
                break;
            }
        }
    }
    m_ui->edtPoly->setText(poly);

    // The tiers are filled from the member coefficients, not from the text just built. Both curves
    // are then redrawn.
    sales::polynomialTiers(*m_ui->asgPoly, itemCost(), coef, terms);
    StepPrice();
    PolyChart();
}

void SalesPricePage::PriceCal()
{
    const float cost = float(itemCost());
    // The quantity is parsed twice: as a 32-bit value for the interpolation and below as a double
    // for the margin, so each keeps its own precision.
    const float q = cellToSingle(m_ui->edtQtn->text());
    const QList<sales::Tier> tiers = sales::tierTable(*m_ui->asgPoly);
    const sales::Interpolated result = sales::interpolatePrice(tiers.constData(), int(tiers.size()), q);
    if (!result.defined) {
        // Two neighbouring tiers with one quantity give no slope: no price rather than a made-up one.
        for (QLineEdit* e : {m_ui->edtPriceResult, m_ui->edtDollarResult, m_ui->edtSuEic, m_ui->edtMaginRate})
            e->clear();
        return;
    }
    const float price = result.price;
    m_ui->edtPriceResult->setText(formatFloat(u"#,##0"_s, roundUp(price)));
    // Example: 45,000 won gives 45,000 ÷ 1100 ≈ 40.9, shown as 41.
    m_ui->edtDollarResult->setText(formatFloat(u"#,##0"_s, roundUp(price / float(sales::kWonPerDollar))));
    // Money in double: a 32-bit product of a price and a quantity is off by hundreds of won in the billions.
    const double profit = (double(price) - itemCost()) * cellToFloat(m_ui->edtQtn->text());
    m_ui->edtSuEic->setText(std::isfinite(profit) ? formatFloat(u"#,000"_s, round100(profit)) : QString());
    // Example: price 45,000 and cost 30,000 give 33.3. A price of 0 shows nothing instead of a
    // division result.
    const float rate = (price - cost) / price * 100;
    m_ui->edtMaginRate->setText(price != 0 && std::isfinite(rate) ? formatFloat(u"#,##0.#"_s, rate) : QString());
}

void SalesPricePage::plot(int index, int col)
{
    QList<QPointF> points = sales::tierPoints(*m_ui->asgPoly, col);
    // The chart draws the line in point order. A stable sort by quantity keeps rows with the same
    // quantity in grid order.
    std::stable_sort(points.begin(), points.end(), [](const QPointF& a, const QPointF& b) { return a.x() < b.x(); });
    m_series.at(index)->replace(points);
    rescaleChart();
}

void SalesPricePage::clearCurves(std::initializer_list<int> indexes)
{
    for (int i : indexes)
        m_series.at(i)->clear();
}

void SalesPricePage::rescaleChart()
{
    // With no points in any series the chart falls back to a 0 … 1 range on both axes.
    double minX = 0, maxX = 1, minY = 0, maxY = 1;
    bool any = false;
    for (QLineSeries* s : m_series) {
        for (const QPointF& p : s->points()) {
            if (!any) {
                minX = maxX = p.x();
                minY = maxY = p.y();
                any = true;
            }
            minX = std::min(minX, p.x());
            maxX = std::max(maxX, p.x());
            minY = std::min(minY, p.y());
            maxY = std::max(maxY, p.y());
        }
    }
    // A single point or a flat curve would otherwise give an empty range.
    if (maxX <= minX)
        maxX = minX + 1;
    if (maxY <= minY)
        maxY = minY + 1;
    // Example: prices from 31,000 to 40,000 give a pad of 450, so 30,550 … 40,450 before the
    // nice-number rounding.
    const double padY = (maxY - minY) * 0.05;
    QChart* chart = m_ui->Chart1->chart();
    const auto horizontal = chart->axes(Qt::Horizontal);
    const auto vertical = chart->axes(Qt::Vertical);
    if (!horizontal.isEmpty())
        horizontal.first()->setRange(std::min(minX, 0.0), maxX);   // quantities from 0, not from the first tier
    if (!vertical.isEmpty()) {
        vertical.first()->setRange(minY - padY, maxY + padY);
        // Round tick values (31,000, 33,000 …) instead of fractions of the data's span.
        if (auto* axis = qobject_cast<QValueAxis*>(vertical.first()))
            axis->applyNiceNumbers();
    }
}

void SalesPricePage::StepPrice()
{
    m_ui->asgPoly->finishEditing();
    // The polynomial curve (series 1) is left in place so the step and polynomial curves can be
    // compared.
    clearCurves({0, 2, 3});
    plot(0, sales::tierTarget);
}

void SalesPricePage::PolyChart()
{
    m_ui->asgPoly->finishEditing();
    clearCurves({1, 2, 3});
    // The step curve (series 0) is left in place.
    plot(1, sales::tierCalculated);
}

void SalesPricePage::Button4Click()
{
    m_ui->asgPoly->finishEditing();
    // The margin curves are drawn alone, since their scale differs from the price curves.
    clearCurves({0, 1, 2, 3});
    plot(2, sales::tierMarginWon);
}

void SalesPricePage::Button5Click()
{
    m_ui->asgPoly->finishEditing();
    clearCurves({0, 1, 2, 3});
    plot(3, sales::tierMarginRate);
}

// ---------------------------------------------------------------------------------------------------------------
// Presets

void SalesPricePage::ProductsInIOpen(const QString& path)
{
    // Pending grid edits are committed first so readPreset overwrites them rather than an edit
    // landing afterwards.
    m_ui->astgCompanyPrice->finishEditing();
    m_ui->asgPoly->finishEditing();
    const sales::PresetValues v = sales::readPreset(path, *m_ui->astgCompanyPrice, *m_ui->asgPoly);
    m_ui->edtTerms->setValue(v.terms);
    // The loaded coefficients replace the member that Button11Click and ProductsInIMaker use.
    coef = v.coef;
    m_ui->edtPoly->setText(v.coefText);
}

void SalesPricePage::ProductsInIMaker(const QString& path)
{
    m_ui->astgCompanyPrice->finishEditing();
    m_ui->asgPoly->finishEditing();
    // The raw terms text is passed, and writePreset decides from it how many coefficients to
    // write.
    sales::writePreset(path, *m_ui->astgCompanyPrice, *m_ui->asgPoly, m_ui->edtTerms->text(), coef);
}

void SalesPricePage::cbbProductsChange()
{
    // Typing a new name must not empty both grids: only a stored preset of a sound name is loaded.
    const QString name = m_ui->cbbProducts->currentText();
    if (!sales::presetNameProblem(name).isEmpty())
        return;
    const QString path = sales::presetPath(name);
    if (!QFile::exists(path))
        return;
    // After a load both price curves are redrawn from the new tiers.
    ProductsInIOpen(path);
    StepPrice();
    PolyChart();
}

void SalesPricePage::btnProductsIniSaveClick()
{
    const QString name = m_ui->cbbProducts->currentText();
    const QString problem = sales::presetNameProblem(name);
    if (!problem.isEmpty()) {
        // Unlike cbbProductsChange, which ignores bad names silently, saving reports why the name
        // is refused.
        Dialogs::message(this, sales::presetNameMessage(name, problem));
        return;
    }
    ProductsInIMaker(sales::presetPath(name));
}

void SalesPricePage::Button8Click()
{
    QComboBox* box = m_ui->cbbProducts;
    const QString name = box->currentText();
    const QString problem = sales::presetNameProblem(name);
    if (!problem.isEmpty()) {
        Dialogs::message(this, sales::presetNameMessage(name, problem));
        return;
    }
    if (box->findText(name) < 0) {
        // Blocking the box's signals keeps the new entry from triggering cbbProductsChange and
        // loading a preset.
        const QSignalBlocker block(box);
        box->addItem(name);
        box->setCurrentIndex(box->count() - 1);
    }
    m_ui->asgPoly->finishEditing();
    // Only the list and the tier grid change here. No file is written until the name is saved.
    sales::GridSetting(*m_ui->asgPoly);
}

void SalesPricePage::Button6Click()
{
    QComboBox* box = m_ui->cbbProducts;
    const int index = box->findText(box->currentText());
    if (index < 0)
        return;
    // The signals are blocked so that clearing the selection does not trigger a preset load. Only
    // the list entry is removed; the preset file is left as it is.
    const QSignalBlocker block(box);
    box->removeItem(index);
    box->setCurrentIndex(-1);
    box->clearEditText();
}

} // namespace tarn
