#pragma once

#include "requests/BomCompare.h"

#include <QObject>
#include <QWidget>
#include <QString>
#include <QList>
#include <QStringList>
#include <memory>
#include <vector>

namespace tarn {

class DataModule;
class ImportNumbers;
class Query;
class SheetReader;
class SheetPreviewModel;
class TfPBA;

// The board window's two import pages: "Excel자료입력" (a workbook's sheet shown in dbgExceltoDB and imported as
// the chip master or as board BOMs) and "엑셀복사입력" (chip rows or one board's BOM pasted into mmoCopyPaste).
//
// Each board's BOM is replaced in one transaction with its change-log rows, and each chip row is written with its
// log row as one unit: a failure or "중지" leaves the board or chip being written as it was and says what
// happened, never "입력이 완료되었습니다.".
class BoardImportPage : public QObject
{
    Q_OBJECT
public:
    explicit BoardImportPage(TfPBA* window);
    ~BoardImportPage() override;

    // --- "Excel자료입력" -------------------------------------------------------------------------------------
    void btnOpenExcelClick();
    void btnExcelOpenClick();
    void ExcelOpen(const QString& sheet);
    void DBGridWidth();
    void btnExcelToDBClick();
    void ExcelPBAMasterToPBAChip();
    void ExcelBOMToPBABOM();
    void Button15Click();

    // --- "엑셀복사입력" ---------------------------------------------------------------------------------------
    void PBAChipFieldNameInput();
    void btnChipListInputClick();
    void PBAChipInputUpdate();
    void btnEachBOMInputClick();
    void EachBOMInput();
    void Button7Click();

    const SheetReader& workbook() const { return *m_xl; }
    const QString& openSheet() const { return m_openSheet; }
    // Each board of the shown sheet: its stored BOM and the one the sheet import would write. Says why and
    // gives none when the sheet holds no board the import would write.
    std::vector<BomPair> sheetChanges() const;

private:
    void disconnectWorkbook();
    // Why the shown sheet does not fit the chosen table (expected and found titles), or "" when it fits.
    QString chipTitleRefusal() const;
    QString bomSheetRefusal() const;
    // "<file> [<sheet>] B5" of a record; -1 the sheet's first row.
    QString rowLocation(int record) const;
    // Text of field `index` (column index + 1) of the current sheet record; empty beyond the sheet's columns.
    QString sheetText(int index) const;
    QString where(int index) const;
    void setProgressRange(int from, int to);
    // The controls switched off while a sheet import runs.
    QList<QWidget*> sheetImportControls() const;
    // Connects, clears the stop flag, goes to the first row and sets the progress range.
    DataModule* startSheetImport();

    TfPBA* m_window;
    std::unique_ptr<SheetReader> m_xl;
    SheetPreviewModel* m_preview;
    QString m_openSheet;   // the listed name of the sheet shown in the preview
    QStringList m_PBAChipFieldArray;
    QStringList m_PBAChipExcelFieldArray;
};

} // namespace tarn
