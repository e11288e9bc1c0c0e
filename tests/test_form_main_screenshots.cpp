// Pictures of the main window for a person to look at, against the demo machine:
// build/screenshots/main-idle.png (after start-up), main-busy.png (an operation running) and
// main-history.png (the history view).

#include "form_main_fixture.h"

#include "ui/float_animation.h"
#include "ui/unit_controls.h"

#include <QDir>
#include <QtTest>

namespace {

const QString DemoProfile = QStringLiteral(CORVALLE_SOURCE_DIR "/resources/machines/demo.json");

QString ScreenshotPath(const QString& aFileName) {
  const QString lFolder =
      QCoreApplication::applicationDirPath() + QStringLiteral("/../screenshots");
  QDir().mkpath(lFolder);
  return QDir(lFolder).absoluteFilePath(aFileName);
}

// Shows the window, lets layouts and animations settle, and saves its picture.
void Save(TFormMain& aForm, const QString& aFileName) {
  aForm.show();
  QVERIFY(QTest::qWaitForWindowExposed(&aForm));
  QTest::qWait(400);
  const QString lPath = ScreenshotPath(aFileName);
  QVERIFY2(aForm.grab().save(lPath), qPrintable(lPath));
}

} // namespace

class TestFormMainScreenshots : public QObject {
  Q_OBJECT

private slots:
  void Idle() {
    TFormMainFixture lFixture({}, DemoProfile);
    QVERIFY(lFixture.Form().Initialized());
    Save(lFixture.Form(), "main-idle.png");
  }

  void Busy() {
    TFormMainFixture lFixture({}, DemoProfile);
    TFormMain& lForm = lFixture.Form();
    lForm.AddLogLine("Searching for updates...");
    lForm.SetOperationState(osSearch);
    lForm.show();
    QVERIFY(QTest::qWaitForWindowExposed(&lForm));
    // The busy block caught on its way across the bar.
    auto* lBar = lForm.findChild<TProgressBar_*>("ProgressBarStatus");
    lBar->findChild<TFloatAnimation*>("FloatAnimationBusy")->pause();
    lBar->findChild<TFloatAnimation*>("FloatAnimationBusy")->setCurrentTime(560);
    Save(lForm, "main-busy.png");
  }

  void History() {
    TFormMainFixture lFixture({}, DemoProfile);
    TFormMain& lForm = lFixture.Form();
    lForm.ButtonUpdateGroupClick(lForm.findChild<TButton_*>("ButtonHistory"));
    QVERIFY(lForm.ListBoxHistory->Count() > 0);
    Save(lForm, "main-history.png");
  }
};

QTEST_MAIN(TestFormMainScreenshots)
#include "test_form_main_screenshots.moc"
