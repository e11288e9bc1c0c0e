// The agent's self-update: an agent of 7.5 or older is offered its standalone installer, which the
// install command downloads when missing, checks for its maker's signature and runs on a worker
// task; its exit code is told, and a restart it needs is offered.

#include "catalogue_server.h"
#include "form_main_window.h"
#include "log_lines.h"

#include "engine/run_and_wait.h"
#include "sim/simulated_programs.h"
#include "texts/update_texts.h"
#include "ui/lists/item_data_keys.h"
#include "ui/lists/item_parts.h"
#include "ui/panels/frame_side_panel.h"

namespace {

// Every wait in these tests gives up after 10000 ms.
constexpr int WaitLimit = 10000;
// The 64-bit installer's file name, which InstallerPath and PlaceInstaller use unless another is
// given.
const QString X64Installer = QStringLiteral("windowsupdateagent-7.6-x64.exe");

// A profile with an agent at version 7.5.7600.256, which must be offered the update. processBits
// is 32 only for "x86" and 64 for every other architecture, and each update's install takes 300
// simulated seconds.
QJsonObject OutdatedAgent(const QString& aArchitecture = QStringLiteral("AMD64")) {
  return {{"agent", QJsonObject{{"wuapiVersion", "7.5.7600.256"}}},
          {"os", QJsonObject{{"architecture", aArchitecture},
                             {"processBits", aArchitecture == "x86" ? 32 : 64}}},
          {"timing", QJsonObject{{"installSecondsPerUpdate", 300}}}};
}

// Installer files live in the "redist" folder under the window's folder.
QString InstallerPath(TWindow& aWindow, const QString& aFileName = X64Installer) {
  return QDir(aWindow.Folder()).filePath(QStringLiteral("redist/") + aFileName);
}

// Creates the redist folder first, then writes the simulated executable under the 64-bit name.
void PlaceInstaller(TWindow& aWindow, const sim::TSimulatedExecutable& aInstaller) {
  QDir().mkpath(QFileInfo(InstallerPath(aWindow)).path());
  sim::TSimulatedPrograms::Write(InstallerPath(aWindow), aInstaller);
}

// The installer's row once the start-up check of its file has ended.
TListBoxItem* CheckedInstallerRow(TWindow& aWindow) {
  TListBox* lList = aWindow.Form().ListBoxWindowsUpdate;
  const bool lChecked = QTest::qWaitFor(
      [&] {
        return lList->Count() == 2 &&
               lList->ItemByIndex(1)->Data(ItemPart::StatusText).toString() != "Initializing";
      },
      WaitLimit);
  return lChecked ? lList->ItemByIndex(1) : nullptr;
}

// Any side panel counts; here one appears when a restart is offered.
bool HasPanel(TFormMain& aForm) {
  return !aForm.findChildren<TFrameSidePanel*>().isEmpty();
}

// Ticks the installer's row, clicks install and waits until the window is idle or prompts.
bool InstallAndWait(TWindow& aWindow) {
  // False when the row never finished its check, before any click is made.
  TListBoxItem* lRow = CheckedInstallerRow(aWindow);
  if (!lRow)
    return false;
  UserTick(aWindow.Form().ListBoxWindowsUpdate, lRow);
  UserClick(aWindow.Form().IconInstall);
  return QTest::qWaitFor(
      [&] { return aWindow.Form().LayoutStatus->isHidden() || HasPanel(aWindow.Form()); },
      WaitLimit);
}

// Reads the agent version the simulated machine records, which a successful install raises to
// 7.6.7600.320.
QString AgentVersion(TWindow& aWindow) {
  return aWindow.Machine().Machine().FactField("agent", "wuapiVersion").toString();
}

} // namespace

class TestFormMainAgentUpdate : public QObject {
  Q_OBJECT

private slots:
  // The architecture alone picks the installer: AMD64 gets the x64 file and x86 the x86 file.
  void TheInstallerSuitsTheArchitecture_data() {
    QTest::addColumn<QString>("architecture");
    QTest::addColumn<QString>("fileName");
    QTest::newRow("64-bit") << "AMD64" << X64Installer;
    QTest::newRow("32-bit") << "x86"
                            << "windowsupdateagent-7.6-x86.exe";
  }
  // The engine finds the offered file by the row's tag string; its path is in redist and its URL
  // ends with the version folder and the file name.
  void TheInstallerSuitsTheArchitecture() {
    QFETCH(QString, architecture);
    QFETCH(QString, fileName);
    TWindow lWindow(OutdatedAgent(architecture));
    TListBoxItem* lRow = CheckedInstallerRow(lWindow);
    QVERIFY(lRow);
    const TOfferedFile* lFile = lWindow.Form().Engine().OfferedFile(lRow->TagString());
    QVERIFY(lFile);
    QCOMPARE(lFile->FilePath, InstallerPath(lWindow, fileName));
    QVERIFY(lFile->Url.endsWith("/7.6.7600.320/" + fileName));
    QVERIFY(
        lWindow.LogMessages().contains("Windows Update Agent needs to be updated to version: 7.6"));
  }

  // The installer's row tells what comes next for the file, with the server's date and size or,
  // when the server can't be asked, those of the copy on disk.
  void TheInstallerCheckShowsOnItsRow_data() {
    // Only the case where the server can't be reached and no copy is on disk ends as "Failed",
    // with a failure line and the progress bar shown; every other case waits for download or
    // install with the bar hidden.
    QTest::addColumn<bool>("served");
    QTest::addColumn<bool>("onDisk");
    QTest::addColumn<QString>("status");
    QTest::addColumn<bool>("failureLine");
    QTest::addColumn<bool>("barShown");
    QTest::newRow("current") << true << true << "Pending for install" << false << false;
    QTest::newRow("missing") << true << false << "Pending for download" << false << false;
    QTest::newRow("unreachable, on disk")
        << false << true << "Pending for install" << false << false;
    QTest::newRow("unreachable, not on disk") << false << false << "Failed" << true << true;
  }
  // ServeFrom points the catalogue at port 1 on this machine, where nothing answers. The window is
  // restarted so the installer's check runs again with the copy placed; the copy gets the served
  // time, so it counts as the current file.
  void TheInstallerCheckShowsOnItsRow() {
    QFETCH(bool, served);
    QFETCH(bool, onDisk);
    QFETCH(QString, status);
    QFETCH(bool, failureLine);
    QFETCH(bool, barShown);
    TCatalogueServer lServer;
    const sim::TSimulatedExecutable lInstaller = sim::TSimulatedPrograms::AgentInstaller(0);
    lServer.ServeInstaller(X64Installer, lInstaller);
    if (!served)
      TCatalogueServer::ServeFrom(QStringLiteral("127.0.0.1:1"));
    TWindow lWindow(OutdatedAgent());
    QVERIFY(CheckedInstallerRow(lWindow));
    lWindow.Restart([&] {
      if (!onDisk)
        return;
      PlaceInstaller(lWindow, lInstaller);
      QVERIFY(TCatalogueServer::SetFileTime(InstallerPath(lWindow), TCatalogueServer::ServedTime));
    });
    TListBoxItem* lRow = CheckedInstallerRow(lWindow);
    QVERIFY(lRow);
    QCOMPARE(lRow->Data(ItemPart::TitleText).toString(), "Windows Update Agent 7.6.7600.320");
    QCOMPARE(lRow->Data(ItemPart::StatusText).toString(), status);
    QCOMPARE(lRow->Data(ItemPart::ProgressVisible).toBool(), barShown);
    // A size can only be shown when the server or the disk copy gave one: the disk copy's size
    // when present, otherwise the served file's.
    if (served || onDisk)
      QCOMPARE(
          lRow->Data(ItemPart::SizeText).toString(),
          FormatSize(
              QFileInfo(onDisk ? InstallerPath(lWindow) : lServer.Installer(X64Installer)).size()));
    QCOMPARE(lWindow.LogMessages().last().startsWith("Failed. "), failureLine);
    QVERIFY(lWindow.Form().LayoutStatus->isHidden());
  }

  // The installer runs with the cancel icon disabled; its exit code's text ends its line, and a
  // restart it asks for is offered.
  void TheExitCodeIsTold_data() {
    // 3010 adds the restart line and panel, and 1603 leaves the agent at 7.5.7600.256; the other
    // two codes raise it to 7.6.7600.320.
    QTest::addColumn<quint32>("exitCode");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("prompt");
    QTest::addColumn<QString>("version");
    QTest::newRow("success") << 0u << "The operation completed successfully" << false
                             << "7.6.7600.320";
    QTest::newRow("restart") << 3010u
                             << "0x00000BC2 The operation succeeded. Restart the system for the "
                                "changes to take effect"
                             << true << "7.6.7600.320";
    QTest::newRow("failure") << 1603u << "0x00000643 The installation ended with a fatal error"
                             << false << "7.5.7600.256";
  }
  // Once two lines have been logged the installer is running, and the cancel icon must be disabled
  // then. After the window goes idle or prompts, the new lines must match exactly, and the panel
  // must be there only when a restart is asked for.
  void TheExitCodeIsTold() {
    QFETCH(quint32, exitCode);
    QFETCH(QString, text);
    QFETCH(bool, prompt);
    QFETCH(QString, version);
    TWindow lWindow(OutdatedAgent());
    PlaceInstaller(lWindow, sim::TSimulatedPrograms::AgentInstaller(exitCode));
    QVERIFY(CheckedInstallerRow(lWindow));
    UserTick(lWindow.Form().ListBoxWindowsUpdate, CheckedInstallerRow(lWindow));
    const int lStart = lWindow.LogMessages().size();
    UserClick(lWindow.Form().IconInstall);
    QVERIFY(QTest::qWaitFor([&] { return lWindow.LogMessages().size() == lStart + 2; }, WaitLimit));
    QVERIFY(!lWindow.Form().IconCancel->isEnabled());
    QVERIFY(QTest::qWaitFor(
        [&] { return lWindow.Form().LayoutStatus->isHidden() || HasPanel(lWindow.Form()); },
        WaitLimit));
    // The install line ends in " Succeeded" for each of the three exit codes; the code's own text
    // goes on the installer's line.
    QStringList lExpected{InstallLine,
                          QStringLiteral("Installing \"%1\"... %2").arg(X64Installer, text),
                          InstallLine + " Succeeded"};
    if (prompt)
      lExpected << "Requires a system reboot to complete";
    QCOMPARE(lWindow.LogMessages().mid(lStart), lExpected);
    QCOMPARE(HasPanel(lWindow.Form()), prompt);
    QCOMPARE(AgentVersion(lWindow), version);
  }

  // A file without its maker's valid signature is never run: it is deleted, so that the next
  // install command downloads it again, and the line says why.
  void AnUntrustedInstallerIsNotRun_data() {
    // Either the signature is removed, or the installer's version setting is changed after
    // signing, so the signature no longer matches its content.
    QTest::addColumn<bool>("changed");
    QTest::addColumn<QString>("why");
    QTest::newRow("unsigned") << false << "0x800B0100 No signature was present in the subject";
    QTest::newRow("changed after signing")
        << true << "0x80096010 The digital signature of the object did not verify";
  }
  // Only the install line and the refusal are logged. The file is deleted, the agent version stays
  // at 7.5.7600.256 and the row's status starts with "Failed".
  void AnUntrustedInstallerIsNotRun() {
    QFETCH(bool, changed);
    QFETCH(QString, why);
    TWindow lWindow(OutdatedAgent());
    sim::TSimulatedExecutable lInstaller = sim::TSimulatedPrograms::AgentInstaller(0);
    if (changed)
      lInstaller.Settings.insert("version", "9.9.9999.999");
    else
      lInstaller.Signature = {};
    PlaceInstaller(lWindow, lInstaller);
    const int lStart = lWindow.LogMessages().size();
    QVERIFY(InstallAndWait(lWindow));
    QCOMPARE(lWindow.LogMessages().mid(lStart),
             QStringList({InstallLine, QStringLiteral("\"%1\" is not run: its signature does not "
                                                      "verify (%2). It will be downloaded again")
                                           .arg(X64Installer, why)}));
    QVERIFY(!QFileInfo::exists(InstallerPath(lWindow)));
    QCOMPARE(AgentVersion(lWindow), "7.5.7600.256");
    QVERIFY(lWindow.Form()
                .ListBoxWindowsUpdate->ItemByIndex(1)
                ->Data(ItemPart::StatusText)
                .toString()
                .startsWith("Failed"));
  }

  // A missing installer is downloaded first, then installed by the same command.
  void AMissingInstallerIsDownloadedFirst() {
    // Nothing is on disk, so one install click must first log the download lines and then the
    // install lines, in that order.
    TCatalogueServer lServer;
    lServer.ServeInstaller(X64Installer, sim::TSimulatedPrograms::AgentInstaller(0));
    TWindow lWindow(OutdatedAgent());
    TListBoxItem* lRow = CheckedInstallerRow(lWindow);
    QVERIFY(lRow);
    UserTick(lWindow.Form().ListBoxWindowsUpdate, lRow);
    const int lStart = lWindow.LogMessages().size();
    UserClick(lWindow.Form().IconInstall);
    QVERIFY(QTest::qWaitFor(
        [&] { return lWindow.LogMessages().contains(InstallLine + " Succeeded"); }, WaitLimit));
    QCOMPARE(lWindow.LogMessages().mid(lStart),
             QStringList({"Downloading updates...", "Downloading updates... Succeeded", InstallLine,
                          QStringLiteral("Installing \"%1\"... The operation completed "
                                         "successfully")
                              .arg(X64Installer),
                          InstallLine + " Succeeded"}));
    QCOMPARE(AgentVersion(lWindow), "7.6.7600.320");
  }

  // Unquoted, a path with blanks would start the program named by its first word.
  void APathWithBlanksIsStartedQuoted() {
    // A program named "agent" exiting with 1603 sits beside the folder "agent setup". If the path
    // were split at the blank, that program would run and 1603 would come back instead of 3010. A
    // program that doesn't exist returns 2.
    TMachineFixture lMachine;
    QTemporaryDir lFolder;
    sim::TSimulatedPrograms::Write(lFolder.filePath("agent"),
                                   sim::TSimulatedPrograms::AgentInstaller(1603));
    QDir().mkpath(lFolder.filePath("agent setup"));
    const QString lInstaller = lFolder.filePath("agent setup/installer.exe");
    sim::TSimulatedPrograms::Write(lInstaller, sim::TSimulatedPrograms::AgentInstaller(3010));
    QCOMPARE(RunAndWait(lInstaller, "/quiet /norestart"), 3010u);
    QCOMPARE(RunAndWait(lFolder.filePath("missing program.exe"), "/quiet"), 2u);
  }
};

// QTEST_MAIN runs the private slots in order; the moc file is included for the class declared in
// this file.
QTEST_MAIN(TestFormMainAgentUpdate)
#include "test_form_main_agent_update.moc"
