/*
 * Stores a window's settings as pairs of read and write closures, kept in the order they were
 * bound. Each bind helper wraps its control in a QPointer, so a control destroyed before the file
 * is read or written is skipped. read opens the file once and runs each read closure against it;
 * write runs each write closure, then updates the file and returns whether that succeeded.
 * setPanelWidth and the grid helpers apply stored values to controls.
 */
#include "settings/WindowSettings.h"

#include "grid/StringGrid.h"
#include "platform/Formats.h"
#include "platform/IniFile.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLayout>
#include <QLineEdit>
#include <QPointer>
#include <QSpinBox>
#include <QSplitter>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace tarn {

namespace {
// Dates go to the file as the program shows them everywhere.
const QString kDateFormat = u"yyyy-MM-dd"_s;
} // namespace

void WindowSettings::bind(std::function<void(const IniFile&)> read, std::function<void(IniFile&)> write)
{
    m_bindings.push_back({std::move(read), std::move(write)});
}

void WindowSettings::bindPanelWidth(const QString& section, const QString& key, QSplitter* splitter,
                                    int defaultWidth)
{
    QPointer<QSplitter> s(splitter);
    bind([=](const IniFile& ini) { if (s) setPanelWidth(s, ini.readInteger(section, key, defaultWidth)); },
         [=](IniFile& ini) {
             // Without a first pane there is no width to keep, so nothing is written and the next
             // read gives the default.
             if (s && s->count() > 0)
                 ini.writeInteger(section, key, s->widget(0)->width());
         });
}

void WindowSettings::bindText(const QString& section, const QString& key, QLineEdit* edit, const QString& defaultText)
{
    QPointer<QLineEdit> e(edit);
    bind([=](const IniFile& ini) { if (e) e->setText(ini.readString(section, key, defaultText)); },
         [=](IniFile& ini) { if (e) ini.writeString(section, key, e->text()); });
}

void WindowSettings::bindComboText(const QString& section, const QString& key, QComboBox* combo,
                                   const QString& defaultText)
{
    QPointer<QComboBox> c(combo);
    bind([=](const IniFile& ini) { if (c) c->setCurrentText(ini.readString(section, key, defaultText)); },
         [=](IniFile& ini) { if (c) ini.writeString(section, key, c->currentText()); });
}

void WindowSettings::bindWrittenDate(const QString& section, const QString& key, QDateEdit* date)
{
    QPointer<QDateEdit> d(date);
    // The read half does nothing, so the date edit keeps whatever value the window gives it.
    bind([](const IniFile&) {},
         [=](IniFile& ini) { if (d) ini.writeString(section, key, d->date().toString(kDateFormat)); });
}

void WindowSettings::bindSpinText(const QString& section, const QString& key, QSpinBox* spin, int defaultValue)
{
    QPointer<QSpinBox> s(spin);
    bind(
        [=](const IniFile& ini) {
            // QSpinBox clamps a stored value that falls outside its range, and setValue emits
            // valueChanged when the value changes, so the bound handler runs.
            if (s)
                s->setValue(strToIntDef(ini.readString(section, key, QString::number(defaultValue)), defaultValue));
        },
        [=](IniFile& ini) { if (s) ini.writeString(section, key, s->text()); });
}

void WindowSettings::bindColumnWidths(const QString& section, StringGrid* grid, int defaultWidth)
{
    QPointer<StringGrid> g(grid);
    bind(
        [=](const IniFile& ini) {
            if (!g)
                return;
            // Columns added after the read keep their own widths; a missing key gives
            // defaultWidth.
            for (int c = 0; c < g->colCount(); ++c)
                g->setColWidth(c, ini.readInteger(section, QString::number(c), defaultWidth));
        },
        [=](IniFile& ini) {
            if (!g)
                return;
            for (int c = 0; c < g->colCount(); ++c)
                ini.writeInteger(section, QString::number(c), g->colWidth(c));
        });
}

void WindowSettings::read(const QString& path) const
{
    const IniFile ini(path);
    for (const Binding& b : m_bindings)
        b.read(ini);
}

bool WindowSettings::write(const QString& path) const
{
    IniFile ini(path);
    for (const Binding& b : m_bindings)
        b.write(ini);
    // The file is updated once, after every binding has written its keys.
    return ini.updateFile();
}

void setPanelWidth(QSplitter* splitter, int width)
{
    // Activating the top window's layout first gives the splitter its laid-out width, which a
    // window not yet shown may lack.
    if (QWidget* top = splitter->window(); top && top->layout())
        top->layout()->activate();
    const int total = splitter->width() - splitter->handleWidth();
    // Example: a splitter 800 wide with a 5-pixel handle gives total 795. Width 250 gives sizes
    // {250, 545}; width 2000 is cut to 794, leaving the second pane 1 pixel, the least it ever
    // gets.
    width = std::clamp(width, 0, std::max(0, total - 1));
    splitter->setSizes({width, std::max(1, total - width)});
}

void applyGridFontSize(const QList<StringGrid*>& grids, const QList<QWidget*>& others, int points)
{
    for (StringGrid* g : grids)
        g->setFontSize(points);
    for (QWidget* w : others) {
        QFont f = w->font();
        f.setPointSize(points);
        w->setFont(f);
    }
}

void applyGridRowHeight(const QList<StringGrid*>& grids, int pixels)
{
    for (StringGrid* g : grids)
        g->setDefaultRowHeight(pixels);
}

} // namespace tarn
