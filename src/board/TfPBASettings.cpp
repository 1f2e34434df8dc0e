// The board window's settings file "PBAUsersetting.ini": read when the window is shown, written when it closes.
#include "board/TfPBA.h"

#include "grid/StringGrid.h"
#include "requests/IssueRequestPage.h"
#include "requests/PurchaseRequestPage.h"
#include "platform/Formats.h"
#include "platform/IniFile.h"

#include "ui_TfPBA.h"

#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QLineEdit>

using namespace Qt::StringLiterals;

namespace tarn {

namespace {

constexpr int kDefaultPanelWidth = 250;
constexpr int kDefaultColWidth = 100;
// Dates go to the file as the program shows them everywhere.
const QString kDateFormat = u"yyyy-MM-dd"_s;

} // namespace

QList<QPair<QString, StringGrid*>> TfPBA::settingsGrids() const
{
    return {{u"astgBulChulRequest"_s, m_issuePage->grid()}, {u"stgBOM2"_s, m_ui->stgBOM2},
            {u"astgProducts"_s, m_ui->astgProducts},             {u"astgIpGo"_s, m_ui->astgIpGo},
            {u"astgChulGo"_s, m_ui->astgChulGo},                 {u"astgGuMaeRequest"_s, m_purchasePage->grid()},
            {u"astgSearch"_s, m_ui->astgSearch}};
}

void TfPBA::setPanelWidth(int width)
{
    QSplitter* splitter = m_ui->Splitter1;
    if (layout())
        layout()->activate();
    const int total = splitter->width() - splitter->handleWidth();
    width = std::clamp(width, 0, std::max(0, total - 1));
    splitter->setSizes({width, std::max(1, total - width)});
}

void TfPBA::UserInIOpen(const QString& path)
{
    const IniFile ini(path);

    setPanelWidth(ini.readInteger(u"ItemList"_s, u"Splitter1"_s, kDefaultPanelWidth));

    m_purchasePage->askerEdit()->setText(ini.readString(u"GuMaeRequest"_s, u"cbbGuMeaAsker"_s, u"요청인"_s));
    m_purchasePage->requestedEdit()->setText(ini.readString(u"GuMaeRequest"_s, u"cbbGuMeaRequested"_s, u"구매담당"_s));
    m_purchasePage->completedCombo()->setCurrentText(ini.readString(u"GuMaeRequest"_s, u"cbbGuMeaCompleted"_s, u"전체"_s));
    m_issuePage->askerEdit()->setText(ini.readString(u"BulChulRequest"_s, u"cbbBulChulAsker"_s, u"신청인"_s));
    m_issuePage->requestedEdit()->setText(ini.readString(u"BulChulRequest"_s, u"cbbBulChulRequested"_s, u"불출담당"_s));
    m_issuePage->completedCombo()->setCurrentText(
        ini.readString(u"BulChulRequest"_s, u"cbbBulChulCompleted"_s, u"전체"_s));

    // Setting the spin edits runs their change handlers.
    m_ui->aseFontSize->setValue(strToIntDef(ini.readString(u"Font"_s, u"aseFontSize"_s, u"7"_s), 7));
    m_ui->aseRowHeight->setValue(strToIntDef(ini.readString(u"Font"_s, u"aseRowHeight"_s, u"19"_s), 19));

    for (const auto& [section, grid] : settingsGrids())
        for (int c = 0; c < grid->colCount(); ++c)
            grid->setColWidth(c, ini.readInteger(section, QString::number(c), kDefaultColWidth));

    // The request periods always start as the last 30 days, whatever the file holds.
    const QDate today = QDate::currentDate();
    m_purchasePage->fromPicker()->setDate(today.addDays(-30));
    m_purchasePage->toPicker()->setDate(today);
    m_issuePage->fromPicker()->setDate(today.addDays(-30));
    m_issuePage->toPicker()->setDate(today);
    m_ui->dtpExcelBulChulFrom->setDate(today);
    m_ui->dtpExcelBulChulTo->setDate(today);
}

void TfPBA::UserInIMaker(const QString& path)
{
    IniFile ini(path);

    ini.writeInteger(u"ItemList"_s, u"Splitter1"_s, m_ui->Panel23->width());

    ini.writeString(u"GuMaeRequest"_s, u"cbbGuMeaAsker"_s, m_purchasePage->askerEdit()->text());
    ini.writeString(u"GuMaeRequest"_s, u"dtpDataFrom"_s, m_purchasePage->fromPicker()->date().toString(kDateFormat));
    ini.writeString(u"GuMaeRequest"_s, u"dtpDataTo"_s, m_purchasePage->toPicker()->date().toString(kDateFormat));
    ini.writeString(u"GuMaeRequest"_s, u"cbbGuMeaRequested"_s, m_purchasePage->requestedEdit()->text());
    ini.writeString(u"GuMaeRequest"_s, u"cbbGuMeaCompleted"_s, m_purchasePage->completedCombo()->currentText());
    ini.writeString(u"BulChulRequest"_s, u"cbbBulChulAsker"_s, m_issuePage->askerEdit()->text());
    ini.writeString(u"BulChulRequest"_s, u"dtpDataFrom"_s, m_issuePage->fromPicker()->date().toString(kDateFormat));
    ini.writeString(u"BulChulRequest"_s, u"dtpDataTo"_s, m_issuePage->toPicker()->date().toString(kDateFormat));
    ini.writeString(u"BulChulRequest"_s, u"cbbBulChulRequested"_s, m_issuePage->requestedEdit()->text());
    ini.writeString(u"BulChulRequest"_s, u"cbbBulChulCompleted"_s, m_issuePage->completedCombo()->currentText());

    ini.writeString(u"Font"_s, u"aseFontSize"_s, m_ui->aseFontSize->text());
    ini.writeString(u"Font"_s, u"aseRowHeight"_s, m_ui->aseRowHeight->text());

    for (const auto& [section, grid] : settingsGrids())
        for (int c = 0; c < grid->colCount(); ++c)
            ini.writeInteger(section, QString::number(c), grid->colWidth(c));

    ini.updateFile();
}

void TfPBA::aseFontSizeChange()
{
    const int size = m_ui->aseFontSize->value();
    for (StringGrid* g : {m_issuePage->grid(), m_ui->astgProducts, m_ui->stgBOM2, m_ui->astgIpGo,
                          m_ui->astgChulGo, m_purchasePage->grid()})
        g->setFontSize(size);
    for (QWidget* w : std::initializer_list<QWidget*>{m_ui->edtBOMSearch, m_ui->lsbProductBOM}) {
        QFont f = w->font();
        f.setPointSize(size);
        w->setFont(f);
    }
}

void TfPBA::aseRowHeightChange()
{
    const int height = m_ui->aseRowHeight->value();
    for (StringGrid* g : {m_issuePage->grid(), m_ui->astgProducts, m_ui->stgBOM2, m_ui->astgIpGo,
                          m_ui->astgChulGo, m_purchasePage->grid()})
        g->setDefaultRowHeight(height);
}

} // namespace tarn
