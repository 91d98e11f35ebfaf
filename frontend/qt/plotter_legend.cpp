// The plotter's legend: a line a curve (or two curves a line) with its colour, caption, newest
// value and range, each part drawn again only where it reads otherwise.

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>
#include <algorithm>

#include "frontend/qt/display_widgets.h"
#include "frontend/qt/paint_helpers.h"
#include "frontend/qt/plotter_internal.h"

namespace frontend::qt {

using plotter::coversAll;
using plotter::newestText;

namespace plotter {

QString newestText(const PlotCurve& c) {
  return c.points.empty() || !finite(c.points.back().second) ? QString() : scaleText(c.points.back().second);
}

}  // namespace plotter

int PlotterWidget::legendRows() const {
  if (curves_.empty()) return 0;
  // One line a curve where there is room, else two curves a line.
  const int lineH = QFontMetrics(font()).height();
  const int n = static_cast<int>(curves_.size());
  return height() >= 8 * lineH + n * lineH + 40 ? n : (n + 1) / 2;
}

int PlotterWidget::legendHeight() const {
  const int rows = legendRows();
  return rows == 0 ? 0 : rows * QFontMetrics(font()).height() + 4;
}

// Shaping a text is the dearest part of the legend, and most of its texts stay while the
// values come: each is drawn from a layout kept until its text or font changes. A new value
// is shaped once for drawing and for its width in the bold face (a layout draws what it has
// shaped, where a static text shapes again to measure itself).
double PlotterWidget::KeptText::laidOut(const QFont& f, const QString& t) {
  if (!layout || t != text || f != font) {
    text = t;
    font = f;
    layout = std::make_unique<QTextLayout>(t, f);
    layout->setCacheEnabled(true);
    layout->beginLayout();
    const QTextLine line = layout->createLine();
    layout->endLayout();
    size = QSizeF(line.naturalTextWidth(), line.height());
  }
  return size.width();
}

void PlotterWidget::KeptText::draw(QPainter& p, const QRectF& r, Qt::Alignment align, const QString& t,
                                   const QFont& f) {
  laidOut(f, t);
  const double x = (align & Qt::AlignRight) ? r.right() - size.width() : r.left();
  layout->draw(&p, QPointF(x, r.top() + (r.height() - size.height()) / 2));
}

double PlotterWidget::KeptText::advance(const QFont& f, const QString& t) {
  if (width < 0 || t != measured || f != measuredFont) {
    measured = t;
    measuredFont = f;
    width = QFontMetricsF(f).horizontalAdvance(t);
  }
  return width;
}

// The legend: the curve's colour, its caption, its newest value with the unit, and the range
// it is drawn in; each curve is plotted in per cent of its own range.
void PlotterWidget::layOutLegend(size_t i, LegendPart (&parts)[kLegendParts]) const {
  for (LegendPart& part : parts) part = LegendPart{};
  QFontMetricsF fm(font());
  const int rows = legendRows();
  if (rows <= 0) return;
  legendTexts_.resize(curves_.size());
  const int perRow = rows == static_cast<int>(curves_.size()) ? 1 : 2;
  const double cellW = (width() - 8.0) / perRow;
  const PlotCurve& c = curves_[i];
  const int row = static_cast<int>(i) / perRow, col = static_cast<int>(i) % perRow;
  const QRectF cell(4 + col * cellW, 2 + row * fm.height(), cellW - 6, fm.height());
  // Each part may cover a little more than its place (the pen's width, a glyph's overhang),
  // but nothing outside the widget.
  auto covers = [&cell, this](double left, double right, double margin) {
    return QRectF(left - margin, cell.top() - 1, right - left + 2 * margin, cell.height() + 2) &
           QRectF(rect());
  };
  parts[kLine] = {QString::number(colourIndex(i)), cell, covers(cell.left(), cell.left() + 14, 1)};
  QString value = newestText(c);
  if (!value.isEmpty() && !c.unit.isEmpty()) value += QLatin1Char(' ') + c.unit;
  QString range;
  if (finite(c.min) && finite(c.max) && c.min < c.max)
    range = scaleText(c.min) + QStringLiteral(" … ") + scaleText(c.max);
  QRectF text = cell.adjusted(18, 0, 0, 0);
  LegendTexts& kept = legendTexts_[i];
  // The range only where it fits beside the caption and the value. The value takes its width
  // in the bold face it is drawn in, up to half the line.
  QFont bold = font();
  bold.setBold(true);
  const double rangeW = perRow == 1 && !range.isEmpty() ? kept.range.advance(font(), range) + 8 : 0;
  const double boldW = value.isEmpty() ? 0 : kept.value.laidOut(bold, value);
  const double valueW = value.isEmpty() ? 0 : std::min(boldW + 8, text.width() / 2);
  const bool showRange = rangeW > 0 && rangeW + valueW + 80 < text.width();
  if (showRange) {
    parts[kRange] = {range, text, covers(text.right() - rangeW + 8, text.right(), 2)};
    text.setRight(text.right() - rangeW);
  }
  if (valueW > 0) {
    // Elided only where it is wider than its share.
    const QString shown =
        boldW <= valueW ? value : QFontMetricsF(bold).elidedText(value, Qt::ElideRight, valueW);
    parts[kValue] = {shown, text, covers(text.right() - valueW, text.right(), 2)};
    text.setRight(text.right() - valueW - 4);
  }
  // Drawn from the left: a caption that fits stays where it is while the value beside it
  // takes another width.
  const double captionW = std::max(0.0, text.width());
  const double fullW = kept.caption.advance(font(), c.caption);
  const QString caption = fullW <= captionW ? c.caption : fm.elidedText(c.caption, Qt::ElideRight, captionW);
  text.setWidth(std::min(fullW, captionW));
  parts[kCaption] = {caption, text, covers(text.left(), text.right(), 2)};
}

// Each part is drawn where a paint reaches it; what it then shows is kept, so that a value
// that reads otherwise repaints its own place and what moved with it, not the whole legend.
bool PlotterWidget::drawLegend(QPainter& p, const QRegion& dirty) const {
  const QPalette& pal = palette();
  bool mixed = false;
  for (size_t i = 0; i < curves_.size(); ++i) {
    LegendPart parts[kLegendParts];
    layOutLegend(i, parts);
    LegendTexts& kept = legendTexts_[i];
    for (int k = 0; k < kLegendParts; ++k) {
      const LegendPart& part = parts[k];
      LegendPart& was = kept.shown[k];
      was.area &= QRectF(rect());  // what a wider widget showed is gone
      // What shows of the part after this paint: the new one where the paint covered its old
      // place and its new one, else a mixture to be drawn again.
      const QRect both = was.area.united(part.area).toAlignedRect();
      if (coversAll(dirty, both)) {
        was = part;
        was.whole = true;
      } else if (dirty.intersects(both) && !was.sameAs(part)) {
        const QRectF area = was.area.united(part.area);
        was = part;
        was.area = area;
        was.whole = false;
        mixed = true;
      }
      if (part.text.isEmpty() || !dirty.intersects(part.area.toAlignedRect())) continue;
      switch (k) {
        case kLine: {
          const QRectF& cell = part.at;
          p.setPen(QPen(curveColour(colourIndex(i)), std::max(2.5, penWidth(static_cast<int>(i))),
                        Qt::SolidLine, Qt::FlatCap));
          p.drawLine(QPointF(cell.left(), cell.center().y()), QPointF(cell.left() + 14, cell.center().y()));
          break;
        }
        case kRange:
          p.setPen(pal.color(QPalette::Disabled, QPalette::WindowText));
          kept.range.draw(p, part.at, Qt::AlignRight, part.text, font());
          break;
        case kValue: {
          // The bold font as the layout measured it (the painter's own would compare unequal).
          QFont bold = font();
          bold.setBold(true);
          p.setPen(pal.color(QPalette::WindowText));
          kept.value.draw(p, part.at, Qt::AlignRight, part.text, bold);
          break;
        }
        case kCaption:
          p.setPen(pal.color(QPalette::WindowText));
          kept.caption.draw(p, part.at, Qt::AlignLeft, part.text, font());
          break;
        default:
          break;
      }
    }
  }
  return mixed;
}

QString PlotterWidget::legendValue(size_t i) const {
  if (i >= curves_.size()) return {};
  LegendPart parts[kLegendParts];
  layOutLegend(i, parts);
  return parts[kValue].text;
}

QRegion PlotterWidget::legendChanges() const {
  QRegion changed;
  for (size_t i = 0; i < curves_.size(); ++i) {
    LegendPart parts[kLegendParts];
    layOutLegend(i, parts);
    const LegendPart* shown = legendTexts_[i].shown;
    for (int k = 0; k < kLegendParts; ++k) {
      if (!(shown[k].whole && shown[k].sameAs(parts[k])))
        changed += shown[k].area.united(parts[k].area).toAlignedRect();
    }
  }
  return changed;
}

}  // namespace frontend::qt
