// The window on a high-density screen (QT_SCALE_FACTOR, 2 unless the environment names another):
// drawn at the screen's density, so that its icons and texts are sharp, with no text of its own
// cut, in English and in Russian. Pictures for a person to look at, per scale:
// build/screenshots/high-dpi-<scale>.png and high-dpi-<scale>-ru.png, the demo machine's window
// after a search.

#include "form_main_window.h"

#include "ui/controls/text_label.h"

#include <QApplication>
#include <QDir>

namespace {

const QString DemoProfile = QStringLiteral(CORVALLE_SOURCE_DIR "/resources/machines/demo.json");
const QJsonObject Quick{{"timing", QJsonObject{{"timeScale", 0.01}}}};
// The scale the test runs at when the environment names none.
constexpr char DefaultScale[] = "2";

qreal Scale() {
  return qEnvironmentVariable("QT_SCALE_FACTOR").toDouble();
}

QString ScreenshotPath(const QString& aLanguage) {
  const QString lFolder =
      QCoreApplication::applicationDirPath() + QStringLiteral("/../screenshots");
  QDir().mkpath(lFolder);
  const QString lSuffix = aLanguage == QLatin1String("en") ? QString() : "-" + aLanguage;
  return QDir(lFolder).absoluteFilePath(
      QStringLiteral("high-dpi-%1%2.png").arg(Scale()).arg(lSuffix));
}

bool IsRowTitle(const QWidget* aLabel) {
  for (const QWidget* lPart = aLabel; lPart; lPart = lPart->parentWidget())
    if (lPart->objectName() == QLatin1String("text_title"))
      return true;
  return false;
}

// The labels shown outside the lists' titles, whose long texts are cut by design with the whole
// text in the tip.
QList<TText*> ShownLabels(TFormMain& aForm) {
  QList<TText*> lShown;
  for (TText* lLabel : aForm.findChildren<TText*>())
    if (lLabel->isVisible() && !IsRowTitle(lLabel))
      lShown << lLabel;
  return lShown;
}

} // namespace

class TestFormMainHighDpi : public QObject {
  Q_OBJECT

private slots:
  void WindowIsSharpAndWhole_data() {
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("language");
    QTest::newRow("English") << QLocale(QLocale::English, QLocale::UnitedStates) << "en";
    QTest::newRow("Russian") << QLocale(QLocale::Russian, QLocale::Russia) << "ru";
  }
  void WindowIsSharpAndWhole() {
    QFETCH(QLocale, locale);
    QFETCH(QString, language);
    TFormMainFixture lFixture(Quick, DemoProfile, {"corvalle"}, {}, locale);
    TFormMain& lForm = lFixture.Form();
    UserClick(lForm.IconSearch);
    QTRY_VERIFY_WITH_TIMEOUT(lForm.LayoutStatus->isHidden(), 10000);
    QTest::qWait(400);
    const QPixmap lPicture = lForm.grab();
    QCOMPARE(lPicture.devicePixelRatio(), Scale());
    QCOMPARE(lPicture.size(), lForm.size() * Scale());
    QVERIFY(lPicture.save(ScreenshotPath(language)));
    for (const TText* lLabel : ShownLabels(lForm))
      QVERIFY2(!lLabel->IsElided(), qPrintable(lLabel->objectName() + ": " + lLabel->text()));
  }
};

// The scale is read once, by the application: it is set before there is one.
int main(int aArgc, char** aArgv) {
  if (!qEnvironmentVariableIsSet("QT_SCALE_FACTOR"))
    qputenv("QT_SCALE_FACTOR", DefaultScale);
  QApplication lApplication(aArgc, aArgv);
  TestFormMainHighDpi lTest;
  return QTest::qExec(&lTest, aArgc, aArgv);
}

#include "test_form_main_high_dpi.moc"
