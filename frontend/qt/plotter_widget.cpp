// The plotter: curves over a time axis, with a legend. This file holds the widget itself (the
// curves it is given, its paint and its beat); the curves' layer, the band of rows it keeps,
// the legend and the axes have files of their own.

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPaintEvent>
#include <QPainter>
#include <QTimerEvent>
#include <algorithm>
#include <cmath>
#include <limits>

#include "frontend/qt/display_widgets.h"
#include "frontend/qt/paint_helpers.h"
#include "frontend/qt/plotter_internal.h"
#include "platform/ui/event_loop.h"

namespace frontend::qt {

using plotter::clockNow;
using plotter::coversAll;
using plotter::kNaN;
using plotter::newestText;

namespace plotter {

double clockNow() {
  return static_cast<double>(platform::ui::EventLoop::instance().now());
}

bool coversAll(const QRegion& region, const QRect& r) {
  return (QRegion(r) - region).isEmpty();
}

}  // namespace plotter

namespace {

PlotCurve curveFrom(const QJsonObject& o) {
  PlotCurve c;
  c.caption = o.value(QStringLiteral("caption")).toString();
  c.unit = o.value(QStringLiteral("unit")).toString();
  c.number = o.value(QStringLiteral("curve")).toInt(0);
  c.min = o.value(QStringLiteral("min")).isDouble() ? o.value(QStringLiteral("min")).toDouble() : kNaN;
  c.max = o.value(QStringLiteral("max")).isDouble() ? o.value(QStringLiteral("max")).toDouble() : kNaN;
  c.live = o.value(QStringLiteral("live")).toBool(false);
  c.valueText = o.value(QStringLiteral("valueText")).toString();
  for (const QJsonValue& pv : o.value(QStringLiteral("points")).toArray()) {
    QJsonArray pa = pv.toArray();
    if (pa.size() < 2 || !pa.at(0).isDouble()) continue;
    c.points.emplace_back(pa.at(0).toDouble(), pa.at(1).isDouble() ? pa.at(1).toDouble() : kNaN);
  }
  return c;
}

bool sameNumber(double a, double b) {
  return a == b || (std::isnan(a) && std::isnan(b));
}

}  // namespace

std::vector<PlotCurve> parseCurves(const QString& json) {
  std::vector<PlotCurve> out;
  QJsonParseError err{};
  QJsonDocument doc = QJsonDocument::fromJson(json.toUtf8(), &err);
  if (!doc.isArray()) return out;
  for (const QJsonValue& cv : doc.array())
    if (cv.isObject()) out.push_back(curveFrom(cv.toObject()));
  return out;
}

PlotterWidget::PlotterWidget(QWidget* parent) : QWidget(parent) {
  // It fills all of itself: what lies behind is not drawn first.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

double PlotterWidget::penWidth(int index) {
  static constexpr double kWidths[kMaxCurves] = {6.0, 4.0, 2.5, 1.5};
  return kWidths[std::clamp(index, 0, kMaxCurves - 1)];
}

void PlotterWidget::setCurves(std::vector<PlotCurve> curves, double timeSpanMs) {
  if (curves.size() > static_cast<size_t>(kMaxCurves)) curves.resize(kMaxCurves);
  curves_ = std::move(curves);
  timeSpanMs_ = timeSpanMs;
  layerValid_ = false;
  restartClock();
  update();  // Qt folds a burst of changes into one repaint
}

void PlotterWidget::applyUpdate(PlotUpdate u) {
  if (u.curves.size() > static_cast<size_t>(kMaxCurves)) u.curves.resize(kMaxCurves);
  bool whole = u.timeSpanMs != timeSpanMs_ || u.curves.size() != curves_.size();
  // A control reports every read of its items, most of them without a new sample: only what
  // changed is drawn again.
  bool legend = false, plot = false;
  std::vector<PlotCurve> next;
  next.reserve(u.curves.size());
  for (size_t i = 0; i < u.curves.size(); ++i) {
    PlotUpdate::Curve& in = u.curves[i];
    // The samples held for this curve, found by its number: they go on unless it began anew.
    auto held = std::find_if(curves_.begin(), curves_.end(),
                             [&](const PlotCurve& c) { return c.number == in.curve.number; });
    if (i >= curves_.size() || curves_[i].number != in.curve.number) whole = true;
    if (held == curves_.end() || in.restart) {
      whole = true;
      next.push_back(std::move(in.curve));
      continue;
    }
    PlotCurve c = std::move(*held);
    const bool ranged = !sameNumber(c.min, in.curve.min) || !sameNumber(c.max, in.curve.max);
    legend = legend || ranged || c.caption != in.curve.caption || c.unit != in.curve.unit;
    plot = plot || ranged || c.live != in.curve.live;
    const QString newest = newestText(c);
    c.caption = std::move(in.curve.caption);
    c.unit = std::move(in.curve.unit);
    c.min = in.curve.min;
    c.max = in.curve.max;
    c.live = in.curve.live;
    if (!in.curve.valueText.isEmpty()) c.valueText = std::move(in.curve.valueText);
    for (auto& pt : in.curve.points) c.points.push_back(pt);
    legendWaits_ = legendWaits_ || newestText(c) != newest;
    next.push_back(std::move(c));
  }
  curves_ = std::move(next);
  timeSpanMs_ = u.timeSpanMs;
  // Samples that have left the span go as new ones come, not only when the plot is drawn: a
  // plot nobody draws (a scripted session's window) would otherwise hold every sample.
  if (finite(timeSpanMs_) && timeSpanMs_ > 0) {
    double newest = -std::numeric_limits<double>::infinity();
    for (const PlotCurve& c : curves_)
      if (!c.points.empty() && finite(c.points.back().first))
        newest = std::max(newest, c.points.back().first);
    if (finite(newest)) dropOld(newest - timeSpanMs_);
  }
  restartClock();
  if (whole) {
    layerValid_ = false;  // a changed range is found when the layer is next brought up
    update();
    return;
  }
  // A heading, a range or the end of a line shows at once; new samples and their values
  // wait for the beat unless it is due.
  if (legend) update(legendArea());
  if (plot) update(plotArea());
  if (beatDue()) beat();
}

QRect PlotterWidget::legendArea() const {
  return QRect(0, 0, width(), legendHeight() + 2);
}

QRect PlotterWidget::plotArea() const {
  return plotRect().toAlignedRect().adjusted(-1, -1, 1, 1);
}

int PlotterWidget::colourIndex(size_t i) const {
  const int n = curves_[i].number;
  return n >= 1 && n <= kMaxCurves ? n - 1 : static_cast<int>(i);
}
QRectF PlotterWidget::plotRect() const {
  QFontMetricsF fm(font());
  // Asked for several times a paint: the widest value-axis text is measured once a font.
  const double axisW = axisText_.advance(font(), QStringLiteral("100 %")) + 8;
  QRectF r = QRectF(rect()).adjusted(4 + axisW, 2 + legendHeight() + fm.height() / 2, -8, -(fm.height() + 8));
  return r.width() > 2 && r.height() > 2 ? r : QRectF();
}

void PlotterWidget::paintEvent(QPaintEvent* e) {
  // A new sample or the moving clock asks for the legend and the plot alone: the texts of the
  // axes are drawn only when the area asked for reaches them.
  const QRegion& dirty = e->region();
  QPainter p(this);
  QRectF plot = plotRect();
  const QRect area = plot.isEmpty() ? QRect() : plotArea();
  // The plot's inside is filled with its own colour below: the window's is put only around it.
  const QRegion around = plot.isEmpty() ? dirty : dirty - plot.toAlignedRect().adjusted(1, 1, -1, -1);
  for (const QRect& r : around) p.fillRect(r, palette().color(QPalette::Window));
  p.setFont(font());
  // A part of the legend that changed and was reached only in part is drawn again on the beat.
  if (dirty.intersects(legendArea()) && drawLegend(p, dirty)) legendWaits_ = true;
  if (plot.isEmpty()) return;
  const bool labels = !(dirty - legendArea() - area).isEmpty();
  if (!labels && !dirty.intersects(area)) return;
  double tEnd = 0;
  const double span = timeSpan(tEnd);
  const bool drawable = span > 0 && finite(span) && finite(tEnd);
  // Qt hands fills and blends under a clip of several rectangles, and spans of more than
  // about a hundred lines, to its thread pool, a wake-up of other threads a paint: within one
  // rectangle and drawn line by line, they stay on this thread.
  p.setClipRect(area);
  p.fillRect(plot, palette().color(QPalette::Base));
  if (labels) p.setClipping(false);
  // Grid lines and ticks outside the area asked for are left out: a dotted line costs its
  // whole length even where it is clipped.
  const QRectF asked = labels ? QRectF(rect()) : QRectF((dirty & area).boundingRect());
  drawValueAxis(p, plot, labels, asked);
  if (drawable) drawTimeAxis(p, plot, span, labels, asked);
  p.setPen(palette().color(QPalette::Dark));
  p.setBrush(Qt::NoBrush);
  p.drawRect(plot);
  if (!drawable) return;
  const Rows inked{inkTop_, inkBottom_};
  if (bringLayerTo(plot, tEnd, span)) {
    // A layer drawn whole may cover rows this paint does not reach: the whole plot follows.
    if (!coversAll(dirty, area)) update(area);
  } else if (inkTop_ > inked.top || inkBottom_ < inked.bottom) {
    // A band that shrank gave up clear rows: where this paint does not reach them, they
    // may still show curves that have moved on.
    const QRect gone = area & plotRows(plot, inked.top, inked.bottom);
    if (!coversAll(dirty, gone)) update(gone);
  }
  if (layer_.isNull()) return;
  // Elsewhere the layer is clear: blending it there would leave the backdrop as it is.
  p.setClipRect(area & plotRows(plot, inkTop_, inkBottom_));
  p.drawImage(QPointF(plot.left(), plot.top() + bandTop_ / layerDpr_), layer_);
}

void PlotterWidget::showEvent(QShowEvent*) {
  restartClock();
}

void PlotterWidget::hideEvent(QHideEvent*) {
  if (clockTimer_ != 0) killTimer(clockTimer_);
  clockTimer_ = 0;
}

// While curves are shown the plot beats, also when no sample comes (a constant value, no
// connection): it moves on with the clock.
void PlotterWidget::restartClock() {
  const bool wanted = isVisible() && !curves_.empty();
  if (clockTimer_ != 0 && !wanted) {
    killTimer(clockTimer_);
    clockTimer_ = 0;
  }
  if (clockTimer_ != 0 || !wanted) return;
  clockTimer_ = startTimer(kBeatMs, Qt::CoarseTimer);
}

void PlotterWidget::timerEvent(QTimerEvent* e) {
  if (e->timerId() != clockTimer_) return QWidget::timerEvent(e);
  if (beatDue()) beat();
}

bool PlotterWidget::beatDue() const {
  return clockNow() - lastBeat_ >= kBeatMs * 0.9;
}

// New samples come about as often as the plot beats: drawn on the beat, they cost no paint
// of their own, and a sample that moves no pixel is drawn with the next one that does.
void PlotterWidget::beat() {
  lastBeat_ = clockNow();
  if (legendWaits_) update(legendChanges());
  legendWaits_ = false;
  const QRect changes = plotChanges();
  if (!changes.isEmpty()) update(changes);
}
}  // namespace frontend::qt
