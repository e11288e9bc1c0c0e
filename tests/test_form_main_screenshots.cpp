// Pictures of the main window for a person to look at, against the demo machine:
// build/screenshots/main-idle.png (after start-up), main-busy.png (an operation running),
// main-history.png (the history view), search-done.png (the lists after a search) and
// offline-catalogue.png (the offline catalogue offered for download).

#include "catalogue_server.h"
#include "form_main_fixture.h"
#include "user_input.h"

#include "ui/controls/float_animation.h"
#include "ui/controls/unit_controls.h"
#include "wua/unit_windows_update.h"

#include <QDir>
#include <QLineEdit>
#include <QTest>

namespace {

const QString DemoProfile = QStringLiteral(CORVALLE_SOURCE_DIR "/resources/machines/demo.json");
// The demo machine at a pace for tests.
const QJsonObject Quick{{"timing", QJsonObject{{"timeScale", 0.01}}}};

QString ScreenshotPath(const QString& aFileName) {
  const QString lFolder =
      QCoreApplication::applicationDirPath() + QStringLiteral("/../screenshots");
  QDir().mkpath(lFolder);
  return QDir(lFolder).absoluteFilePath(aFileName);
}

// Lets layouts and animations settle, and saves the window's picture.
void Save(TFormMain& aForm, const QString& aFileName) {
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
    // The busy block caught on its way across the bar.
    auto* lBar = lForm.findChild<TProgressBar_*>("ProgressBarStatus");
    lBar->findChild<TFloatAnimation*>("FloatAnimationBusy")->pause();
    lBar->findChild<TFloatAnimation*>("FloatAnimationBusy")->setCurrentTime(560);
    Save(lForm, "main-busy.png");
  }

  void History() {
    TFormMainFixture lFixture({}, DemoProfile);
    TFormMain& lForm = lFixture.Form();
    UserClick(lForm.findChild<TButton_*>("ButtonHistory"));
    QVERIFY(lForm.ListBoxHistory->Count() > 0);
    Save(lForm, "main-history.png");
  }

  void SearchDone() {
    TFormMainFixture lFixture(Quick, DemoProfile);
    TFormMain& lForm = lFixture.Form();
    UserClick(lForm.IconSearch);
    QTRY_VERIFY_WITH_TIMEOUT(lForm.LayoutStatus->isHidden(), 10000);
    QVERIFY(lForm.ListBoxWindowsUpdate->Count() > 0);
    Save(lForm, "search-done.png");
  }

  void OfflineCatalogue() {
    TFormMainFixture lFixture(Quick, DemoProfile);
    TFormMain& lForm = lFixture.Form();
    const TCatalogueServer lServer(lFixture.Machine().Machine());
    UserClick(lForm.CheckBoxOfflineMode);
    UserClick(lForm.IconSearch);
    QTRY_VERIFY_WITH_TIMEOUT(lForm.LayoutStatus->isHidden(), 10000);
    QCOMPARE(lForm.ListBoxWindowsUpdate->Count(), 2);
    Save(lForm, "offline-catalogue.png");
  }
};

QTEST_MAIN(TestFormMainScreenshots)
#include "test_form_main_screenshots.moc"
