#pragma once

// Outside the stock namespace: the work windows keep their label settings, and a window header that named the
// namespace would make "stock" ambiguous beside the stock functions and variables of code that uses namespace tarn.
namespace tarn {

class WindowSettings;

// How labels are laid out: a sheet of labels on A4 (as many as fit, 5 mm margins) or one label per page for a
// label printer, the page the size of the label. Kept in the window's settings file, section "Label".
struct LabelSettings
{
    enum class Layout { Sheet, Single };
    double widthMm = 50;
    double heightMm = 30;
    Layout layout = Layout::Sheet;
    // For every location among the parts, a label of the location alone (scanned first, it sets the location
    // of the scans that follow).
    bool locationLabels = true;
};
// Binds the keys `WidthMm`, `HeightMm`, `Layout` ("A4" or "Single") and `LocationLabels` (1/0) of section "Label".
// Sizes outside 15 … 200 mm fall back to the defaults.
void bindLabelSettings(WindowSettings& settings, LabelSettings& label);

} // namespace tarn
