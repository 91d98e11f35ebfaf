// The plotter's curves: kept drawn in a layer that moves with the time, so that a new sample
// draws only its own step, and drawn whole where the plot's size, span or ranges changed.

#include <QPainter>
#include <QPolygonF>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

#include "frontend/qt/display_widgets.h"
#include "frontend/qt/paint_helpers.h"
#include "frontend/qt/plotter_internal.h"

namespace frontend::qt {

using plotter::kNaN;

// Where the curves have never been drawn the plot shows its backdrop alone, the same after a
// move: a move repaints the rows the curves cover (in the trend window, where values hold
// within a band, a fraction of the plot).
QRect PlotterWidget::plotChanges() const {
  const QRectF plot = plotRect();
  if (plot.isEmpty()) return {};
  if (!layerValid_ || drawn_.size() != curves_.size()) return plotArea();
  double tEnd = 0;
  const double span = timeSpan(tEnd);
  if (!(span > 0) || !finite(span) || !finite(tEnd)) return {};
  const double pxPerMs = (plot.width() - 4) / span;
  const double shift = std::floor((tEnd - layerEnd_) * pxPerMs);
  const double end = layerEnd_ + std::max(0.0, shift) / pxPerMs;
  std::vector<std::pair<double, double>> ranges;
  for (size_t i = 0; i < curves_.size(); ++i) ranges.push_back(rangeOf(i, tEnd - span));
  if (!layerFollows(plot, span, shift, ranges)) return plotArea();
  bool reached = false;
  Rows rows = undrawnRows(end, &reached);
  rows.cover(Rows{inkTop_, inkBottom_});
  return shift >= 1 || reached ? plotRows(plot, rows.top, rows.bottom) : QRect();
}

double PlotterWidget::layerY(size_t i, double v) const {
  const auto [lo, hi] = layerRanges_[i];
  if (!finite(lo) || !finite(hi) || !finite(v)) return kNaN;
  const double h = layerSize_.height();
  return h - 2 - std::clamp(fractionIn(v, lo, hi), 0.0, 1.0) * (h - 4);
}

double PlotterWidget::inkMargin(size_t i) {
  return penWidth(static_cast<int>(i)) / 2 + 2;
}

std::pair<double, double> PlotterWidget::rangeOf(size_t i, double tStart) const {
  const PlotCurve& c = curves_[i];
  double lo = c.min, hi = c.max;
  if (finite(lo) && finite(hi) && lo < hi) return {lo, hi};
  // No usable range: scale to what the curve shows.
  lo = std::numeric_limits<double>::infinity();
  hi = -lo;
  for (size_t k = 0; k < c.points.size(); ++k) {
    const auto& [t, v] = c.points[k];
    const bool shown = t >= tStart || (k + 1 < c.points.size() && c.points[k + 1].first >= tStart);
    if (finite(v) && shown) {
      lo = std::min(lo, v);
      hi = std::max(hi, v);
    }
  }
  if (!finite(lo) || !finite(hi)) return {kNaN, kNaN};
  if (!(lo < hi)) {
    const double pad = std::max(1.0, std::fabs(lo) * 1e-6);
    lo -= pad;
    hi += pad;
  }
  return {lo, hi};
}

// Samples that have left the plot go, but the one whose value holds at its left edge stays.
void PlotterWidget::dropOld(double tStart) {
  for (PlotCurve& c : curves_)
    while (c.points.size() > 1 && c.points[1].first <= tStart) c.points.pop_front();
}

bool PlotterWidget::layerFollows(const QRectF& plot, double span, double shift,
                                 const std::vector<std::pair<double, double>>& ranges) const {
  auto same = [](const std::vector<std::pair<double, double>>& a,
                 const std::vector<std::pair<double, double>>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
      if (!(a[i] == b[i]) && !(std::isnan(a[i].first) && std::isnan(b[i].first))) return false;
    return true;
  };
  return layerValid_ && layerSize_ == plot.size() && layerSpan_ == span && same(ranges, layerRanges_) &&
         layerDpr_ == devicePixelRatioF() && shift >= 0 && shift < plot.width() && finite(shift);
}

bool PlotterWidget::bringLayerTo(const QRectF& plot, double tEnd, double span) {
  const double tStart = tEnd - span;
  dropOld(tStart);
  std::vector<std::pair<double, double>> ranges;
  for (size_t i = 0; i < curves_.size(); ++i) ranges.push_back(rangeOf(i, tStart));
  const double dpr = devicePixelRatioF();
  const double pxPerMs = (plot.width() - 4) / span;
  const double shift = std::floor((tEnd - layerEnd_) * pxPerMs);
  if (!layerFollows(plot, span, shift, ranges)) {
    layerRanges_ = std::move(ranges);
    drawLayerWhole(plot, tEnd, span);
    return true;
  }
  if (shift > 0 && inkTop_ <= inkBottom_ && !layer_.isNull()) {
    // The drawn steps move left by whole pixels (only the rows they cover: the rest is clear);
    // the strip that opens on the right is empty.
    const int dx = std::min(layer_.width(), static_cast<int>(shift * dpr));
    const int y0 = std::max(0, static_cast<int>(std::floor(inkTop_ * dpr)) - bandTop_);
    const int y1 = std::min(layer_.height(), static_cast<int>(std::ceil(inkBottom_ * dpr)) + 1 - bandTop_);
    const size_t kept = static_cast<size_t>(layer_.width() - dx) * 4;
    for (int y = y0; y < y1; ++y) {
      uchar* row = layer_.scanLine(y);
      std::memmove(row, row + static_cast<ptrdiff_t>(dx) * 4, kept);
    }
    QPainter p(&layer_);
    p.translate(0, -bandTop_ / dpr);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.fillRect(QRectF(plot.width() - shift - 1, 0, shift + 1, plot.height()), Qt::transparent);
  }
  if (shift > 0) layerEnd_ += shift / pxPerMs;
  fitBand(shift > 0);
  drawNewSteps(span);
  return false;
}

void PlotterWidget::drawNewSteps(double span) {
  // A band with no rows holds no curve, and then no step is drawn; what was drawn is noted
  // all the same.
  QPainter p;
  if (!layer_.isNull()) {
    p.begin(&layer_);
    p.translate(0, -bandTop_ / layerDpr_);
    p.setRenderHint(QPainter::Antialiasing, true);
  }
  for (size_t i = 0; i < curves_.size(); ++i) drawNewSteps(i, p, span);
}

void PlotterWidget::drawLayerWhole(const QRectF& plot, double tEnd, double span) {
  ++wholeDraws_;
  layerDpr_ = devicePixelRatioF();
  layerSize_ = plot.size();
  layerSpan_ = span;
  layerEnd_ = tEnd;
  layerValid_ = true;
  drawn_.assign(curves_.size(), Drawn{});
  inkTop_ = std::numeric_limits<double>::infinity();
  inkBottom_ = -inkTop_;
  // As tall as what every sample held covers.
  layer_ = QImage();
  const auto [top, bottom] = bandFor(heldRows());
  setBand(top, bottom);
  drawNewSteps(span);
}

std::deque<std::pair<double, double>>::const_iterator PlotterWidget::firstUndrawn(const PlotCurve& c,
                                                                                  const Drawn& d) {
  // The samples are in time order: those drawn before are passed over from the newest back.
  // Of the samples that share the newest drawn time, the first `atT` were drawn.
  auto from = c.points.end();
  if (!d.any) return c.points.begin();
  while (from != c.points.begin() && !(std::prev(from)->first < d.t)) --from;
  size_t skip = d.atT;
  while (skip > 0 && from != c.points.end() && from->first == d.t) {
    ++from;
    --skip;
  }
  return from;
}

// Curve `i` from where its steps were drawn to the layer's edge, in per cent of its range:
// each value holds until the next sample and then steps to it; a value that still holds runs
// on to the edge; no number ends the line.
void PlotterWidget::drawNewSteps(size_t i, QPainter& p, double span) {
  const PlotCurve& c = curves_[i];
  Drawn& d = drawn_[i];
  const auto [lo, hi] = layerRanges_[i];
  if (!finite(lo) || !finite(hi)) return;
  const double w = layerSize_.width();
  auto x = [&](double t) { return 2 + (w - 4) * (1 - (layerEnd_ - t) / span); };
  auto y = [&](double v) { return layerY(i, v); };
  if (p.isActive()) {
    p.setPen(QPen(curveColour(colourIndex(i)), penWidth(static_cast<int>(i)), Qt::SolidLine, Qt::FlatCap,
                  Qt::MiterJoin));
    p.setBrush(Qt::NoBrush);
  }
  QPolygonF run;
  // The pen, its antialiased edge and the corners of the steps reach this far beside the line.
  const double margin = inkMargin(i);
  auto flush = [&] {
    if (run.isEmpty()) return;
    if (run.size() == 1 && p.isActive()) p.drawPoint(run.front());
    if (run.size() > 1 && p.isActive()) p.drawPolyline(run);
    const QRectF drawn = run.boundingRect();
    inkTop_ = std::min(inkTop_, drawn.top() - margin);
    inkBottom_ = std::max(inkBottom_, drawn.bottom() + margin);
    run.clear();
  };
  // A line already drawn goes on from where it was left.
  auto resume = [&] {
    if (run.isEmpty() && d.any && finite(d.v)) run << QPointF(x(d.heldTo), y(d.v));
  };
  for (auto it = firstUndrawn(c, d); it != c.points.end(); ++it) {
    const auto [t, v] = *it;
    if (!finite(t)) continue;
    if (t > layerEnd_) break;  // drawn when the plot has moved on to it
    resume();
    if (d.any && finite(d.v)) run << QPointF(x(t), y(d.v));  // the value held until now
    if (finite(v)) {
      run << QPointF(x(t), y(v));
    } else {
      flush();
    }
    d.atT = d.any && t == d.t ? d.atT + 1 : 1;
    d.any = true;
    d.t = t;
    d.v = v;
    d.heldTo = t;
  }
  if (d.any && finite(d.v) && c.live && layerEnd_ > d.heldTo) {
    resume();
    run << QPointF(x(layerEnd_), y(d.v));
    d.heldTo = layerEnd_;
  }
  flush();
}

}  // namespace frontend::qt
