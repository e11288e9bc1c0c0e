// No agent failure ends the program or leaves the window stuck: for every command the window
// offers and every agent member that command reaches, the member is made to fail once the user
// is ready to give the command, and the command is given as the user gives it. The program goes
// on, the log names the failure's code, and the window takes the next command.

#include "form_main_window.h"
#include "test_shard.h"

#include "sim/simulated_programs.h"
#include "ui/lists/item_parts.h"
#include "ui/panels/frame_side_panel.h"

#include <QComboBox>
#include <QJsonArray>
#include <algorithm>

namespace {

constexpr int WaitLimit = 10000;
const QString FaultCode = QStringLiteral("0x8024FFFE");
const QJsonObject RestartPending{{"agent", QJsonObject{{"rebootRequired", true}}}};
const QJsonObject WithoutWusa{{"os", QJsonObject{{"wusaPresent", false}}}};
// Jobs slow enough that every progress report reaches an update under way, so that a command
// reaches the same members each time it is given.
const QJsonObject Paced{{"timing", QJsonObject{{"timeScale", 1},
                                               {"searchSeconds", 0},
                                               {"downloadBytesPerSecond", 4194304},
                                               {"installSecondsPerUpdate", 0.2},
                                               {"uninstallSecondsPerUpdate", 0.2}}}};

using TStep = std::function<void(TWindow&)>;

// A command as the user gives it: the machine it is given on (changes to tests/data/window.json),
// what the user does first, and the command itself. A few reach no agent member at all.
struct TCommand {
  QString Name;
  QJsonObject Machine;
  TStep Prepare;
  TStep Give;
  bool ReachesAgent = true;
};

TFrameSidePanel* Panel(TFormMain& aForm) {
  return aForm.LayoutForm->findChild<TFrameSidePanel*>();
}

void Searched(TWindow& aWindow) {
  QVERIFY(aWindow.Search());
}

// Searched, then the list its button shows, with these updates ticked.
TStep Ticked(const char* aListButton, const QList<int>& aUpdates) {
  return [aListButton, aUpdates](TWindow& aWindow) {
    Searched(aWindow);
    UserClick(Button(aWindow.Form(), aListButton));
    aWindow.Tick(aUpdates);
  };
}

// The restart pending at start is put off with the prompt's Cancel.
void PromptDeclined(TWindow& aWindow) {
  QVERIFY(QTest::qWaitFor([&] { return !ShownPanels(aWindow.Form()).isEmpty(); }, WaitLimit));
  UserClick(ShownPanels(aWindow.Form()).first()->findChild<QWidget*>("ButtonCancel"));
  QVERIFY(QTest::qWaitFor([&] { return Panel(aWindow.Form()) == nullptr; }, WaitLimit));
}

// An agent too old to use: the window offers its installer alone.
const QJsonObject OutdatedAgent{{"agent", QJsonObject{{"wuapiVersion", "7.5.7600.256"}}}};

// The installer is on disk and its row, checked, is ticked.
void InstallerTicked(TWindow& aWindow) {
  const QString lPath = QDir(aWindow.Folder()).filePath("redist/windowsupdateagent-7.6-x64.exe");
  QDir().mkpath(QFileInfo(lPath).path());
  sim::TSimulatedPrograms::Write(lPath, sim::TSimulatedPrograms::AgentInstaller(0));
  TListBox* lList = aWindow.Form().ListBoxWindowsUpdate;
  QVERIFY(QTest::qWaitFor(
      [&] {
        return lList->Count() == 2 &&
               lList->ItemByIndex(1)->Data(ItemPart::StatusText).toString() != "Initializing";
      },
      WaitLimit));
  UserTick(lList, lList->ItemByIndex(1));
}

// A download of the agent's under way, to cancel.
void DownloadRunning(TWindow& aWindow) {
  Ticked("ButtonWindowsUpdate", {1, 2, 3, 4})(aWindow);
  UserClick(aWindow.Form().IconDownload);
  QVERIFY(
      QTest::qWaitFor([&] { return aWindow.Form().TextStatus->text().contains('%'); }, WaitLimit));
}

void OpenDetails(TWindow& aWindow) {
  TListBox* lList = aWindow.Form().ListBoxWindowsUpdate;
  UserClick(lList->ItemWidget(aWindow.Item(lList, 3))->findChild<QWidget*>("icon_information"));
}

const QList<TCommand>& Commands() {
  static const QList<TCommand> sCommands{
      {"search", {}, [](TWindow&) {}, [](TWindow& aW) { UserClick(aW.Form().IconSearch); }},
      {"download", Paced, Ticked("ButtonWindowsUpdate", {1, 3}),
       [](TWindow& aW) { UserClick(aW.Form().IconDownload); }},
      {"install", Paced, Ticked("ButtonWindowsUpdate", {1, 2, 3, 4}),
       [](TWindow& aW) { UserClick(aW.Form().IconInstall); }},
      {"uninstall",
       {},
       Ticked("ButtonInstalled", {5}),
       [](TWindow& aW) { UserClick(aW.Form().IconUninstall); }},
      {"uninstall by the agent", TMachineFixture::Merge(WithoutWusa, Paced),
       Ticked("ButtonInstalled", {5}), [](TWindow& aW) { UserClick(aW.Form().IconUninstall); }},
      {"hide",
       {},
       Ticked("ButtonWindowsUpdate", {3}),
       [](TWindow& aW) { UserClick(aW.Form().IconShowHide); }},
      {"unhide",
       {},
       Ticked("ButtonHidden", {6}),
       [](TWindow& aW) { UserClick(aW.Form().IconShowHide); }},
      {"details", {}, Searched, OpenDetails},
      {"cancel", Paced, DownloadRunning, [](TWindow& aW) { UserClick(aW.Form().IconCancel); }},
      // The agent is too old to be opened.
      {"the agent's self-update", OutdatedAgent, InstallerTicked,
       [](TWindow& aW) { UserClick(aW.Form().IconInstall); }, false},
      {"reboot", RestartPending, PromptDeclined,
       [](TWindow& aW) { UserClick(aW.Form().IconReboot); }},
      {"install while a restart is pending", RestartPending,
       [](TWindow& aW) {
         PromptDeclined(aW);
         Searched(aW);
         aW.Tick({1});
       },
       [](TWindow& aW) { UserClick(aW.Form().IconInstall); }},
      {"Microsoft Update",
       {},
       [](TWindow&) {},
       [](TWindow& aW) { UserClick(aW.Form().CheckBoxMicrosoftUpdate); }},
      // The policies are the registry's.
      {"include drivers",
       {},
       [](TWindow&) {},
       [](TWindow& aW) { UserClick(aW.Form().CheckBoxIncludeDrivers); },
       false},
      {"automatic updates",
       {},
       [](TWindow&) {},
       [](TWindow& aW) { UserChoose(aW.Form().ComboBoxWindowsUpdateGPO, 2); },
       false},
  };
  return sCommands;
}

// The window has done all the command leads to: the engine is idle, no operation is shown and no
// panel is open or sliding. A prompt is put off with its Cancel and any other panel closed with
// Escape, as a user who wants to go on does. The engine is asked too: what a closing panel starts
// (the search after a restart is put off) may not show yet when a busy machine gets round to
// looking.
bool Settled(TWindow& aWindow) {
  TFormMain& lForm = aWindow.Form();
  const auto lQuiet = [&] {
    if (TFrameSidePanel* lPanel = ShownPanels(lForm).value(0)) {
      QWidget* lCancel = lPanel->findChild<QWidget*>("ButtonCancel");
      if (lCancel && lCancel->isVisible())
        UserClick(lCancel);
      else
        QTest::keyClick(&lForm, Qt::Key_Escape);
      return false;
    }
    return !lForm.Engine().IsBusy() && lForm.LayoutStatus->isHidden() && !Panel(lForm);
  };
  return QTest::qWaitFor(lQuiet, WaitLimit) && (QTest::qWait(20), lQuiet());
}

} // namespace

class TestFormMainFaults : public QObject {
  Q_OBJECT

private slots:
  // The members each command reaches are found by giving it once on a machine that fails
  // nothing, noting every call the program makes.
  void EveryAgentFailureLeavesTheWindowUsable_data() {
    QTest::addColumn<int>("command");
    QTest::addColumn<QString>("member");
    TTestShard lShard;
    for (int i = 0; i < Commands().size(); ++i) {
      const TCommand& lCommand = Commands()[i];
      TWindow lWindow(lCommand.Machine);
      lCommand.Prepare(lWindow);
      const std::shared_ptr<sim::TAgentFaults> lFaults = lWindow.Machine().Machine().AgentFaults();
      lFaults->StartNotingCalls();
      lCommand.Give(lWindow);
      QVERIFY2(Settled(lWindow), qPrintable(lCommand.Name));
      QStringList lMembers = lFaults->TakeNotedCalls().values();
      QVERIFY2(lMembers.isEmpty() != lCommand.ReachesAgent,
               qPrintable(lCommand.Name + ": " + lMembers.join(' ')));
      std::sort(lMembers.begin(), lMembers.end());
      for (const QString& lMember : lMembers)
        if (lShard.TakesNextRow())
          QTest::addRow("%s: %s", qPrintable(lCommand.Name), qPrintable(lMember)) << i << lMember;
    }
  }

  void EveryAgentFailureLeavesTheWindowUsable() {
    QFETCH(int, command);
    QFETCH(QString, member);
    const TCommand& lCommand = Commands()[command];
    TWindow lWindow(lCommand.Machine);
    lCommand.Prepare(lWindow);
    sim::TMachine& lMachine = lWindow.Machine().Machine();
    lMachine.SetFact("faults", TMachineFixture::Fault(member, FaultCode).value("faults"));
    const qsizetype lLogBefore = lWindow.LogMessages().size();

    lCommand.Give(lWindow);
    QVERIFY(Settled(lWindow));
    const QStringList lNewLines = lWindow.LogMessages().mid(lLogBefore);
    QVERIFY2(lNewLines.join('\n').contains(FaultCode), qPrintable(lNewLines.join('\n')));

    lMachine.SetFact("faults", QJsonArray());
    QVERIFY(lWindow.Form().IconSearch->isEnabled());
    QVERIFY(lWindow.Search());
  }

  // Start-up too: each member it reaches fails from the machine's profile. The window opens and
  // tells the code, whatever it can't do without the member.
  void EveryAgentFailureAtStartIsTold_data() {
    QTest::addColumn<QString>("member");
    TWindow lWindow;
    const std::shared_ptr<sim::TAgentFaults> lFaults = lWindow.Machine().Machine().AgentFaults();
    lWindow.Restart([&] { lFaults->StartNotingCalls(); });
    QVERIFY(Settled(lWindow));
    QStringList lMembers = lFaults->TakeNotedCalls().values();
    std::sort(lMembers.begin(), lMembers.end());
    TTestShard lShard;
    for (const QString& lMember : lMembers)
      if (lShard.TakesNextRow())
        QTest::addRow("%s", qPrintable(lMember)) << lMember;
  }

  void EveryAgentFailureAtStartIsTold() {
    QFETCH(QString, member);
    TWindow lWindow(TMachineFixture::Fault(member, FaultCode));
    QVERIFY(Settled(lWindow));
    QVERIFY2(lWindow.LogMessages().join('\n').contains(FaultCode),
             qPrintable(lWindow.LogMessages().join('\n')));
  }
};

QTEST_MAIN(TestFormMainFaults)
#include "test_form_main_faults.moc"
