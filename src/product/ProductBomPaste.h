#pragma once

#include <QWidget>

class QPlainTextEdit;
class QPushButton;

namespace tarn {

class TfProducts;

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
