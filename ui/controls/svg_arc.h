#pragma once

#include <QPointF>
#include <QSizeF>

class QPainterPath;

// An elliptical arc as SVG path data gives it, in absolute coordinates: from the current point to
// End, on an ellipse of Radii turned by Rotation degrees. LargeArc chooses the arc of more than
// 180 degrees, Sweep the one drawn at increasing angles (clockwise on the screen).
struct TSvgArc {
  QSizeF Radii;
  qreal Rotation = 0;
  bool LargeArc = false;
  bool Sweep = false;
  QPointF End;
};

// Appends the arc from aPath's current point to aPath as cubic curves. Radii too small to reach
// the end are scaled up until they do, a zero radius makes a straight line, and an arc that ends
// where it starts adds nothing. False, with aPath unchanged, when the numbers are too large to
// compute the arc with.
[[nodiscard]] bool AddSvgArc(QPainterPath& aPath, const TSvgArc& aArc);
