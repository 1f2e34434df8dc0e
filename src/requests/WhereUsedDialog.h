#pragma once

#include <QDialog>
#include <QString>

class QLabel;

namespace tarn {

class StringGrid;

namespace requests {

// "사용처": every board and product that uses one part (or ERP item), with the quantity in one set, so that a part
// that becomes unavailable shows its impact at once. A small window of its own beside the calling window.
class WhereUsedDialog : public QDialog
{
    Q_OBJECT

public:
    WhereUsedDialog(const QString& code, const QString& name, QWidget* parent);

    StringGrid* grid() const { return m_grid; }
    QLabel* summary() const { return m_summary; }
    void reload();

private:
    QString m_code;
    StringGrid* m_grid = nullptr;
    QLabel* m_summary = nullptr;
};

// The "사용처" action of a window: opens the dialog for `code` (non-modal, deleted when closed), or says what to do
// first when no part is chosen. Returns the dialog, nullptr when none was opened.
WhereUsedDialog* showWhereUsed(QWidget* window, const QString& code, const QString& name = {});

} // namespace requests
} // namespace tarn
