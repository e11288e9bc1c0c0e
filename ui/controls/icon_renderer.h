#pragma once

#include <QColor>
#include <QRectF>
#include <QString>

class QPainter;

// Fills the outline given as SVG path data with one colour and no stroke, scaled uniformly so that
// the outline's own bounding box fits aArea, centred. Draws nothing for empty or unreadable data.
// Parsed outlines and drawn pictures are cached, so drawing the same icon again is cheap.
void DrawIconPath(QPainter& aPainter, const QRectF& aArea, const QString& aPathData,
                  const QColor& aColor);

// The same, with aViewBox, a rectangle in the outline's own coordinates, fitted to aArea in place
// of the outline's bounding box: what an SVG document of that view box shows.
void DrawIconPathInViewBox(QPainter& aPainter, const QRectF& aArea, const QRectF& aViewBox,
                           const QString& aPathData, const QColor& aColor);

// The bounding box of the outline in its own coordinates; empty when there is nothing to fill.
QRectF IconPathBounds(const QString& aPathData);
