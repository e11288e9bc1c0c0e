// The main window opens where it was when it last closed: its size, position, maximized state
// and the log's height, brought onto a screen that is there.

#include "form_main_fixture.h"

#include "app/splitter.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QScreen>
#include <QSettings>
#include <QTest>

namespace {

// Drags the bar between the list and the log by aDistance, downwards when positive.
void DragSplitter(TFormMain& aForm, int aDistance) {
  QWidget* lSplitter = aForm.SplitterData;
  QTest::mousePress(lSplitter, Qt::LeftButton, {}, QPoint(10, 2));
  const QPointF lTo(10, 2 + aDistance);
  QMouseEvent lMove(QEvent::MouseMove, lTo, lSplitter->mapTo(&aForm, lTo),
                    lSplitter->mapToGlobal(lTo), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(lSplitter, &lMove);
  QTest::mouseRelease(lSplitter, Qt::LeftButton, {}, lTo.toPoint());
}

QRect Place(const TFormMain& aForm) {
  return QRect(aForm.pos(), aForm.size());
}

// The window lies wholly on one of the screens.
bool OnAScreen(const QRect& aPlace) {
  const QList<QScreen*> lScreens = QGuiApplication::screens();
  return std::any_of(lScreens.begin(), lScreens.end(), [&](const QScreen* aScreen) {
    return aScreen->availableGeometry().contains(aPlace);
  });
}

} // namespace

class TestFormMainPlacement : public QObject {
  Q_OBJECT

private slots:
  void PlaceAndLogComeBackAfterARestart() {
    TFormMainFixture lFixture;
    TFormMain& lForm = lFixture.Form();
    lForm.resize(770, 560);
    lForm.move(20, 30);
    DragSplitter(lForm, -100);
    QTRY_COMPARE(lForm.MemoLog->height(), 184);
    const QRect lPlace = Place(lForm);
    lFixture.Restart();
    TFormMain& lAgain = lFixture.Form();
    QCOMPARE(Place(lAgain), lPlace);
    QVERIFY(!lAgain.isMaximized());
    QTRY_COMPARE(lAgain.MemoLog->height(), 184);
  }

  // Maximized, it opens maximized, and goes back to where it was before.
  void MaximizedWindowComesBackMaximized() {
    TFormMainFixture lFixture;
    lFixture.Form().resize(770, 560);
    lFixture.Form().move(20, 30);
    const QRect lPlace = Place(lFixture.Form());
    lFixture.Form().showMaximized();
    QTRY_VERIFY(lFixture.Form().isMaximized());
    lFixture.Restart();
    TFormMain& lAgain = lFixture.Form();
    QVERIFY(lAgain.isMaximized());
    lAgain.showNormal();
    QTRY_COMPARE(Place(lAgain), lPlace);
  }

  void PlaceOffTheScreensComesBackOntoOne_data() {
    QTest::addColumn<QPoint>("position");
    QTest::addColumn<QSize>("size");
    QTest::newRow("beyond the right and bottom") << QPoint(5000, 4000) << QSize(760, 560);
    QTest::newRow("beyond the left and top") << QPoint(-3000, -2000) << QSize(760, 560);
    QTest::newRow("partly off") << QPoint(400, 300) << QSize(760, 560);
    QTest::newRow("larger than the screen") << QPoint(0, 0) << QSize(3000, 2000);
  }

  void PlaceOffTheScreensComesBackOntoOne() {
    QFETCH(QPoint, position);
    QFETCH(QSize, size);
    TFormMainFixture lFixture;
    lFixture.Restart([&] {
      QSettings lSettings(QSettings::IniFormat, QSettings::UserScope, "corvalle", "corvalle");
      lSettings.setValue("Window/Position", position);
      lSettings.setValue("Window/Size", size);
    });
    const QRect lPlace = Place(lFixture.Form());
    QVERIFY2(OnAScreen(lPlace), qPrintable(QString("%1,%2 %3x%4")
                                               .arg(lPlace.x())
                                               .arg(lPlace.y())
                                               .arg(lPlace.width())
                                               .arg(lPlace.height())));
    QCOMPARE(lPlace.size(), size.boundedTo(QGuiApplication::primaryScreen()->size()));
  }

  // Values that can't be read leave the window, and the log, as they first open.
  void UnreadablePlaceGivesTheFirstOne() {
    TFormMainFixture lFixture;
    lFixture.Form().resize(770, 560);
    DragSplitter(lFixture.Form(), -100);
    lFixture.Restart([&] {
      QSettings lSettings(QSettings::IniFormat, QSettings::UserScope, "corvalle", "corvalle");
      lSettings.setValue("Window/Position", "top left");
      lSettings.setValue("Window/LogHeight", "tall");
    });
    TFormMain& lForm = lFixture.Form();
    QCOMPARE(lForm.size(), TFormMain::ClientSize);
    QTRY_COMPARE(lForm.MemoLog->height(), 84);
  }
};

QTEST_MAIN(TestFormMainPlacement)
#include "test_form_main_placement.moc"
