/*
 * Tests the drawing of icons from SVG path data: LoadIconPath gives the outline of a named icon,
 * ExtractIconPath takes it out of an SVG document, IconPathBounds measures it and DrawIconPath
 * fills it in one colour fitted to an area. Drawings are compared pixel by pixel with QtSvg's
 * rendering of the same path, and a styled drop-down box that draws its arrow is compared with one
 * whose style sheet shows the arrow as images. The largest channel difference from any of these
 * comparisons is kept in one field and reported once all tests have run.
 */
#include "test_support.h"
#include "ui/controls/icon_loader.h"
#include "ui/controls/icon_names.h"
#include "ui/controls/icon_renderer.h"
#include "ui/controls/style_sheet.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QStringEncoder>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QTest>

namespace {

QImage Draw(const QSize& aImageSize, const QRectF& aArea, const QString& aPathData,
            const QColor& aColor) {
  // The image starts transparent, so every pixel with alpha comes from the drawn path.
  QImage lImage(aImageSize, QImage::Format_ARGB32_Premultiplied);
  lImage.fill(Qt::transparent);
  QPainter lPainter(&lImage);
  DrawIconPath(lPainter, aArea, aPathData, aColor);
  return lImage;
}

// The pixels at least half covered.
QRect PaintedRect(const QImage& aImage) {
  // Joins a 1x1 rect for each pixel with alpha of at least 128 into their bounding rect; an image
  // with no such pixel gives an empty QRect.
  QRect lPainted;
  for (int lY = 0; lY < aImage.height(); ++lY)
    for (int lX = 0; lX < aImage.width(); ++lX)
      if (qAlpha(aImage.pixel(lX, lY)) >= 128)
        lPainted |= QRect(lX, lY, 1, 1);
  return lPainted;
}

// The icon as the program drew it with QtSvg: the path alone in a document whose view box is the
// path's bounds as QtSvg measures them, fitted to the picture, centred, in black.
QImage DrawnByQtSvg(const QString& aPathData, const QSize& aPixels) {
  // The path is the document's only element, so its bounds are the outline's alone.
  QSvgRenderer lRenderer(
      QStringLiteral(R"(<svg xmlns="http://www.w3.org/2000/svg"><path id="icon" d="%1"/></svg>)")
          .arg(aPathData)
          .toUtf8());
  const QRectF lBounds = lRenderer.boundsOnElement(QStringLiteral("icon"));
  // With the path's own bounds as the view box, the empty space a view box would add around the
  // outline is cut away, as DrawIconPath fits the outline itself.
  lRenderer.setViewBox(lBounds);
  QImage lImage(aPixels, QImage::Format_ARGB32_Premultiplied);
  lImage.fill(Qt::transparent);
  QPainter lPainter(&lImage);
  lPainter.setRenderHint(QPainter::Antialiasing);
  // The bounds keep their aspect: bounds of 10x30 in 40x24 pixels scale to 8x24 and are centred,
  // spanning x 16 to 24.
  QRectF lTarget(QPointF(), lBounds.size().scaled(QSizeF(aPixels), Qt::KeepAspectRatio));
  lTarget.moveCenter(QRectF(lImage.rect()).center());
  lRenderer.render(&lPainter, lTarget);
  return lImage;
}

// The largest difference of one colour channel of one pixel.
int LargestDifference(const QImage& aImage, const QImage& aOther) {
  // The loops run over aImage's size, so aOther must be at least as large; alpha counts as a
  // channel like the colours.
  int lLargest = 0;
  for (int lY = 0; lY < aImage.height(); ++lY)
    for (int lX = 0; lX < aImage.width(); ++lX) {
      const QRgb lPixel = aImage.pixel(lX, lY);
      const QRgb lOther = aOther.pixel(lX, lY);
      lLargest = std::max(
          {lLargest, qAbs(qRed(lPixel) - qRed(lOther)), qAbs(qGreen(lPixel) - qGreen(lOther)),
           qAbs(qBlue(lPixel) - qBlue(lOther)), qAbs(qAlpha(lPixel) - qAlpha(lOther))});
    }
  return lLargest;
}

// The arrow of the drop-down boxes as the style sheet drew it from the icon's document through
// Qt's SVG plugin, in the disabled text's colour from aDisabledArrow.
QString StyleSheetWithArrowImages(const QString& aDisabledArrow) {
  // Rules added after the program's style sheet draw the box's arrow from the icon resource at 9x9
  // pixels, and from the file at aDisabledArrow when the box is disabled.
  return LoadStyleSheet() + QStringLiteral(R"(
QComboBox[styleLookup="combobox_style"]::down-arrow {
    image: url(:/icons/ICON_EXPAND_ARROW); width: 9px; height: 9px; }
QComboBox[styleLookup="combobox_style"]::down-arrow:disabled { image: url(%1); })")
                                .arg(aDisabledArrow);
}

// The arrow's document with its colour turned to the disabled text's colour; an icon that cannot
// be read gives an empty array, which the test's check on the written size catches.
QByteArray DisabledArrowDocument() {
  QFile lFile(QStringLiteral(":/icons/ICON_EXPAND_ARROW"));
  if (!lFile.open(QIODevice::ReadOnly))
    return QByteArray();
  return lFile.readAll().replace("#484848", "#A0A0A0");
}

// A drop-down box of the style sheet's look, alone in a window with the style sheet aStyleSheet.
// The box is given its look by SetStyleLookup, which adds the arrow the program draws, or, to
// see the box without it, only marked with the look's name.
QImage ComboBoxPicture(const QString& aStyleSheet, bool aEnabled, bool aLookupSet) {
  // The window owns the box and deletes it; grab paints the window, box included, into a pixmap.
  QWidget lWindow;
  lWindow.setStyleSheet(aStyleSheet);
  lWindow.resize(200, 22);
  auto* lBox = new QComboBox(&lWindow);
  lBox->addItem(QStringLiteral("Automatic"));
  lBox->setGeometry(lWindow.rect());
  lBox->setEnabled(aEnabled);
  // SetStyleLookup also sets the look's name, so only the drawn arrow tells the two pictures
  // apart.
  if (aLookupSet)
    SetStyleLookup(lBox, QStringLiteral("combobox_style"));
  else
    lBox->setProperty("styleLookup", QStringLiteral("combobox_style"));
  return lWindow.grab().toImage();
}

QByteArray Utf16WithMark(const QString& aText) {
  // WriteBom puts the UTF-16 LE byte order mark before the encoded text.
  QStringEncoder lEncoder(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom);
  return lEncoder.encode(aText);
}

} // namespace

// FLargestDifference is shared by the tests that compare pictures and is only raised.
class TestIcons : public QObject {
  Q_OBJECT

  int FLargestDifference = 0;

private slots:
  void cleanupTestCase() {
    // The figure is only reported; a test fails when its own difference exceeds 4.
    qInfo("largest difference from QtSvg: %d of 255 in one channel of a pixel", FLargestDifference);
  }

  void EveryIconHasItsOutline_data() {
    QTest::addColumn<QString>("name");
    // One data row for each name in AllIconNames.
    for (const QString& lName : AllIconNames)
      QTest::newRow(qPrintable(lName)) << lName;
  }

  void EveryIconHasItsOutline() {
    QFETCH(QString, name);
    const QString lPath = LoadIconPath(name);
    // The outline is bare path data starting with a move: no quote, path tag or fill attribute of
    // the document comes with it.
    QVERIFY(lPath.startsWith(QLatin1Char('M')));
    QVERIFY(!lPath.contains(QStringLiteral("\"")));
    QVERIFY(!lPath.contains(QLatin1String("<path")));
    QVERIFY(!lPath.contains(QLatin1String("fill")));
    QVERIFY(!IconPathBounds(lPath).isEmpty());
    // Names match without regard to case, whole or from the sixth character on.
    QCOMPARE(LoadIconPath(name.toUpper()), lPath);
    QCOMPARE(LoadIconPath(name.left(5) + name.mid(5).toUpper()), lPath);
  }

  // Every icon file at the sizes the window shows icons, in areas square and not, on screens of
  // one and two device pixels to a pixel. Edges may differ by a little anti-aliasing.
  void DrawsAsQtSvgDrew_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<qreal>("ratio");
    // Every file in the :/icons resource folder; the file name serves as the icon name for
    // LoadIconPath.
    const QStringList lFiles = QDir(QStringLiteral(":/icons")).entryList(QDir::Files);
    // A check in a data function fails the test, so an empty folder cannot pass with no rows.
    QVERIFY(!lFiles.isEmpty());
    for (const QString& lName : lFiles)
      for (const QSize lSize : {QSize(16, 16), QSize(24, 24), QSize(48, 48), QSize(40, 24)})
        for (const qreal lRatio : {1.0, 2.0})
          QTest::addRow("%s %dx%d @%gx", qPrintable(lName), lSize.width(), lSize.height(), lRatio)
              << LoadIconPath(lName) << lSize << lRatio;
  }

  void DrawsAsQtSvgDrew() {
    QFETCH(QString, path);
    QFETCH(QSize, size);
    QFETCH(qreal, ratio);
    // Device pixels: 40x24 at a ratio of 2 give an 80x48 image, while the drawing keeps the
    // logical area of 40x24.
    const QSize lPixels = size * ratio;
    QImage lImage(lPixels, QImage::Format_ARGB32_Premultiplied);
    lImage.setDevicePixelRatio(ratio);
    lImage.fill(Qt::transparent);
    QPainter lPainter(&lImage);
    DrawIconPath(lPainter, QRectF(QPointF(), size), path, Qt::black);
    // The painter is ended before the pixels are read.
    lPainter.end();
    const int lDifference = LargestDifference(lImage, DrawnByQtSvg(path, lPixels));
    FLargestDifference = std::max(FLargestDifference, lDifference);
    // Up to 4 of 255 in any channel allows for anti-aliased edges.
    QVERIFY2(lDifference <= 4, qPrintable(QString::number(lDifference)));
  }

  // The style sheet's drop-down box with the arrow the program draws, and with the arrow images
  // it had.
  void DrawsTheDropDownArrowAsTheStyleSheetDid_data() {
    QTest::addColumn<bool>("enabled");
    QTest::newRow("enabled") << true;
    QTest::newRow("disabled") << false;
  }

  void DrawsTheDropDownArrowAsTheStyleSheetDid() {
    QFETCH(bool, enabled);
    // The disabled arrow goes to a file in a temporary folder, removed at the end, because the
    // style sheet takes it by path.
    QTemporaryDir lFolder;
    const QString lDisabledArrow = lFolder.filePath(QStringLiteral("arrow.svg"));
    QFile lFile(lDisabledArrow);
    QVERIFY(lFile.open(QIODevice::WriteOnly));
    QVERIFY(lFile.write(DisabledArrowDocument()) > 0);
    lFile.close();
    // lNow is the program's style sheet with the arrow drawn; lBefore is the box marked only with
    // the look's name, with the arrow as images.
    const QImage lNow = ComboBoxPicture(LoadStyleSheet(), enabled, true);
    const QImage lBefore =
        ComboBoxPicture(StyleSheetWithArrowImages(lDisabledArrow), enabled, false);
    const int lDifference = LargestDifference(lNow, lBefore);
    FLargestDifference = std::max(FLargestDifference, lDifference);
    QVERIFY2(lDifference <= 4, qPrintable(QString::number(lDifference)));
    // Not for want of an arrow on both.
    QVERIFY(LargestDifference(lNow, ComboBoxPicture(LoadStyleSheet(), enabled, false)) > 0x30);
  }

  void InfoDocumentCarriesItsMarkAndDeclaration() {
    QFile lFile(QStringLiteral(":/icons/ICON_INFO"));
    QVERIFY(lFile.open(QIODevice::ReadOnly));
    const QByteArray lDocument = lFile.readAll();
    // The info icon's document keeps its UTF-8 mark, XML declaration and 500x500 size, and
    // ExtractIconPath still finds the same outline in it.
    QVERIFY(lDocument.startsWith("\xEF\xBB\xBF<?xml "));
    QVERIFY(lDocument.contains("width=\"500\" height=\"500\""));
    QCOMPARE(ExtractIconPath(lDocument), LoadIconPath(icon_info));
  }

  void UnknownNamesAreAnError_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("no such icon") << QStringLiteral("icon_nothing");
    QTest::newRow("empty") << QString();
    // A relative path is not taken as an icon name.
    QTest::newRow("a path") << QStringLiteral("../styles/corvalle.qss");
  }

  void UnknownNamesAreAnError() {
    QFETCH(QString, name);
    // Each of these names throws EIconNotFound rather than giving empty data.
    QVERIFY_THROWS_EXCEPTION(EIconNotFound, LoadIconPath(name));
  }

  void ExtractsThePathData_data() {
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<QString>("path");
    QTest::newRow("one line") << QByteArray("<svg><path d=\"M1 2L3 4Z\" fill=\"#000\"/></svg>")
                              << "M1 2L3 4Z";
    // Lines broken by CR alone do not hide the path.
    QTest::newRow("CR line breaks")
        << QByteArray("<svg viewBox=\"0 0 50 50\">\r  <path d=\"M0 0H5\" fill=\"#000\"/>\r</svg>")
        << "M0 0H5";
    QTest::newRow("UTF-8 mark")
        << QByteArray("\xEF\xBB\xBF<?xml version=\"1.0\"?>\n<svg><path d=\"M9 9\"/></svg>")
        << "M9 9";
    QTest::newRow("UTF-16 mark") << Utf16WithMark("<svg><path d=\"M7 7V8\"/></svg>") << "M7 7V8";
    // A line break inside the data comes back as CR LF whatever break the document used.
    QTest::newRow("data over two lines joined with CR LF")
        << QByteArray("<svg><path d=\"M0 0\nL1 1\"/></svg>") << "M0 0\r\nL1 1";
    QTest::newRow("only the first path")
        << QByteArray("<path d=\"M1 1\"/><path d=\"M2 2\"/>") << "M1 1";
    // The path found starts with d as its first attribute; a path with another attribute first is
    // passed over.
    QTest::newRow("d not first: the next path that has it")
        << QByteArray("<path fill=\"#000\" d=\"M1 1\"/><path d=\"M2 2\"/>") << "M2 2";
    // A tag in upper case or with two spaces before d is not found, so the result is empty.
    QTest::newRow("no marker") << QByteArray("<svg><PATH d=\"M1 1\"/><path  d=\"M2 2\"/></svg>")
                               << QString();
    QTest::newRow("no closing quote") << QByteArray("<svg><path d=\"M1 1") << QString();
    QTest::newRow("empty") << QByteArray() << QString();
  }

  void ExtractsThePathData() {
    QFETCH(QByteArray, document);
    QFETCH(QString, path);
    QCOMPARE(ExtractIconPath(document), path);
  }

  // The outline's own bounding box, not its view box, is fitted to the area, centred.
  void FitsTheOutlineToTheArea_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QRectF>("area");
    QTest::addColumn<QRect>("painted");
    // Tall: bounds of 10x30 scale by 2 to 20x60 and centre at x 20; wide: 50x10 scale by 1.2 to
    // 60x12 at y 24; square: 50x50 scale by 0.4 to 20x20 in the area at x 5 to 35, so x 10.
    QTest::newRow("tall") << "M10 10H20V40H10Z" << QRectF(0, 0, 60, 60) << QRect(20, 0, 20, 60);
    QTest::newRow("wide, far from the origin")
        << "M100 0H150V10H100Z" << QRectF(0, 0, 60, 60) << QRect(0, 24, 60, 12);
    QTest::newRow("square in an offset area")
        << "M0 0H50V50H0Z" << QRectF(5, 5, 30, 20) << QRect(10, 5, 20, 20);
  }

  void FitsTheOutlineToTheArea() {
    QFETCH(QString, path);
    QFETCH(QRectF, area);
    QFETCH(QRect, painted);
    QCOMPARE(PaintedRect(Draw(QSize(64, 64), area, path, Qt::black)), painted);
  }

  void FillsWithTheColourOnly() {
    // A pixel inside the checkbox's outline takes the opaque colour exactly, and the corner stays
    // transparent.
    const QColor lColor = QColor::fromRgba(0xFF0067C0);
    const QImage lImage =
        Draw(QSize(40, 40), QRectF(0, 0, 40, 40), LoadIconPath(icon_checked_checkbox), lColor);
    QCOMPARE(lImage.pixelColor(6, 20), lColor);
    QCOMPARE(lImage.pixelColor(0, 0).alpha(), 0);
    // The unit square fills the whole 10x10 area, and the colour's own alpha of 0x80 is kept.
    const QColor lTranslucent = QColor::fromRgba(0x80FF0000);
    const QImage lTranslucentImage =
        Draw(QSize(10, 10), QRectF(0, 0, 10, 10), "M0 0H1V1H0Z", lTranslucent);
    QCOMPARE(lTranslucentImage.pixelColor(5, 5).alpha(), 0x80);
  }

  void DrawsNothingForUnusableData_data() {
    QTest::addColumn<QString>("path");
    QTest::newRow("empty") << QString();
    QTest::newRow("not path data") << "hello";
    // A line encloses no area, so its bounds are empty and nothing is painted.
    QTest::newRow("a line has no area") << "M0 0L10 0";
    // Markup inside the data is read as path data, not as SVG, so no rectangle is drawn.
    QTest::newRow("markup in the data stays data")
        << "\"/><rect width=\"50\" height=\"50\"/><path d=\"";
  }

  void DrawsNothingForUnusableData() {
    QFETCH(QString, path);
    QVERIFY(IconPathBounds(path).isEmpty());
    QCOMPARE(PaintedRect(Draw(QSize(50, 50), QRectF(0, 0, 50, 50), path, Qt::black)), QRect());
  }
};

// QTEST_MAIN creates an application object, which the drop-down boxes need.
QTEST_MAIN(TestIcons)
#include "test_icons.moc"
