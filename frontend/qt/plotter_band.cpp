// The band of rows the plotter's curves cover: the layer keeps only those rows, so that its
// memory follows what is drawn.

#include <sys/mman.h>

#include <QImage>
#include <algorithm>
#include <cmath>
#include <cstring>

#include "frontend/qt/display_widgets.h"
#include "frontend/qt/paint_helpers.h"
#include "frontend/qt/plotter_internal.h"

namespace frontend::qt {

using plotter::kNaN;

namespace {

// A clear image with its pixels in pages of their own, given back to the system when it goes.
// The curves' layer changes its height with what the curves cover: from the heap, each height
// left a hole there that other allocations split, and a layer that grew and shrank went on
// costing memory it no longer held. Fresh pages read as clear, and only those drawn on become
// resident.
QImage clearImage(int width, int height) {
  constexpr size_t kHeader = 64;  // the mapping's length, before pixels aligned as the heap's
  const size_t length = kHeader + static_cast<size_t>(width) * 4 * static_cast<size_t>(height);
  void* base = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (base == MAP_FAILED) {
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
  }
  *static_cast<size_t*>(base) = length;
  return QImage(
      static_cast<uchar*>(base) + kHeader, width, height, static_cast<qsizetype>(width) * 4,
      QImage::Format_ARGB32_Premultiplied,
      [](void* mapping) { munmap(mapping, *static_cast<size_t*>(mapping)); }, base);
}

}  // namespace

void PlotterWidget::Rows::cover(const Rows& o) {
  top = std::min(top, o.top);
  bottom = std::max(bottom, o.bottom);
}

PlotterWidget::Rows PlotterWidget::heldRows() const {
  Rows rows;
  for (size_t i = 0; i < curves_.size(); ++i)
    for (const auto& [t, v] : curves_[i].points) {
      const double y = finite(t) ? layerY(i, v) : kNaN;
      if (finite(y)) rows.cover(Rows{y - inkMargin(i), y + inkMargin(i)});
    }
  return rows;
}

PlotterWidget::Rows PlotterWidget::undrawnRows(double end, bool* reached) const {
  Rows rows;
  for (size_t i = 0; i < curves_.size() && i < drawn_.size(); ++i) {
    const Drawn& d = drawn_[i];
    auto cover = [&](double v) {
      const double y = layerY(i, v);
      if (finite(y)) rows.cover(Rows{y - inkMargin(i), y + inkMargin(i)});
    };
    // The samples not drawn yet (in time order, the newest last), and the value they step from.
    const auto& points = curves_[i].points;
    bool fresh = false;
    for (auto it = firstUndrawn(curves_[i], d); it != points.end(); ++it) {
      if (!finite(it->first)) continue;
      cover(it->second);
      fresh = true;
      *reached = *reached || it->first <= end;
    }
    if (fresh && d.any) cover(d.v);
  }
  return rows;
}

std::pair<int, int> PlotterWidget::bandFor(const Rows& rows) const {
  if (rows.empty()) return {0, 0};
  const double dpr = layerDpr_;
  const int height = static_cast<int>(std::lround(layerSize_.height() * dpr));
  const int top = static_cast<int>(std::floor((rows.top - kBandSlack) * dpr / kBandStep)) * kBandStep;
  const int bottom = static_cast<int>(std::ceil((rows.bottom + kBandSlack) * dpr / kBandStep)) * kBandStep;
  return {std::clamp(top, 0, height), std::clamp(bottom, 0, height)};
}

void PlotterWidget::setBand(int top, int bottom) {
  if (top == bandTop_ && bottom - top == layer_.height() && !layer_.isNull()) return;
  QImage band;
  if (bottom > top) {
    band = clearImage(static_cast<int>(std::lround(layerSize_.width() * layerDpr_)), bottom - top);
    band.setDevicePixelRatio(layerDpr_);
    const int from = std::max(top, bandTop_), to = std::min(bottom, bandTop_ + layer_.height());
    const qsizetype bytes = static_cast<qsizetype>(band.width()) * 4;
    for (int y = from; y < to && !layer_.isNull(); ++y)
      std::memcpy(band.scanLine(y - top), layer_.constScanLine(y - bandTop_), bytes);
  }
  layer_ = std::move(band);
  bandTop_ = top;
}

bool PlotterWidget::bandClear(int top, int bottom) const {
  top = std::max(top, bandTop_);
  bottom = std::min(bottom, bandTop_ + layer_.height());
  for (int y = top; y < bottom; ++y) {
    const auto* row = reinterpret_cast<const quint32*>(layer_.constScanLine(y - bandTop_));
    if (std::any_of(row, row + layer_.width(), [](quint32 px) { return px != 0; })) return false;
  }
  return true;
}

void PlotterWidget::fitBand(bool moved) {
  bool reached = false;
  const Rows undrawn = undrawnRows(layerEnd_, &reached);
  Rows need = undrawn;
  need.cover(Rows{inkTop_, inkBottom_});
  const int bandBottom = bandTop_ + layer_.height();
  // Within the plot: the layer has no rows beyond it.
  const double rows = std::round(layerSize_.height() * layerDpr_);
  const bool fits = need.empty() || (std::max(0.0, std::floor(need.top * layerDpr_)) >= bandTop_ &&
                                     std::min(rows, std::ceil(need.bottom * layerDpr_)) <= bandBottom);
  if (!fits) {
    // Drawn steps stay where they are; the band takes the new ones with room to spare.
    const auto [top, bottom] = bandFor(need);
    setBand(top, bottom);
    return;
  }
  if (!moved) return;
  // Curves that have moved out of the plot leave rows of the band clear: a band much taller
  // than what the samples shown cover gives those rows up.
  Rows shown = heldRows();
  shown.cover(undrawn);
  const auto [top, bottom] = bandFor(shown);
  if (layer_.height() - (bottom - top) < kBandShrinkRows) return;
  if (!bandClear(bandTop_, top) || !bandClear(bottom, bandBottom)) return;  // not yet moved out
  setBand(top, bottom);
  inkTop_ = std::max(inkTop_, top / layerDpr_);
  inkBottom_ = std::min(inkBottom_, bottom / layerDpr_);
}

QRect PlotterWidget::plotRows(const QRectF& plot, double top, double bottom) const {
  if (!(top <= bottom)) return {};
  const QRect area = plotArea();
  const int y0 = static_cast<int>(std::floor(plot.top() + top)) - 1;
  const int y1 = static_cast<int>(std::ceil(plot.top() + bottom)) + 1;
  return QRect(area.left(), y0, area.width(), y1 - y0 + 1) & area;
}

}  // namespace frontend::qt
