#pragma once
// What the plotter's files share (plotter_widget.cpp, plotter_curves.cpp, plotter_band.cpp,
// plotter_legend.cpp, plotter_axes.cpp). Internal to the front end.
#include <QRect>
#include <QRegion>
#include <QString>
#include <limits>

#include "frontend/qt/display_widgets.h"

namespace frontend::qt::plotter {

inline constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The time on the event loop's clock (ms): the plot's present.
double clockNow();

// Whether `region` covers all of `r` (QRegion::contains tells only whether they overlap).
bool coversAll(const QRegion& region, const QRect& r);

// The newest value as the legend shows it: the one place the legend formats a value (empty:
// no number to show).
QString newestText(const PlotCurve& c);

}  // namespace frontend::qt::plotter
