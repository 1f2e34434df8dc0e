// The sales window's settings file "PricePolyUser.ini": read when the window is shown, written when it closes.
#include "sales/TfSales.h"

#include "grid/StringGrid.h"
#include "platform/Formats.h"
#include "platform/IniFile.h"

#include "ui_TfSales.h"

using namespace Qt::StringLiterals;

namespace tarn {

namespace {

constexpr int kDefaultPanelWidth = 250;
constexpr int kDefaultColWidth = 100;
const QString kPresets = u"cbbProducts"_s;

QList<QPair<QString, StringGrid*>> settingsGrids(Ui::TfSales* u)
{
    return {{u"astgItemPrice"_s, u->astgItemPrice},
            {u"asgPoly"_s, u->asgPoly},
            {u"astgCompanyPrice"_s, u->astgCompanyPrice},
            {u"astgProducts2"_s, u->astgProducts2},
            {u"stgBOM2"_s, u->stgBOM2}};
}

QList<StringGrid*> fontGrids(Ui::TfSales* u)
{
    return {u->astgItemPrice, u->asgPoly, u->astgCompanyPrice, u->astgProducts2, u->stgBOM2};
}

} // namespace

void TfSales::setPanelWidth(int width)
{
    QSplitter* splitter = m_ui->Splitter1;
    if (layout())
        layout()->activate();
    const int total = splitter->width() - splitter->handleWidth();
    width = std::clamp(width, 0, std::max(0, total - 1));
    splitter->setSizes({width, std::max(1, total - width)});
}

void TfSales::UserInIOpen(const QString& path)
{
    const IniFile ini(path);

    // Setting the spin edits runs their change handlers.
    m_ui->aseFontSize->setValue(strToIntDef(ini.readString(u"Font"_s, u"aseFontSize"_s, u"7"_s), 7));
    m_ui->aseRowHeight->setValue(strToIntDef(ini.readString(u"Font"_s, u"aseRowHeight"_s, u"19"_s), 19));
    // …but not when the value stays the same, and the grids must follow it from the start.
    aseFontSizeChange();
    aseRowHeightChange();

    const QString order = ini.readString(u"ItemList"_s, u"OrderBy"_s, u"1"_s).trimmed();
    const bool ascending = order != u"0"_s && order.compare(u"false"_s, Qt::CaseInsensitive) != 0;
    (ascending ? m_ui->rdbIncrease : m_ui->rdbDESC)->setChecked(true);
    setPanelWidth(ini.readInteger(u"ItemList"_s, u"Splitter1"_s, kDefaultPanelWidth));

    for (const auto& [section, grid] : settingsGrids(m_ui.get()))
        for (int c = 0; c < grid->colCount(); ++c)
            grid->setColWidth(c, ini.readInteger(section, QString::number(c), kDefaultColWidth));

    m_ui->edtTerms->setValue(10);

    // A damaged count must not run far past the names the file holds.
    const int stored = int(ini.keys(kPresets).size()) - (ini.valueExists(kPresets, u"ItemCnt"_s) ? 1 : 0);
    const int count = std::clamp(ini.readInteger(kPresets, u"ItemCnt"_s, 0), 0, stored);
    QComboBox* box = m_ui->cbbProducts;
    const QSignalBlocker block(box);
    box->clear();
    for (int i = 0; i < count; ++i)
        box->addItem(ini.readString(kPresets, QString::number(i)));
    // Nothing is chosen yet: the first name is not loaded by being listed.
    box->setCurrentIndex(-1);
    box->clearEditText();
}

void TfSales::UserInIMaker(const QString& path)
{
    IniFile ini(path);

    ini.writeString(u"Font"_s, u"aseFontSize"_s, m_ui->aseFontSize->text());
    ini.writeString(u"Font"_s, u"aseRowHeight"_s, m_ui->aseRowHeight->text());
    ini.writeString(u"ItemList"_s, u"OrderBy"_s, m_ui->rdbIncrease->isChecked() ? u"1"_s : u"0"_s);
    ini.writeInteger(u"ItemList"_s, u"Splitter1"_s, m_ui->Panel23->width());

    for (const auto& [section, grid] : settingsGrids(m_ui.get()))
        for (int c = 0; c < grid->colCount(); ++c)
            ini.writeInteger(section, QString::number(c), grid->colWidth(c));

    const QComboBox* box = m_ui->cbbProducts;
    ini.writeInteger(kPresets, u"ItemCnt"_s, box->count());
    for (int i = 0; i < box->count(); ++i)
        ini.writeString(kPresets, QString::number(i), box->itemText(i));

    ini.updateFile();
}

void TfSales::aseFontSizeChange()
{
    const int size = m_ui->aseFontSize->value();
    for (StringGrid* g : fontGrids(m_ui.get()))
        g->setFontSize(size);
    for (QWidget* w : std::initializer_list<QWidget*>{m_ui->edtBOMSearch, m_ui->lsbProductBOM}) {
        QFont f = w->font();
        f.setPointSize(size);
        w->setFont(f);
    }
}

void TfSales::aseRowHeightChange()
{
    const int height = m_ui->aseRowHeight->value();
    for (StringGrid* g : fontGrids(m_ui.get()))
        g->setDefaultRowHeight(height);
}

} // namespace tarn
