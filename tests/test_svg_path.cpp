#include "ui/controls/svg_path.h"

#include <QTest>

namespace {

// Curves stand in for the arcs, so their bounds are near the arcs' own, not equal.
bool NearlyEqual(const QRectF& aActual, const QRectF& aExpected) {
  const qreal lTolerance = 0.01;
  return qAbs(aActual.left() - aExpected.left()) < lTolerance &&
         qAbs(aActual.top() - aExpected.top()) < lTolerance &&
         qAbs(aActual.right() - aExpected.right()) < lTolerance &&
         qAbs(aActual.bottom() - aExpected.bottom()) < lTolerance;
}

} // namespace

class TestSvgPath : public QObject {
  Q_OBJECT

private slots:
  // Each outline by its bounding box, a point it fills and one it leaves out.
  void ReadsTheOutline_data() {
    QTest::addColumn<QString>("data");
    QTest::addColumn<QRectF>("bounds");
    QTest::addColumn<QPointF>("inside");
    QTest::addColumn<QPointF>("outside");
    const QRectF lSquare(0, 0, 10, 10);
    QTest::newRow("lines") << "M0 0L10 0L10 10L0 10Z" << lSquare << QPointF(5, 5) << QPointF(11, 5);
    QTest::newRow("relative, also the first move")
        << "m10 10l10 0l0 10l-10 0z" << QRectF(10, 10, 10, 10) << QPointF(15, 15) << QPointF(5, 5);
    QTest::newRow("horizontal and vertical, absolute and relative")
        << "M0 0H10v10h-10V0z" << lSquare << QPointF(5, 5) << QPointF(5, 11);
    QTest::newRow("a relative move after a close starts at the closed subpath's start")
        << "M0 0h10v10z m20 0h5v5z" << QRectF(0, 0, 25, 10) << QPointF(24, 1) << QPointF(15, 5);
    QTest::newRow("a line after a close starts at the closed subpath's start")
        << "M0 0h10v10zL0 10 10 10z" << lSquare << QPointF(2, 8) << QPointF(11, 5);
    QTest::newRow("coordinates after a move are lines")
        << "M0 0 10 0 10 10 0 10z" << lSquare << QPointF(5, 5) << QPointF(11, 5);
    QTest::newRow("coordinates after a relative move are relative lines")
        << "m0 0 10 0 0 10-10 0z" << lSquare << QPointF(5, 5) << QPointF(11, 5);
    QTest::newRow("repeated H and V")
        << "M0 0H5 10V5 10H0z" << lSquare << QPointF(5, 5) << QPointF(11, 5);
    QTest::newRow("repeated arcs: a full circle")
        << "M0 0A5 5 0 0 1 10 0 5 5 0 0 1 0 0Z" << QRectF(0, -5, 10, 10) << QPointF(5, 4)
        << QPointF(1, 4);
    QTest::newRow("compact numbers: signs, points and exponents")
        << "M.5.5L+10-2e0 1e1,1E1-.5e+1 10Z" << QRectF(-5, -2, 15, 12) << QPointF(5, 5)
        << QPointF(-4, 0);
    QTest::newRow("a trailing point")
        << "M0. 0L10. 0 10 10z" << lSquare << QPointF(8, 2) << QPointF(2, 8);
    QTest::newRow("every kind of space and commas")
        << "\r\n M0,0\tL10 , 0\fL10\r\n10 Z " << lSquare << QPointF(8, 2) << QPointF(2, 8);
    QTest::newRow("flags without separators")
        << "M0 0a5 5 0 0110 0z" << QRectF(0, -5, 10, 5) << QPointF(5, -4) << QPointF(5, 1);
    QTest::newRow("arc: small, clockwise")
        << "M10 0A10 10 0 0 1 0 10L0 0Z" << lSquare << QPointF(6, 6) << QPointF(8, 8);
    QTest::newRow("arc: small, anticlockwise")
        << "M10 0A10 10 0 0 0 0 10L0 0Z" << lSquare << QPointF(1, 1) << QPointF(6, 6);
    QTest::newRow("arc: large, clockwise") << "M10 0A10 10 0 1 1 0 10L0 0Z" << QRectF(0, 0, 20, 20)
                                           << QPointF(15, 15) << QPointF(2, 18);
    QTest::newRow("arc: large, anticlockwise")
        << "M10 0A10 10 0 1 0 0 10L0 0Z" << QRectF(-10, -10, 20, 20) << QPointF(-5, -5)
        << QPointF(8, 8);
    QTest::newRow("arc: relative") << "m20 10a10 10 0 0 1 -10 10l0 -10z" << QRectF(10, 10, 10, 10)
                                   << QPointF(16, 16) << QPointF(18, 18);
    QTest::newRow("arc: radii too small are scaled up to a half ellipse")
        << "M0 0A1 2 0 0 1 10 0Z" << QRectF(0, -10, 10, 10) << QPointF(5, -9) << QPointF(1, -9);
    QTest::newRow("arc: negative radii count as positive")
        << "M10 0A-10 -10 0 0 1 0 10L0 0Z" << lSquare << QPointF(6, 6) << QPointF(8, 8);
    QTest::newRow("arc: a zero radius is a line")
        << "M0 0A0 5 0 0 1 10 10L0 10Z" << lSquare << QPointF(2, 8) << QPointF(8, 2);
    QTest::newRow("arc: ending where it starts is left out")
        << "M0 0A5 5 0 0 1 0 0L10 0L10 10Z" << lSquare << QPointF(8, 2) << QPointF(2, 8);
    QTest::newRow("arc: the ellipse turned upright")
        << "M0 0A10 5 90 1 1 0 20A10 5 90 1 1 0 0Z" << QRectF(-5, 0, 10, 20) << QPointF(0, 18)
        << QPointF(4, 2);
    QTest::newRow("arc: the ellipse turned by 45 degrees")
        << "M0 0A10 5 45 1 1 14.1421356 14.1421356A10 5 45 1 1 0 0Z"
        << QRectF(-0.835, -0.835, 15.811, 15.811) << QPointF(7, 7) << QPointF(1, 13);
    QTest::newRow("filled by the non-zero rule")
        << "M0 0h10v10h-10z M2 2h6v6h-6z" << lSquare << QPointF(5, 5) << QPointF(11, 5);
  }

  void ReadsTheOutline() {
    QFETCH(QString, data);
    QFETCH(QRectF, bounds);
    QFETCH(QPointF, inside);
    QFETCH(QPointF, outside);
    const QPainterPath lPath = ParseSvgPath(data);
    QVERIFY2(NearlyEqual(lPath.boundingRect(), bounds),
             qPrintable(QDebug::toString(lPath.boundingRect())));
    QVERIFY(lPath.contains(inside));
    QVERIFY(!lPath.contains(outside));
  }

  void ReadsNothingFromUnreadableData_data() {
    QTest::addColumn<QString>("data");
    QTest::newRow("empty") << QString();
    QTest::newRow("spaces only") << " \r\n\t";
    QTest::newRow("not path data") << "hello";
    QTest::newRow("no move first") << "L0 0 10 10";
    QTest::newRow("a command it doesn't draw") << "M0 0C1 1 2 2 3 3";
    QTest::newRow("a coordinate missing") << "M0 0L10";
    QTest::newRow("a command without arguments") << "M0 0LZ";
    QTest::newRow("a number after a close") << "M0 0L10 0Z5 5";
    QTest::newRow("a comma after a command") << "M,0 0";
    QTest::newRow("two commas") << "M0 0L1,,1";
    QTest::newRow("a comma before a command") << "M0 0L1 1,Z";
    QTest::newRow("a comma at the end") << "M0 0L1 1,";
    QTest::newRow("an exponent without digits") << "M0 0L1e 1";
    QTest::newRow("two points") << "M0 0L..5 1";
    QTest::newRow("a flag other than 0 or 1") << "M0 0A5 5 0 2 1 10 0";
    QTest::newRow("a number too large") << "M0 0L1e999 1";
    QTest::newRow("a point too far") << "M1e308 0l1e308 0";
    QTest::newRow("an arc too large to compute") << "M-1.7e308 0A1 1 0 0 1 1.7e308 0";
    QTest::newRow("text after the data") << "M0 0L1 1 x";
  }

  void ReadsNothingFromUnreadableData() {
    QFETCH(QString, data);
    QVERIFY(ParseSvgPath(data).isEmpty());
  }
};

QTEST_MAIN(TestSvgPath)
#include "test_svg_path.moc"
