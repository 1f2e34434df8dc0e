#pragma once

#include <QList>
#include <QString>

#include <functional>
#include <vector>

class QComboBox;
class QDateEdit;
class QLineEdit;
class QSpinBox;
class QSplitter;
class QWidget;

namespace tarn {

class IniFile;
class StringGrid;

// A work window's settings file as a list of bindings between INI keys and controls, read when the window is
// shown and written when it closes. Each window binds its own controls; a page hosted in a window binds its
// filters and grids to the window's settings, so one file keeps the whole window. Keys are read and written in
// the order they were bound. A missing key, or a value that is not a number where a number is read, gives the
// binding's default.
class WindowSettings
{
public:
    // The width of the splitter's first pane (the left list panel), an integer.
    void bindPanelWidth(const QString& section, const QString& key, QSplitter* splitter, int defaultWidth);
    void bindText(const QString& section, const QString& key, QLineEdit* edit, const QString& defaultText);
    void bindComboText(const QString& section, const QString& key, QComboBox* combo, const QString& defaultText);
    // Dates are written as shown ("yyyy-MM-dd") but never read back: the periods start anew on every showing.
    void bindWrittenDate(const QString& section, const QString& key, QDateEdit* date);
    // A spin edit kept as its text; setting it runs its change handler.
    void bindSpinText(const QString& section, const QString& key, QSpinBox* spin, int defaultValue);
    // One key per column ("0", "1", …): as many as the grid has columns at the moment of reading or writing.
    void bindColumnWidths(const QString& section, StringGrid* grid, int defaultWidth = 100);
    // Anything else.
    void bind(std::function<void(const IniFile&)> read, std::function<void(IniFile&)> write);

    void read(const QString& path) const;
    // False when the file cannot be written.
    bool write(const QString& path) const;

private:
    struct Binding
    {
        std::function<void(const IniFile&)> read;
        std::function<void(IniFile&)> write;
    };
    std::vector<Binding> m_bindings;
};

// Gives the splitter's first pane `width` pixels (kept inside the splitter), the rest to the second.
void setPanelWidth(QSplitter* splitter, int width);

// The font-size and row-height spin edits of a work window: every grid's cell and header font, and the fonts
// of the other controls listed (the filter box and the list); every grid's row height, header row included.
void applyGridFontSize(const QList<StringGrid*>& grids, const QList<QWidget*>& others, int points);
void applyGridRowHeight(const QList<StringGrid*>& grids, int pixels);

} // namespace tarn
