#pragma once

#include "stock/ScanResolver.h"

#include <QLineEdit>
#include <QWidget>

#include <functional>
#include <variant>

class QLabel;
class QPushButton;

namespace tarn::stock {

// The text field a USB scanner types into. Scanners type the separators of 2D codes as control keys (Ctrl+],
// Ctrl+^, Ctrl+D) or as control characters, which a line edit drops: they are kept as their pictures (␝ ␞ ␄).
// The input method is off, so that a Korean keyboard in Hangul mode does not turn "TARN" into jamo.
class ScanEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit ScanEdit(QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

// "스캔": a scanner field, the location the following scans belong to, and a status line. Enter resolves the
// text (ScanResolver) and hands a found part to the page's target, which adds it to its worksheet; the page's own
// apply button books. A hit clears the field and keeps the focus, so the next scan follows without the mouse; a
// miss says so in red, changes nothing and leaves the text selected, so the next scan replaces it. F2 anywhere in
// the scope given to attachShortcut() reaches the field.
class ScanBox : public QWidget
{
    Q_OBJECT

public:
    // What the page did with a part: the quantity its row now holds, or why it refused (in words).
    using Booking = std::variant<double, QString>;
    using Target = std::function<Booking(const PartRecord& part, double quantity, const QString& location)>;

    ScanBox(Catalogue catalogue, QWidget* parent = nullptr);

    void setTarget(Target target) { m_target = std::move(target); }
    // F2 within `scope` (a page and its children) puts the focus into the field.
    void attachShortcut(QWidget* scope);
    // Puts the box on top of a page whose layout is a column (the stock worksheets), below its toolbar.
    void insertInto(QWidget* page, int index);

    QLineEdit* edit() const { return m_edit; }
    QLabel* statusLabel() const { return m_status; }
    QString location() const { return m_location; }
    void setLocation(const QString& location);
    // The status line as last shown, and whether it reports a miss.
    QString statusText() const;
    bool lastWasMiss() const { return m_miss; }

    // What Enter in the field does.
    void scanEntered();

signals:
    // A part was handed to the page (`quantity` added to its row).
    void partScanned(const tarn::stock::PartRecord& part, double quantity);

private:
    void showHit(const QString& text);
    void showMiss(const QString& text, const QString& scanned);

    ScanResolver m_resolver;
    Target m_target;
    ScanEdit* m_edit;
    QLabel* m_locationLabel;
    QPushButton* m_clearLocation;
    QLabel* m_status;
    QString m_location;
    bool m_miss = false;
};

} // namespace tarn::stock
