#pragma once

#include <QString>
#include <QStringList>

namespace tarn {
class StringGrid;
}

// What the selected boards or products need, loaded into the window's search panel while a request page shows,
// so that the user can tick rows and turn them into requests with "적용". Apart from any window.
namespace tarn::requests {

// Every part used by the selected boards, once each: Nk binds the k-th code, Pk the k-th name (k from 1).
QString multiBomSearchStatement(int boards);
// The selected products (Nk / Pk as above) and the combined material list of their BOMs.
QString productsOfListStatement(int products);
QString productMaterialsStatement(int products);

// The board loader: the parts of the selected boards into the board search grid (17 columns, numbered, boxes
// in column 0; columns 8 … 11 as numbers "#,##0.#"). With nothing selected the grid is emptied and no statement
// runs.
void PBAMultiBOM_Search(StringGrid& search, const QStringList& codes, const QStringList& names);

// The product search grid's shape: 15 columns with their fixed headers, `rows` rows, an unticked box in column 1
// of every data row; the texts of rows that stay are kept.
void prepareProductSearchGrid(StringGrid& search, int rows);
// The product loader: the selected products, then every item of their BOMs with the summed quantity and its
// amount. With nothing selected the grid is emptied and no statement runs.
void BOMMultiOpen_Search(StringGrid& search, const QStringList& codes, const QStringList& names);

} // namespace tarn::requests
