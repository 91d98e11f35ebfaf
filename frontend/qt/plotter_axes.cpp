// The plotter's axes: the value axis in per cent of each curve's range, the time axis in
// seconds back from the present.

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <limits>

#include "frontend/qt/display_widgets.h"
#include "frontend/qt/paint_helpers.h"
#include "frontend/qt/plotter_internal.h"

namespace frontend::qt {

using plotter::clockNow;

// The value axis in per cent of each curve's range.
void PlotterWidget::drawValueAxis(QPainter& p, const QRectF& plot, bool labels, const QRectF& within) const {
  const QPalette& pal = palette();
  QFontMetricsF fm(font());
  p.setPen(pal.color(QPalette::WindowText));
  for (int i = 0; i <= 4; ++i) {
    const double y = plot.bottom() - plot.height() * i / 4;
    if (!within.intersects(QRectF(0, y - 2, width(), 4))) continue;
    if (i > 0 && i < 4) {
      p.setPen(QPen(pal.color(QPalette::Mid), 1, Qt::DotLine));
      p.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
    }
    // The tick reaches into what a repaint of the plot covers; its text does not.
    p.setPen(pal.color(QPalette::WindowText));
    p.drawLine(QPointF(plot.left() - 4, y), QPointF(plot.left(), y));
    if (!labels) continue;
    p.drawText(QRectF(0, y - fm.height() / 2, plot.left() - 6, fm.height()),
               Qt::AlignRight | Qt::AlignVCenter, QString::number(i * 25) + QStringLiteral(" %"));
  }
}

// The time axis ends at the present (or the newest sample, should that lie ahead) and spans
// TimeSpanMs, or the data when none is given. With a span given it shows before the first
// sample comes (a window opened while the device is offline).
double PlotterWidget::timeSpan(double& tEnd) const {
  tEnd = -std::numeric_limits<double>::infinity();
  double tFirst = std::numeric_limits<double>::infinity();
  bool any = false;
  for (const PlotCurve& c : curves_)
    for (auto& [t, v] : c.points)
      if (finite(t)) {
        any = true;
        tEnd = std::max(tEnd, t);
        tFirst = std::min(tFirst, t);
      }
  const bool spanGiven = finite(timeSpanMs_) && timeSpanMs_ > 0;
  if (any || spanGiven) tEnd = std::max(tEnd, clockNow());
  return spanGiven ? timeSpanMs_ : (finite(tEnd) ? tEnd - tFirst : 0);
}

// Ticks on whole seconds back from the newest sample: "-50 s" ... "0 s".
void PlotterWidget::drawTimeAxis(QPainter& p, const QRectF& plot, double span, bool labels,
                                 const QRectF& within) const {
  const QPalette& pal = palette();
  QFontMetricsF fm(font());
  const double seconds = span / 1000.0;
  // Measured once a font: shaping it at every paint cost more than the grid it spaces.
  const double maxLabels =
      std::max(1.0, plot.width() / (timeAxisText_.advance(font(), QStringLiteral("-000 s")) + 12));
  ScaleTicks ticks = scaleTicks(0, seconds, static_cast<int>(std::min(10.0, maxLabels)));
  for (double s : ticks.majors) {
    const double x = plot.right() - plot.width() * (s / seconds);
    if (s > 0 && s < seconds) {
      p.setPen(QPen(pal.color(QPalette::Mid), 1, Qt::DotLine));
      p.drawLine(QPointF(x, plot.top()), QPointF(x, plot.bottom()));
    }
    p.setPen(pal.color(QPalette::WindowText));
    if (within.intersects(QRectF(x - 2, plot.bottom() - 2, 4, 8)))
      p.drawLine(QPointF(x, plot.bottom()), QPointF(x, plot.bottom() + 4));
    if (!labels) continue;
    const QString t =
        s == 0 ? QStringLiteral("0 s") : QStringLiteral("-") + scaleText(s) + QStringLiteral(" s");
    const double w = fm.horizontalAdvance(t) + 2;
    p.drawText(QRectF(std::clamp(x - w / 2, 0.0, width() - w), plot.bottom() + 5, w, fm.height()),
               Qt::AlignCenter, t);
  }
}

}  // namespace frontend::qt
