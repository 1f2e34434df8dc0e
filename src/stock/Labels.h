#pragma once

#include "stock/LabelSettings.h"
#include "stock/ScanResolver.h"

#include <QString>
#include <QStringList>

#include <vector>

class QPagedPaintDevice;
class QPainter;
class QRectF;

namespace tarn {
namespace stock {

// One label: the QR code of `payload` and its lines of text, the first in bold.
struct Label
{
    QString payload;
    QStringList lines;
};

// One label per part (the payload holds its bin when the part has a location), then, with locationLabels, one per
// distinct location among them.
std::vector<Label> partLabels(const std::vector<PartRecord>& parts, bool locationLabels);

// Labels per page and their places, in device units of `device` at its own resolution.
struct LabelGrid
{
    int columns = 1;
    int rows = 1;
    int perPage() const { return columns * rows; }
};
LabelGrid labelGrid(const LabelSettings& settings);

// Sets the device's page (A4 portrait, or the label's size) without margins.
void setLabelPage(QPagedPaintDevice& device, const LabelSettings& settings);
// Draws every label on the device, page after page. False when the device cannot be painted on.
bool paintLabels(QPagedPaintDevice& device, const std::vector<Label>& labels, const LabelSettings& settings);
// Writes the labels as a PDF file. False when the file cannot be written.
bool writeLabelsPdf(const QString& path, const std::vector<Label>& labels, const LabelSettings& settings);

// The QR code of a payload drawn black on white into `square`, a quiet zone of four modules included. False when
// the text does not fit a QR code.
bool drawQr(QPainter& painter, const QRectF& square, const QString& payload);

} // namespace stock
} // namespace tarn
