#pragma once

#include <QWidget>

class QTableView;

namespace Ui {
class TfSales;
}

namespace tarn {

class Query;
class QueryModel;
class SheetTableModel;

// The sales window's page "거래처입력" (TabSheet8): the companies sheet "거래처등록" of a workbook shown in
// DBGrid1 and put into the table Coms, or the stored table shown in its place. The page is the tab of the
// window's form and acts on its controls. Every handler runs inside the error guard.
class CompaniesPage : public QWidget
{
    Q_OBJECT

public:
    explicit CompaniesPage(QWidget* parent = nullptr);

    // Called once by the window after its form is set up.
    void setUp(Ui::TfSales* ui);

    void LoadExcelToGrid(const QString& fileName, const QString& sheetName, QTableView* grid);
    // "테이블만들기"
    void CreateComsTable();
    void LoadDataFromComsToDBGrid(QTableView* grid, Query* query);
    void InsertDataFromGridToComsTable(QTableView* grid);
    // "거래처 엑셀 열기"
    void btnEachBOMInputClick();
    // "DB에 넣기"
    void Button1Click();
    // "열기": the stored table
    void Button3Click();

private:
    // The companies table is made on first use, so "열기" and "DB에 넣기" work on a new database.
    void ensureComsTable();

    Ui::TfSales* m_ui = nullptr;
    SheetTableModel* m_comsSheet;
    QueryModel* m_comsTable;
};

} // namespace tarn
