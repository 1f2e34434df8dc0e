#pragma once

#include <QListWidget>

namespace tarn {

// The work windows' multi-select list. `click` follows every left click once the list has updated its
// selection, also a click in its empty part (which leaves nothing selected); QListWidget's own signals report
// clicks on entries only.
class ListBox : public QListWidget
{
    Q_OBJECT

public:
    using QListWidget::QListWidget;

signals:
    void click();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
};

} // namespace tarn
