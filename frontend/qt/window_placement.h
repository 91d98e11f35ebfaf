#pragma once
// Where a window opens: cascaded from its opener, and kept inside the screen. Internal to the
// front end.
#include <QPoint>
#include <QRect>
#include <QSize>
#include <vector>

class QWidget;

namespace frontend::qt {

// Where a window of `size` opens when it comes from `opener` (null: from no window): a step
// down and to the right of it, or near the corner of `area` where that would leave `area`.
// A place in `taken` (the top left corners of the windows already shown) is passed by.
QPoint cascadePosition(const QRect& opener, const QSize& size, const QRect& area,
                       const std::vector<QPoint>& taken = {});
// The top left corner that keeps `frame` inside `area`, or its top left inside where it is larger.
QPoint insideArea(const QRect& frame, const QRect& area);
// The frame `window` will have once shown, taking the frame's margins from `like` (may be null).
QRect framed(QWidget* window, QWidget* like);
// Moves a shown window back inside its screen where its frame sticks out.
void keepInsideScreen(QWidget* window);

}  // namespace frontend::qt
