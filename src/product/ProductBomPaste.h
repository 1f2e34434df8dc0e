#pragma once

#include "requests/BomCompare.h"

#include <QStringList>
#include <QWidget>
#include <vector>

class QPlainTextEdit;
class QPushButton;

namespace tarn {

class TfProducts;

// A product BOM sheet as "개별 BOM 넣기" reads it (pasted, or a workbook sheet read as the same lines): the codes
// and names of the products from field 2 of the "품목코드" and "모 델 명" lines (multi-line cells), and from line 6 on
// one BOM line per line with an item code (field 1), its quantity (field 6) and remark (field 10). The import and
// the comparisons read it here, so what is compared is what would be written.
struct PastedProductBom
{
    struct Line
    {
        int index = 0; // the line's place in the block, from 0
        QString item;
        QString quantity; // as pasted; stored as a decimal number with "," removed
        QString remark;
    };
    QString codeCell;
    QString nameCell;
    QStringList codes; // one per product, blanks as they are
    QStringList names;
    std::vector<Line> lines;

    // The message the import stops with ("제품코드 개수와 제품명 개수가 다릅니다." …), "" when it reads.
    QString refusal() const;
    // The lines as a BOM, quantities as the import stores them.
    BomSide side(const QString& caption) const;
};
PastedProductBom readPastedProductBom(const std::vector<QStringList>& block);

// The product window's page "BOM삽입": a product BOM sheet pasted into `mmoCopyPaste` replaces, on
// "개별 BOM 넣기" (`btnEachBOMInput`), the BOMs of the products it names. The product codes and names come from two
// multi-line cells (field 2 of the "품목코드" line and of the "모 델 명" line); every BOM line from line 6 on is
// written once per named product. "지우기" (`Button7`) empties the memo.
//
// All products of one paste are replaced in one transaction with their change-log rows: a failure leaves every
// BOM as it was and names the line and value that failed.
class ProductBomPaste : public QWidget
{
    Q_OBJECT
public:
    // Builds the page's controls into `page` (the window's empty "BOM삽입" tab).
    ProductBomPaste(TfProducts* window, QWidget* page);

    void btnEachBOMInputClick();
    void EachBOM_Delete_Input();
    void Button7Click();

    QPlainTextEdit* mmoCopyPaste;
    QPushButton* btnEachBOMInput;
    QPushButton* Button7;

private:
    TfProducts* m_window;
};

} // namespace tarn
