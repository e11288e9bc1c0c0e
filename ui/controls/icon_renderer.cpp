#include "icon_renderer.h"

#include "svg_path.h"

#include <QCache>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QPixmapCache>

namespace {

struct TIconShape {
  QPainterPath Outline;
  QRectF Bounds;
};

// Parsing is the costly step, so shapes are kept by their path data. The answer is valid until
// the next call.
const TIconShape* Shape(const QString& aPathData) {
  static QCache<QString, TIconShape> sShapes(256);
  if (const TIconShape* lShape = sShapes.object(aPathData))
    return lShape;
  const QPainterPath lOutline = ParseSvgPath(aPathData);
  auto* lShape = new TIconShape{lOutline, lOutline.boundingRect()};
  sShapes.insert(aPathData, lShape);
  return lShape;
}

QRectF FitCentered(const QSizeF& aSize, const QRectF& aArea) {
  const qreal lScale = qMin(aArea.width() / aSize.width(), aArea.height() / aSize.height());
  QRectF lTarget(QPointF(), aSize * lScale);
  lTarget.moveCenter(aArea.center());
  return lTarget;
}

// The transformation that shows aViewBox as the rectangle aTarget.
QTransform ViewBoxTransform(const QRectF& aViewBox, const QRectF& aTarget) {
  return QTransform::fromTranslate(-aViewBox.left(), -aViewBox.top()) *
         QTransform::fromScale(aTarget.width() / aViewBox.width(),
                               aTarget.height() / aViewBox.height()) *
         QTransform::fromTranslate(aTarget.left(), aTarget.top());
}

// The icon filled into a transparent picture of aPixels, its view box fitted to the picture.
QPixmap RenderIcon(const QPainterPath& aOutline, const QRectF& aViewBox, const QSize& aPixels,
                   const QColor& aColor) {
  QImage lImage(aPixels, QImage::Format_ARGB32_Premultiplied);
  lImage.fill(Qt::transparent);
  QPainter lPainter(&lImage);
  lPainter.setRenderHint(QPainter::Antialiasing);
  lPainter.setTransform(
      ViewBoxTransform(aViewBox, FitCentered(aViewBox.size(), QRectF(lImage.rect()))));
  lPainter.fillPath(aOutline, aColor);
  lPainter.end();
  return QPixmap::fromImage(lImage);
}

QString PictureKey(const QRectF& aViewBox, const QSize& aPixels, const QString& aPathData,
                   const QColor& aColor) {
  return QStringLiteral("corvalle-icon %1 %2x%3 %4,%5,%6,%7 ")
             .arg(aColor.rgba(), 8, 16, QLatin1Char('0'))
             .arg(aPixels.width())
             .arg(aPixels.height())
             .arg(aViewBox.left())
             .arg(aViewBox.top())
             .arg(aViewBox.width())
             .arg(aViewBox.height()) +
         aPathData;
}

} // namespace

QRectF IconPathBounds(const QString& aPathData) {
  return aPathData.isEmpty() ? QRectF() : Shape(aPathData)->Bounds;
}

void DrawIconPath(QPainter& aPainter, const QRectF& aArea, const QString& aPathData,
                  const QColor& aColor) {
  DrawIconPathInViewBox(aPainter, aArea, IconPathBounds(aPathData), aPathData, aColor);
}

void DrawIconPathInViewBox(QPainter& aPainter, const QRectF& aArea, const QRectF& aViewBox,
                           const QString& aPathData, const QColor& aColor) {
  const qreal lRatio = aPainter.device()->devicePixelRatioF();
  const QSize lPixels = (aArea.size() * lRatio).toSize();
  if (lPixels.isEmpty() || aViewBox.isEmpty() || IconPathBounds(aPathData).isEmpty())
    return;
  const QString lKey = PictureKey(aViewBox, lPixels, aPathData, aColor);
  QPixmap lPixmap;
  if (!QPixmapCache::find(lKey, &lPixmap)) {
    lPixmap = RenderIcon(Shape(aPathData)->Outline, aViewBox, lPixels, aColor);
    QPixmapCache::insert(lKey, lPixmap);
  }
  lPixmap.setDevicePixelRatio(lRatio);
  // Whole device pixels, so the picture is copied, not resampled.
  const QPointF lTopLeft(qRound(aArea.left() * lRatio) / lRatio,
                         qRound(aArea.top() * lRatio) / lRatio);
  aPainter.drawPixmap(lTopLeft, lPixmap);
}
