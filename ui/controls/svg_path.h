#pragma once

#include <QPainterPath>
#include <QStringView>

// The outline that SVG path data describes (the value of a path element's d attribute), to be
// filled by the non-zero rule as SVG fills a path. Reads the commands M, L, H, V, A and Z, each
// absolute (upper case) or relative (lower case), with their arguments repeated, and numbers in
// every form SVG writes them. Empty for data it can't read to the end: other commands, or text
// that isn't path data.
QPainterPath ParseSvgPath(QStringView aPathData);
