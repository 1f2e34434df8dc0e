#pragma once

#include <QSize>

class QWidget;

namespace tarn {

// Windows and floating panels take the size their design gives them when there is room, and no more room than
// there is otherwise, so that buttons at their right or bottom edge ("Close", "닫기") are never out of reach.

// `wanted`, each side clamped to `available`.
QSize fittedSize(const QSize& wanted, const QSize& available);
// A top-level window: client size `wanted` as far as the available area of its screen allows (its frame
// included), moved so that it lies inside that area. The window manager frames a window only after it is shown
// (on X11 some time after show() returns); until then `expectedFrame` (that of a window already framed) stands in.
void fitToScreen(QWidget* window, const QSize& wanted, const QSize& expectedFrame = QSize(0, 0));
// A panel floating inside its parent: size `wanted` as far as the parent allows, moved inside the parent.
void fitInParent(QWidget* panel, const QSize& wanted);

} // namespace tarn
