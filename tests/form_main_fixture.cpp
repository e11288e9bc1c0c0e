#include "form_main_fixture.h"

#include "app/program_units.h"

#include <QDir>
#include <QLocale>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTest>

TFormMainFixture::TFormMainFixture(const QJsonObject& aChanges, const QString& aProfileName,
                                   const QStringList& aArguments, const TFolderWork& aBeforeOpen)
    : FPreviousFolder(QDir::currentPath()) {
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  QDir::setCurrent(FFolder.path());
  FMachine = std::make_unique<TMachineFixture>(aChanges, aProfileName, aBeforeOpen);
  FForm = std::make_unique<TFormMain>(aArguments);
  // Shown, so that its tests can click it as a user does.
  FForm->show();
  QVERIFY(QTest::qWaitForWindowExposed(FForm.get()));
}

TFormMainFixture::~TFormMainFixture() {
  FForm.reset();
  FinalizeUnits();
  QDir::setCurrent(FPreviousFolder);
}

QStringList TFormMainFixture::LogLines() const {
  const QString lText = FForm ? FForm->MemoLog->toPlainText() : QString();
  return lText.isEmpty() ? QStringList() : lText.split(QLatin1Char('\n'));
}

QStringList TFormMainFixture::LogMessages() const {
  static const QRegularExpression sStamp(QStringLiteral("^\\[[^\\]]*\\]: "));
  QStringList lMessages = LogLines();
  for (QString& lLine : lMessages)
    lLine.remove(sStamp);
  return lMessages;
}
