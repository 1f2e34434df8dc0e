// The sales window's settings file "PricePolyUser.ini": read when the window is shown, written when it closes.
#include "sales/TfSales.h"

#include "grid/StringGrid.h"
#include "product/ProductBomPage.h"
#include "platform/IniFile.h"
#include "settings/WindowSettings.h"

#include "ui_TfSales.h"

using namespace Qt::StringLiterals;

namespace tarn {

namespace {

const QString kPresets = u"cbbProducts"_s;

QList<StringGrid*> fontGrids(Ui::TfSales* u, const ProductBomPage* bom)
{
    return {u->astgItemPrice, u->asgPoly, u->astgCompanyPrice, bom->headerGrid(), bom->bomGrid()};
}

} // namespace

void TfSales::setupSettings()
{
    Ui::TfSales* u = m_ui.get();
    WindowSettings& s = m_settings;
    s.bindSpinText(u"Font"_s, u"aseFontSize"_s, u->aseFontSize, 7);
    s.bindSpinText(u"Font"_s, u"aseRowHeight"_s, u->aseRowHeight, 19);
    s.bind(
        [u](const IniFile& ini) {
            const QString order = ini.readString(u"ItemList"_s, u"OrderBy"_s, u"1"_s).trimmed();
            const bool ascending = order != u"0"_s && order.compare(u"false"_s, Qt::CaseInsensitive) != 0;
            (ascending ? u->rdbIncrease : u->rdbDESC)->setChecked(true);
        },
        [u](IniFile& ini) { ini.writeString(u"ItemList"_s, u"OrderBy"_s, u->rdbIncrease->isChecked() ? u"1"_s : u"0"_s); });
    s.bindPanelWidth(u"ItemList"_s, u"Splitter1"_s, u->Splitter1, 250);
    s.bindColumnWidths(u"astgItemPrice"_s, u->astgItemPrice);
    s.bindColumnWidths(u"asgPoly"_s, u->asgPoly);
    s.bindColumnWidths(u"astgCompanyPrice"_s, u->astgCompanyPrice);
    s.bindColumnWidths(u"astgProducts2"_s, m_bomPage->headerGrid());
    s.bindColumnWidths(u"stgBOM2"_s, m_bomPage->bomGrid());
    s.bind(
        [u](const IniFile&) { u->edtTerms->setValue(10); },   // every opening starts with ten terms
        [](IniFile&) {});
    s.bind(
        [u](const IniFile& ini) {
            // A damaged count must not run past the names the file holds.
            const int stored = int(ini.keys(kPresets).size()) - (ini.valueExists(kPresets, u"ItemCnt"_s) ? 1 : 0);
            const int count = std::clamp(ini.readInteger(kPresets, u"ItemCnt"_s, 0), 0, stored);
            QComboBox* box = u->cbbProducts;
            const QSignalBlocker block(box);
            box->clear();
            for (int i = 0; i < count; ++i)
                box->addItem(ini.readString(kPresets, QString::number(i)));
            // Nothing is chosen yet: the first name is not loaded by being listed.
            box->setCurrentIndex(-1);
            box->clearEditText();
        },
        [u](IniFile& ini) {
            const QComboBox* box = u->cbbProducts;
            ini.writeInteger(kPresets, u"ItemCnt"_s, box->count());
            for (int i = 0; i < box->count(); ++i)
                ini.writeString(kPresets, QString::number(i), box->itemText(i));
        });
}

void TfSales::UserInIOpen(const QString& path)
{
    m_settings.read(path);
    // The spin edits' handlers run only when a value changes; the grids follow them from the start.
    aseFontSizeChange();
    aseRowHeightChange();
}

void TfSales::UserInIMaker(const QString& path)
{
    m_settings.write(path);
}

void TfSales::aseFontSizeChange()
{
    applyGridFontSize(fontGrids(m_ui.get(), m_bomPage), {m_ui->edtBOMSearch, m_ui->lsbProductBOM}, m_ui->aseFontSize->value());
}

void TfSales::aseRowHeightChange()
{
    applyGridRowHeight(fontGrids(m_ui.get(), m_bomPage), m_ui->aseRowHeight->value());
}

} // namespace tarn
