/*
 * Builds the scanner row and handles each scan. ScanEdit keeps the control characters a scanner
 * types as visible pictures. ScanBox resolves the entered text through its ScanResolver, then
 * updates the current location and the status line and, for a part, calls the page's target. The
 * location set by a location scan, or carried by a part scan, stays in m_location and is passed to
 * every later target call until cleared. A miss restores the scanned text selected, so the next
 * scan overwrites it; a hit leaves the field empty with the focus in it.
 */
#include "stock/ScanBox.h"

#include "platform/Formats.h"
#include "platform/Guard.h"
#include "stock/ScanCode.h"

#include <QBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>

using namespace Qt::StringLiterals;

namespace tarn::stock {

namespace {

const QString kStockPicture = u"#,##0.###"_s;
const QString kHitStyle = u"color: #006400;"_s;
const QString kMissStyle = u"color: #C00000; font-weight: bold;"_s;

} // namespace

ScanEdit::ScanEdit(QWidget* parent) : QLineEdit(parent)
{
    setAttribute(Qt::WA_InputMethodEnabled, false);
    setInputMethodHints(Qt::ImhLatinOnly | Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase);
}

void ScanEdit::keyPressEvent(QKeyEvent* event)
{
    QChar picture;
    const QString text = event->text();
    // A single control character typed as text becomes its picture; other text, or a key producing
    // several characters, leaves the picture null and falls through.
    if (text.size() == 1)
        picture = controlPicture(text.front());
    // The Ctrl keys are checked only when the text gave no picture, so a scanner sending Ctrl+] as
    // a bare key still yields the GS picture.
    if (picture.isNull() && (event->modifiers() & Qt::ControlModifier)) {
        switch (event->key()) {
        case Qt::Key_BracketRight: picture = controlPicture(QChar(0x1D)); break;
        case Qt::Key_AsciiCircum:
        case Qt::Key_6: picture = controlPicture(QChar(0x1E)); break;
        case Qt::Key_D: picture = controlPicture(QChar(0x04)); break;
        default: break;
        }
    }
    if (!picture.isNull()) {
        insert(QString(picture));
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

ScanBox::ScanBox(Catalogue catalogue, QWidget* parent) : QWidget(parent), m_resolver(catalogue)
{
    setObjectName(u"pnlScan"_s);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(2, 2, 2, 2);
    row->setSpacing(6);
    auto* caption = new QLabel(u"스캔"_s, this);
    caption->setObjectName(u"lbeScan"_s);
    row->addWidget(caption);
    m_edit = new ScanEdit(this);
    m_edit->setObjectName(u"edtScan"_s);
    m_edit->setPlaceholderText(u"바코드 / QR 스캔 (F2)"_s);
    m_edit->setMinimumWidth(260);
    // Longer input is cut by the line edit at 4096 characters.
    m_edit->setMaxLength(4096);
    caption->setBuddy(m_edit);
    row->addWidget(m_edit);
    m_locationLabel = new QLabel(this);
    m_locationLabel->setObjectName(u"lbeScanLocation"_s);
    row->addWidget(m_locationLabel);
    m_clearLocation = new QPushButton(u"위치 해제"_s, this);
    m_clearLocation->setObjectName(u"btnScanLocationClear"_s);
    // NoFocus keeps a click on the button from taking the focus away from the scan field.
    m_clearLocation->setFocusPolicy(Qt::NoFocus);
    row->addWidget(m_clearLocation);
    m_status = new QLabel(this);
    m_status->setObjectName(u"lbeScanStatus"_s);
    m_status->setTextFormat(Qt::PlainText);
    row->addWidget(m_status, 1);
    // Called once so that the label reads "위치: -" and the clear button starts disabled.
    setLocation(QString());

    // scanEntered rethrows resolver exceptions, so they reach guard, which is given the window.
    connect(m_edit, &QLineEdit::returnPressed, this, [this] { guard(window(), [this] { scanEntered(); }); });
    connect(m_clearLocation, &QPushButton::clicked, this, [this] {
        setLocation(QString());
        m_edit->setFocus();
    });
}

void ScanBox::attachShortcut(QWidget* scope)
{
    auto* f2 = new QShortcut(QKeySequence(Qt::Key_F2), scope);
    // WidgetWithChildrenShortcut limits F2 to the scope widget and its children, so each page's
    // box answers only within that page.
    f2->setContext(Qt::WidgetWithChildrenShortcut);
    connect(f2, &QShortcut::activated, this, [this] {
        m_edit->setFocus(Qt::ShortcutFocusReason);
        m_edit->selectAll();
    });
}

void ScanBox::insertInto(QWidget* page, int index)
{
    // A page whose layout is not a QBoxLayout is left as it is, and the box is not placed.
    if (auto* column = qobject_cast<QBoxLayout*>(page->layout()))
        column->insertWidget(index, this);
}

void ScanBox::setLocation(const QString& location)
{
    m_location = location;
    m_locationLabel->setText(location.isEmpty() ? u"위치: -"_s : u"위치: "_s + location);
    m_clearLocation->setEnabled(!location.isEmpty());
}

QString ScanBox::statusText() const
{
    return m_status->text();
}

void ScanBox::showHit(const QString& text)
{
    m_miss = false;
    m_status->setStyleSheet(kHitStyle);
    m_status->setText(text);
}

void ScanBox::showMiss(const QString& text, const QString& scanned)
{
    m_miss = true;
    m_status->setStyleSheet(kMissStyle);
    m_status->setText(text);
    // The text stays for the user to read, selected, so that the next scan replaces it.
    m_edit->setText(scanned);
    m_edit->selectAll();
    m_edit->setFocus();
}

void ScanBox::scanEntered()
{
    const QString typed = m_edit->text();
    // normalizeScan only decides whether anything is there: whitespace alone, or only line ends
    // and trailing EOT, clears the field silently. The raw typed text, not the normalized one,
    // goes to the resolver.
    if (normalizeScan(typed).isEmpty()) {
        m_edit->clear();
        return;
    }
    // Cleared before any work, so that the characters of the next scan, queued meanwhile, start a field of their
    // own; the work below never handles events.
    m_edit->clear();
    m_edit->setFocus();

    ScanResult r;
    try {
        r = m_resolver.resolve(typed);
    } catch (...) {
        m_edit->setText(typed);
        m_edit->selectAll();
        throw;
    }
    // What the user sees of the scan: the separators as their pictures, not as invisible characters.
    QString shown = r.scanned;
    // Each separator still in the result is replaced by its picture, so GS shows as ␝ in the
    // message.
    for (QChar& c : shown)
        if (QChar p = controlPicture(c); !p.isNull())
            c = p;

    switch (r.kind) {
    case ScanResult::Kind::Unknown:
        showMiss(u"등록되지 않은 코드: "_s + shown, typed);
        return;
    case ScanResult::Kind::Ambiguous:
        showMiss(u"같은 코드의 품목이 여러 개 등록되어 있습니다: "_s + r.part.code, typed);
        return;
    case ScanResult::Kind::BadQuantity:
        showMiss(u"수량을 읽을 수 없는 코드: "_s + shown, typed);
        return;
    case ScanResult::Kind::Location:
        setLocation(r.location);
        showHit(u"위치 "_s + r.location + u": 다음 스캔부터 이 위치입니다."_s);
        return;
    case ScanResult::Kind::Part: break;
    }

    // A part label carrying a bin sets the location before the target call, so both this booking
    // and later scans use it, even when the target then refuses.
    if (!r.location.isEmpty())
        setLocation(r.location);
    // Without a target, every part scan is a miss, and the text is kept.
    if (!m_target) {
        showMiss(u"이 화면에서는 스캔한 품목을 넣을 곳이 없습니다."_s, typed);
        return;
    }
    // The target returns either the row's new total or a refusal text; a refusal is shown as a
    // miss and no signal is sent.
    const Booking booked = m_target(r.part, r.quantity, m_location);
    if (const QString* refused = std::get_if<QString>(&booked)) {
        showMiss(*refused, typed);
        return;
    }
    const PartRecord& p = r.part;
    QStringList words = {p.code, p.name, p.spec};
    // An empty name or spec is dropped so the status line has no empty " · " pieces.
    words.removeAll(QString());
    QString line = words.join(u" · "_s) + u" · 재고 "_s + formatFloat(kStockPicture, p.stock) + u" · +"_s +
                   formatFloat(kStockPicture, r.quantity) + u" (행 합계 "_s +
                   formatFloat(kStockPicture, std::get<double>(booked)) + u")"_s;
    if (!m_location.isEmpty())
        line += u" · 위치 "_s + m_location;
    showHit(line);
    // partScanned is emitted only after a successful booking, once the status line is set.
    emit partScanned(p, r.quantity);
}

} // namespace tarn::stock
