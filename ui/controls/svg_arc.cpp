#include "svg_arc.h"

#include <QList>
#include <QPainterPath>
#include <QtMath>
#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// The arc by its centre: the ellipse (centre, radii, and the cosine and sine of its turn) and the
// angles, in radians, at which the arc starts and that it sweeps (negative: anticlockwise on the
// screen).
struct TCentredArc {
  QPointF Centre;
  qreal Rx = 0;
  qreal Ry = 0;
  qreal Cos = 1;
  qreal Sin = 0;
  qreal Start = 0;
  qreal Sweep = 0;
};

QPointF Turned(const TCentredArc& aArc, qreal aX, qreal aY) {
  return QPointF(aArc.Cos * aX - aArc.Sin * aY, aArc.Sin * aX + aArc.Cos * aY);
}

QPointF PointAt(const TCentredArc& aArc, qreal aAngle) {
  return aArc.Centre + Turned(aArc, aArc.Rx * std::cos(aAngle), aArc.Ry * std::sin(aAngle));
}

// The derivative of PointAt by the angle.
QPointF TangentAt(const TCentredArc& aArc, qreal aAngle) {
  return Turned(aArc, -aArc.Rx * std::sin(aAngle), aArc.Ry * std::cos(aAngle));
}

// The signed angle from aFrom to aTo, in (-pi, pi].
qreal AngleBetween(const QPointF& aFrom, const QPointF& aTo) {
  return std::atan2(aFrom.x() * aTo.y() - aFrom.y() * aTo.x(), QPointF::dotProduct(aFrom, aTo));
}

// The conversion from the end points to the centre, step by step as the SVG implementation notes
// describe it, with radii that can't reach from one end to the other scaled up until they do.
TCentredArc CentredArc(const QPointF& aStart, const TSvgArc& aArc) {
  TCentredArc lArc;
  const qreal lTurn = qDegreesToRadians(aArc.Rotation);
  lArc.Cos = std::cos(lTurn);
  lArc.Sin = std::sin(lTurn);
  lArc.Rx = std::abs(aArc.Radii.width());
  lArc.Ry = std::abs(aArc.Radii.height());
  // The start in the ellipse's own axes, measured from the middle between the ends.
  const QPointF lHalf = (aStart - aArc.End) / 2;
  const QPointF lStart(lArc.Cos * lHalf.x() + lArc.Sin * lHalf.y(),
                       -lArc.Sin * lHalf.x() + lArc.Cos * lHalf.y());
  const qreal lReach = qPow(lStart.x() / lArc.Rx, 2) + qPow(lStart.y() / lArc.Ry, 2);
  if (lReach > 1) {
    lArc.Rx *= std::sqrt(lReach);
    lArc.Ry *= std::sqrt(lReach);
  }
  // The centre in the ellipse's axes, on the side that gives the arc its size and direction.
  const qreal lRx2 = lArc.Rx * lArc.Rx;
  const qreal lRy2 = lArc.Ry * lArc.Ry;
  const qreal lSpread = lRx2 * lStart.y() * lStart.y() + lRy2 * lStart.x() * lStart.x();
  qreal lFactor = std::sqrt(std::max<qreal>(0, (lRx2 * lRy2 - lSpread) / lSpread));
  if (aArc.LargeArc == aArc.Sweep)
    lFactor = -lFactor;
  const QPointF lCentre(lFactor * lArc.Rx * lStart.y() / lArc.Ry,
                        -lFactor * lArc.Ry * lStart.x() / lArc.Rx);
  lArc.Centre = Turned(lArc, lCentre.x(), lCentre.y()) + (aStart + aArc.End) / 2;
  const QPointF lFrom((lStart.x() - lCentre.x()) / lArc.Rx, (lStart.y() - lCentre.y()) / lArc.Ry);
  const QPointF lTo((-lStart.x() - lCentre.x()) / lArc.Rx, (-lStart.y() - lCentre.y()) / lArc.Ry);
  lArc.Start = AngleBetween(QPointF(1, 0), lFrom);
  lArc.Sweep = AngleBetween(lFrom, lTo);
  if (!aArc.Sweep && lArc.Sweep > 0)
    lArc.Sweep -= 2 * std::numbers::pi;
  else if (aArc.Sweep && lArc.Sweep < 0)
    lArc.Sweep += 2 * std::numbers::pi;
  return lArc;
}

// The arc as cubic curves of at most a quarter turn each (give or take what rounding adds to a
// half turn), three points per curve: the two control points and the end. The last curve ends
// exactly at aEnd.
QList<QPointF> CurvePoints(const TCentredArc& aArc, const QPointF& aEnd) {
  const int lCount = std::max(1, qCeil(std::abs(aArc.Sweep) / (std::numbers::pi / 2 + 0.001)));
  const qreal lStep = aArc.Sweep / lCount;
  // The control points' distance along the tangents that makes a cubic curve follow the arc.
  const qreal lHandle = 4.0 / 3.0 * std::tan(lStep / 4);
  QList<QPointF> lPoints;
  for (int lIndex = 0; lIndex < lCount; ++lIndex) {
    const qreal lFrom = aArc.Start + lIndex * lStep;
    const qreal lTo = lFrom + lStep;
    lPoints << PointAt(aArc, lFrom) + lHandle * TangentAt(aArc, lFrom)
            << PointAt(aArc, lTo) - lHandle * TangentAt(aArc, lTo)
            << (lIndex + 1 == lCount ? aEnd : PointAt(aArc, lTo));
  }
  return lPoints;
}

bool IsFinite(const QPointF& aPoint) {
  return qIsFinite(aPoint.x()) && qIsFinite(aPoint.y());
}

} // namespace

bool AddSvgArc(QPainterPath& aPath, const TSvgArc& aArc) {
  const QPointF lStart = aPath.currentPosition();
  if (lStart == aArc.End)
    return true;
  if (aArc.Radii.width() == 0 || aArc.Radii.height() == 0) {
    aPath.lineTo(aArc.End);
    return true;
  }
  const QList<QPointF> lPoints = CurvePoints(CentredArc(lStart, aArc), aArc.End);
  if (!std::all_of(lPoints.begin(), lPoints.end(), IsFinite))
    return false;
  for (qsizetype lIndex = 0; lIndex < lPoints.size(); lIndex += 3)
    aPath.cubicTo(lPoints[lIndex], lPoints[lIndex + 1], lPoints[lIndex + 2]);
  return true;
}
