/*
 * Emits click after each left-button release, once the base class has updated the selection.
 */
#include "grid/ListBox.h"

#include <QMouseEvent>

namespace tarn {

void ListBox::mouseReleaseEvent(QMouseEvent* event)
{
    QListWidget::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton)
        emit click();
}

} // namespace tarn
