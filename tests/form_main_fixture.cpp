#include "form_main_fixture.h"

#include "app/program_units.h"
#include "rules/rule_book.h"

#include <QDir>
#include <QLocale>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QSettings>
#include <QTest>

TFormMainFixture::TFormMainFixture(const QJsonObject& aChanges, const QString& aProfileName,
                                   const QStringList& aArguments, const TFolderWork& aBeforeOpen,
                                   const QLocale& aLocale)
    : FArguments(aArguments), FPreviousFolder(QDir::currentPath()) {
  QLocale::setDefault(aLocale);
  QDir::setCurrent(FFolder.path());
  QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, ConfigFolder());
  // The rules file named for the program is kept in a folder that must exist.
  QDir().mkpath(ConfigFolder());
  qputenv(TRuleBook::FileVariable, RulesFilePath().toLocal8Bit());
  FMachine = std::make_unique<TMachineFixture>(aChanges, aProfileName, aBeforeOpen);
  OpenForm();
}

TFormMainFixture::~TFormMainFixture() {
  FForm.reset();
  FinalizeUnits();
  qunsetenv(TRuleBook::FileVariable);
  QDir::setCurrent(FPreviousFolder);
}

void TFormMainFixture::Restart(const std::function<void()>& aWhileClosed) {
  FForm.reset();
  FinalizeUnits();
  if (aWhileClosed)
    aWhileClosed();
  OpenForm();
}

// Shown, so that its tests can click it as a user does.
void TFormMainFixture::OpenForm() {
  FForm = std::make_unique<TFormMain>(FArguments);
  FForm->show();
  QVERIFY(QTest::qWaitForWindowExposed(FForm.get()));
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
