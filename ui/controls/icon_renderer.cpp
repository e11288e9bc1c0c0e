#include "icon_renderer.h"

#include <QCache>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QPixmapCache>
#include <QSvgRenderer>
#include <memory>

namespace {

struct TIconShape {
  std::unique_ptr<QSvgRenderer> Renderer;
  QRectF Bounds;
};

const QString ElementId = QStringLiteral("icon");

// The outline as a document of its own. The data is escaped: it is text from elsewhere and must
// not be able to add elements or references to the document.
QByteArray ShapeDocument(const QString& aPathData) {
  return QStringLiteral(R"(<svg xmlns="http://www.w3.org/2000/svg"><path id="%1" d="%2"/></svg>)")
      .arg(ElementId, aPathData.toHtmlEscaped())
      .toUtf8();
}

// Parsing is the costly step, so shapes are kept by their path data. The answer is valid until
// the next call.
const TIconShape* Shape(const QString& aPathData) {
  static QCache<QString, TIconShape> sShapes(256);
  if (const TIconShape* lShape = sShapes.object(aPathData))
    return lShape;
  auto* lShape = new TIconShape{std::make_unique<QSvgRenderer>(ShapeDocument(aPathData)), QRectF()};
  if (lShape->Renderer->isValid())
    lShape->Bounds = lShape->Renderer->boundsOnElement(ElementId);
  // The view box is the outline's own bounding box, so that rendering into a rectangle of the
  // same proportions fits the outline to it exactly.
  if (!lShape->Bounds.isEmpty())
    lShape->Renderer->setViewBox(lShape->Bounds);
  sShapes.insert(aPathData, lShape);
  return lShape;
}

QRectF FitCentered(const QSizeF& aSize, const QRectF& aArea) {
  const qreal lScale = qMin(aArea.width() / aSize.width(), aArea.height() / aSize.height());
  QRectF lTarget(QPointF(), aSize * lScale);
  lTarget.moveCenter(aArea.center());
  return lTarget;
}

// The icon drawn black into a transparent picture of aPixels, then coloured in one pass so that
// the colour's own alpha is kept.
QPixmap RenderIcon(const TIconShape& aShape, const QSize& aPixels, const QColor& aColor) {
  QImage lImage(aPixels, QImage::Format_ARGB32_Premultiplied);
  lImage.fill(Qt::transparent);
  QPainter lPainter(&lImage);
  lPainter.setRenderHint(QPainter::Antialiasing);
  aShape.Renderer->render(&lPainter, FitCentered(aShape.Bounds.size(), QRectF(lImage.rect())));
  lPainter.setCompositionMode(QPainter::CompositionMode_SourceIn);
  lPainter.fillRect(lImage.rect(), aColor);
  lPainter.end();
  return QPixmap::fromImage(lImage);
}

} // namespace

QRectF IconPathBounds(const QString& aPathData) {
  return aPathData.isEmpty() ? QRectF() : Shape(aPathData)->Bounds;
}

void DrawIconPath(QPainter& aPainter, const QRectF& aArea, const QString& aPathData,
                  const QColor& aColor) {
  const qreal lRatio = aPainter.device()->devicePixelRatioF();
  const QSize lPixels = (aArea.size() * lRatio).toSize();
  if (lPixels.isEmpty() || IconPathBounds(aPathData).isEmpty())
    return;
  const QString lKey = QStringLiteral("corvalle-icon %1 %2x%3 ")
                           .arg(aColor.rgba(), 8, 16, QLatin1Char('0'))
                           .arg(lPixels.width())
                           .arg(lPixels.height()) +
                       aPathData;
  QPixmap lPixmap;
  if (!QPixmapCache::find(lKey, &lPixmap)) {
    lPixmap = RenderIcon(*Shape(aPathData), lPixels, aColor);
    QPixmapCache::insert(lKey, lPixmap);
  }
  lPixmap.setDevicePixelRatio(lRatio);
  // Whole device pixels, so the picture is copied, not resampled.
  const QPointF lTopLeft(qRound(aArea.left() * lRatio) / lRatio,
                         qRound(aArea.top() * lRatio) / lRatio);
  aPainter.drawPixmap(lTopLeft, lPixmap);
}
