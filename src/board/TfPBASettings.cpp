// The board window's settings file "PBAUsersetting.ini": read when the window is shown, written when it closes.
#include "board/TfPBA.h"

#include "grid/StringGrid.h"
#include "requests/BuildPlanPage.h"
#include "requests/IssueRequestPage.h"
#include "requests/PurchaseRequestPage.h"
#include "requests/StockPage.h"
#include "settings/WindowSettings.h"

#include "ui_TfPBA.h"

#include <QDate>

using namespace Qt::StringLiterals;

namespace tarn {

// Pairs each grid with the settings section its column widths are stored under; setupSettings
// binds every pair, so a grid added to this list has its widths saved and read back with the rest
// of the file.
QList<QPair<QString, StringGrid*>> TfPBA::settingsGrids() const
{
    return {{u"astgBulChulRequest"_s, m_issuePage->grid()}, {u"stgBOM2"_s, m_ui->stgBOM2},
            {u"astgProducts"_s, m_ui->astgProducts},             {u"astgIpGo"_s, m_stockInPage->grid()},
            {u"astgChulGo"_s, m_stockOutPage->grid()},                 {u"astgGuMaeRequest"_s, m_purchasePage->grid()},
            {u"astgSearch"_s, m_ui->astgSearch}};
}

void TfPBA::setupSettings()
{
    Ui::TfPBA* u = m_ui.get();
    // Binds each setting to its widget under a section and key before the file is read or written;
    // the trailing numbers (250, 7, 19) are passed along with the splitter and the two spin boxes.
    WindowSettings& s = m_settings;
    s.bindPanelWidth(u"ItemList"_s, u"Splitter1"_s, u->Splitter1, 250);
    m_purchasePage->bindSettings(s);
    m_issuePage->bindSettings(s);
    s.bindSpinText(u"Font"_s, u"aseFontSize"_s, u->aseFontSize, 7);
    s.bindSpinText(u"Font"_s, u"aseRowHeight"_s, u->aseRowHeight, 19);
    // Column widths are bound per grid from settingsGrids(), one section name each.
    for (const auto& [section, grid] : settingsGrids())
        s.bindColumnWidths(section, grid);
    // Label printing settings go into the same file, bound to m_labels, which the scan page's
    // label button also prints with.
    bindLabelSettings(s, m_labels);
}

void TfPBA::UserInIOpen(const QString& path)
{
    m_settings.read(path);

    // The request periods always start as the last 30 days, whatever the file holds.
    const QDate today = QDate::currentDate();
    // These dates are set after read(), so whatever the file holds for the pickers is overwritten;
    // for example, on 31 March the period starts on 1 March.
    m_purchasePage->fromPicker()->setDate(today.addDays(-30));
    m_purchasePage->toPicker()->setDate(today);
    m_issuePage->fromPicker()->setDate(today.addDays(-30));
    m_issuePage->toPicker()->setDate(today);
    // The Excel issue export range starts and ends on today, unlike the 30-day request periods.
    m_ui->dtpExcelBulChulFrom->setDate(today);
    m_ui->dtpExcelBulChulTo->setDate(today);
}

void TfPBA::UserInIMaker(const QString& path)
{
    m_settings.write(path);
}

QList<StringGrid*> TfPBA::fontGrids() const
{
    QList<StringGrid*> grids = {m_issuePage->grid(),    m_ui->astgProducts,    m_ui->stgBOM2,
                                m_stockInPage->grid(), m_stockOutPage->grid(), m_purchasePage->grid()};
    // The build plan grids only count when the plan page exists, and scanGrids() adds nothing
    // until setupScanning has made the scan page.
    if (m_planPage)
        grids << m_planPage->listingGrid() << m_planPage->planGrid();
    grids << scanGrids();
    return grids;
}

void TfPBA::aseFontSizeChange()
{
    // The font size also reaches the BOM search box and the product BOM list, which are not grids;
    // the row height below only changes grids.
    applyGridFontSize(fontGrids(), {m_ui->edtBOMSearch, m_ui->lsbProductBOM}, m_ui->aseFontSize->value());
}

void TfPBA::aseRowHeightChange()
{
    applyGridRowHeight(fontGrids(), m_ui->aseRowHeight->value());
}

} // namespace tarn
