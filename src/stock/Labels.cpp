/*
 * Reads and writes the label settings and turns parts into labels drawn with QR codes.
 * bindLabelSettings registers a loader and a saver for section "Label" with WindowSettings.
 * partLabels builds the label list, and labelGrid and setLabelPage fix the page and how many
 * labels it holds. paintLabels then places the labels on that grid page after page, each drawn by
 * drawLabel with drawQr on the left and text on the right, while writeLabelsPdf runs setLabelPage
 * and paintLabels on a 600 dpi PDF writer. Every size used for layout passes through labelSizeOr,
 * so an out-of-range width or height falls back to the default.
 */
#include "stock/Labels.h"

#include "platform/IniFile.h"
#include "settings/WindowSettings.h"
#include "stock/ScanCode.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QSet>

#include <qrencode.h>

#include <cmath>
#include <memory>

using namespace Qt::StringLiterals;

namespace tarn {

namespace {

constexpr double kLabelMinSize = 15;
constexpr double kLabelMaxSize = 200;

// NaN fails both comparisons and so also gets the fallback; 15 and 200 are kept, 14.9 is not.
double labelSizeOr(double value, double fallback)
{
    return value >= kLabelMinSize && value <= kLabelMaxSize ? value : fallback;
}

} // namespace

void bindLabelSettings(WindowSettings& settings, LabelSettings& label)
{
    const QString section = u"Label"_s;
    settings.bind(
        [&label, section](const IniFile& ini) {
            // A default-constructed LabelSettings supplies the fallbacks, so the defaults live
            // only in the struct's member initialisers.
            const LabelSettings defaults;
            bool ok = false;
            const double w = ini.readString(section, u"WidthMm"_s, QString()).toDouble(&ok);
            label.widthMm = ok ? labelSizeOr(w, defaults.widthMm) : defaults.widthMm;
            const double h = ini.readString(section, u"HeightMm"_s, QString()).toDouble(&ok);
            label.heightMm = ok ? labelSizeOr(h, defaults.heightMm) : defaults.heightMm;
            // Only "Single", in any letter case, selects the single layout; any other value, a
            // typo included, means the A4 sheet.
            label.layout = ini.readString(section, u"Layout"_s, u"A4"_s).compare(u"Single"_s, Qt::CaseInsensitive) == 0
                               ? LabelSettings::Layout::Single
                               : LabelSettings::Layout::Sheet;
            // Only a value of exactly "0" after trimming turns location labels off; a missing key,
            // an empty value, "1" or "no" keep them on.
            label.locationLabels = ini.readString(section, u"LocationLabels"_s, u"1"_s).trimmed() != u"0"_s;
        },
        [&label, section](IniFile& ini) {
            ini.writeString(section, u"WidthMm"_s, QString::number(label.widthMm));
            ini.writeString(section, u"HeightMm"_s, QString::number(label.heightMm));
            ini.writeString(section, u"Layout"_s,
                            label.layout == LabelSettings::Layout::Single ? u"Single"_s : u"A4"_s);
            ini.writeString(section, u"LocationLabels"_s, label.locationLabels ? u"1"_s : u"0"_s);
        });
}

} // namespace tarn

namespace tarn::stock {

namespace {

constexpr double kA4Width = 210;
constexpr double kA4Height = 297;
constexpr double kSheetMargin = 5;
constexpr double kPadding = 1.5;
constexpr int kQuietZone = 4;


} // namespace

std::vector<Label> partLabels(const std::vector<PartRecord>& parts, bool locationLabels)
{
    std::vector<Label> out;
    out.reserve(parts.size());
    // locations keeps the distinct locations in first-seen order and seen answers the membership
    // test, so location labels come out in the order the parts first mention them.
    QStringList locations;
    QSet<QString> seen;
    for (const PartRecord& p : parts) {
        Label l;
        // partLabelPayload appends the location to the code only when it is non-empty.
        l.payload = partLabelPayload(p.code, p.location);
        l.lines << p.code;
        // Blank name, spec or package lines are skipped, so the lines below move up instead of
        // leaving gaps; the code is always the first line, the one drawn bold.
        for (const QString& line : {p.name, p.spec, p.package})
            if (!line.trimmed().isEmpty())
                l.lines << line;
        if (!p.location.isEmpty()) {
            l.lines << u"위치 "_s + p.location;
            if (!seen.contains(p.location)) {
                seen.insert(p.location);
                locations << p.location;
            }
        }
        out.push_back(std::move(l));
    }
    if (locationLabels)
        for (const QString& location : locations)
            out.push_back({locationLabelPayload(location), {location, u"위치 라벨"_s}});
    return out;
}

LabelGrid labelGrid(const LabelSettings& s)
{
    if (s.layout == LabelSettings::Layout::Single)
        return {1, 1};
    const double w = labelSizeOr(s.widthMm, LabelSettings().widthMm);
    const double h = labelSizeOr(s.heightMm, LabelSettings().heightMm);
    // Columns and rows count the whole labels that fit inside the 5 mm margins, at least one each:
    // at 50 x 30 mm, (210 - 10) / 50 gives 4 columns and (297 - 10) / 30 = 9.56 gives 9 rows, 36 a
    // page. A label larger than the printable area still gets a 1 x 1 grid.
    return {std::max(1, int((kA4Width - 2 * kSheetMargin) / w)), std::max(1, int((kA4Height - 2 * kSheetMargin) / h))};
}

void setLabelPage(QPagedPaintDevice& device, const LabelSettings& s)
{
    if (s.layout == LabelSettings::Layout::Sheet) {
        device.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
        return;
    }
    const double w = labelSizeOr(s.widthMm, LabelSettings().widthMm);
    const double h = labelSizeOr(s.heightMm, LabelSettings().heightMm);
    // A page wider than tall is a portrait page turned.
    const bool wide = w > h;
    // The size is given portrait and the orientation set to landscape instead, so a 50 x 30 label
    // becomes a 30 x 50 mm page turned landscape; ExactMatch keeps Qt from snapping it to a nearby
    // standard size.
    const QPageSize size(wide ? QSizeF(h, w) : QSizeF(w, h), QPageSize::Millimeter, u"Label"_s, QPageSize::ExactMatch);
    device.setPageLayout(QPageLayout(size, wide ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF()));
}

bool drawQr(QPainter& painter, const QRectF& square, const QString& payload)
{
    const QByteArray text = payload.toUtf8();
    std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
        QRcode_encodeString8bit(text.constData(), 0, QR_ECLEVEL_M), &QRcode_free);
    if (!code)
        return false;
    const int n = code->width;
    // The square is split into the code's width plus four quiet modules on each side: a 21-module
    // code in a 290-unit square gives modules of 290 / 29 = 10 units.
    const double m = square.width() / (n + 2 * kQuietZone);
    // One path for the whole code: the dark runs of every row, filled at once, so no seams between modules.
    QPainterPath path;
    for (int y = 0; y < n; ++y) {
        const unsigned char* row = code->data + size_t(y) * size_t(n);
        for (int x = 0; x < n;) {
            // The low bit of each module byte is its colour, dark when set; the other bits are
            // ignored.
            if (!(row[x] & 1)) {
                ++x;
                continue;
            }
            // end walks to the first light module or the row's end, so each dark run becomes one
            // rectangle from x to end.
            int end = x;
            while (end < n && (row[end] & 1))
                ++end;
            path.addRect(QRectF(square.left() + (x + kQuietZone) * m, square.top() + (y + kQuietZone) * m,
                                (end - x) * m, m));
            x = end;
        }
    }
    path.setFillRule(Qt::WindingFill);
    // The whole square, quiet zone included, is painted white first so that the code reads on any
    // background.
    painter.fillRect(square, Qt::white);
    painter.fillPath(path, Qt::black);
    return true;
}

namespace {

void drawLabel(QPainter& painter, const QRectF& rect, const Label& label, double unitsPerMm, const QFont& base)
{
    const double pad = kPadding * unitsPerMm;
    // The QR square takes the label's height less the padding, but never more than half its width,
    // and is centred vertically; the text gets the space to its right.
    const double side = std::min(rect.height() - 2 * pad, rect.width() / 2);
    const QRectF qr(rect.left() + pad, rect.top() + (rect.height() - side) / 2, side, side);
    drawQr(painter, qr, label.payload);

    const QRectF text(qr.right() + pad, rect.top() + pad, rect.right() - qr.right() - 2 * pad, rect.height() - 2 * pad);
    // A label so narrow that nothing is left beside the code gets only the QR code.
    if (text.width() <= 0)
        return;
    // Lines are sized for at least five, so labels with fewer lines keep the same text size. The
    // line height is capped at 3.6 mm, and the font's pixel size is 78% of it.
    const int lines = std::max<int>(5, int(label.lines.size()));
    const double lineHeight = std::min(text.height() / lines, 3.6 * unitsPerMm);
    QFont font = base;
    font.setPixelSize(std::max(1, int(lineHeight * 0.78)));
    double y = text.top();
    for (int i = 0; i < label.lines.size(); ++i) {
        QFont f = font;
        f.setBold(i == 0);
        painter.setFont(f);
        const QFontMetricsF fm(f, painter.device());
        // Each line is elided on the right to the text width, measured on the painter's device, so
        // a long name ends in an ellipsis instead of running past the label.
        const QString shown = fm.elidedText(label.lines[i], Qt::ElideRight, text.width());
        painter.drawText(QRectF(text.left(), y, text.width(), lineHeight), Qt::AlignLeft | Qt::AlignVCenter, shown);
        y += lineHeight;
    }
}

} // namespace

bool paintLabels(QPagedPaintDevice& device, const std::vector<Label>& labels, const LabelSettings& s)
{
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    // Device units per millimetre come from the logical DPI: 600 dpi gives about 23.6 units per
    // mm.
    const double unitsPerMm = device.logicalDpiX() / 25.4;
    const double w = labelSizeOr(s.widthMm, LabelSettings().widthMm) * unitsPerMm;
    const double h = labelSizeOr(s.heightMm, LabelSettings().heightMm) * unitsPerMm;
    const LabelGrid grid = labelGrid(s);
    const bool sheet = s.layout == LabelSettings::Layout::Sheet;
    // Sheets keep a 5 mm margin at the page's top and left; single labels fill their page from the
    // corner.
    const double margin = sheet ? kSheetMargin * unitsPerMm : 0;
    const QFont base = QApplication::font();
    painter.setPen(Qt::black);
    for (size_t i = 0; i < labels.size(); ++i) {
        // Labels fill each page row by row, and a new page starts when the index wraps past
        // perPage: with 36 a page, label 36 opens page two at column 0, row 0.
        const int place = int(i % size_t(grid.perPage()));
        if (i > 0 && place == 0)
            device.newPage();
        const int col = place % grid.columns;
        const int row = place / grid.columns;
        drawLabel(painter, QRectF(margin + col * w, margin + row * h, w, h), labels[i], unitsPerMm, base);
    }
    // A failed begin returns false above; otherwise the result is that of end().
    return painter.end();
}

bool writeLabelsPdf(const QString& path, const std::vector<Label>& labels, const LabelSettings& settings)
{
    QPdfWriter writer(path);
    // 600 dpi fixes the device units paintLabels works in, and setLabelPage sets the page before
    // any painting starts.
    writer.setResolution(600);
    writer.setCreator(u"TARN 자재 관리"_s);
    writer.setTitle(u"라벨"_s);
    setLabelPage(writer, settings);
    return paintLabels(writer, labels, settings);
}

} // namespace tarn::stock
