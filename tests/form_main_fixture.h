#pragma once

#include "app/form_main.h"
#include "machine_fixture.h"

#include <QLocale>
#include <QTemporaryDir>
#include <functional>
#include <memory>

// The main window started on a simulated machine (a profile of tests/data with some fields
// changed), for an English user unless told otherwise, in an empty current directory of its own,
// which also holds the user's configuration folder with the rules file. The program's units end
// with the fixture, as they do when the program ends.
class TFormMainFixture {
public:
  explicit TFormMainFixture(const QJsonObject& aChanges = {},
                            const QString& aProfileName = QStringLiteral("small.json"),
                            const QStringList& aArguments = {QStringLiteral("corvalle")},
                            const TFolderWork& aBeforeOpen = {},
                            const QLocale& aLocale = QLocale(QLocale::English,
                                                             QLocale::UnitedStates));
  ~TFormMainFixture();

  TFormMain& Form() { return *FForm; }
  TMachineFixture& Machine() { return *FMachine; }
  // The current directory of the window.
  QString Folder() const { return FFolder.path(); }
  // The user's configuration folder.
  QString ConfigFolder() const { return FFolder.filePath(QStringLiteral("config")); }
  // The rules file of the window's engine, in the user's configuration folder.
  QString RulesFilePath() const { return FFolder.filePath(QStringLiteral("config/rules.json")); }
  // Destroys the window (its -onclose commands start); the units end later, with the fixture.
  void DestroyForm() { FForm.reset(); }
  // Closes the program and starts it again on the same machine, folders and user; aWhileClosed
  // runs in between.
  void Restart(const std::function<void()>& aWhileClosed = {});

  // The raw lines of the log.
  QStringList LogLines() const;
  // The log lines without their "[time]: " stamp.
  QStringList LogMessages() const;

private:
  void OpenForm();

  QStringList FArguments;
  QTemporaryDir FFolder;
  QString FPreviousFolder;
  std::unique_ptr<TMachineFixture> FMachine;
  std::unique_ptr<TFormMain> FForm;
};
