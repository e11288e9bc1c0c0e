// The window's side panels as the user meets them: the reboot prompt at start-up and its
// answers, commit and reboot, the reboot icon, Escape, an update's details and the about links.

#include "catalogue_server.h"
#include "form_main_window.h"
#include "list_test_support.h"
#include "log_lines.h"

#include "lang/project_info.h"
#include "ui/controls/link_text.h"
#include "ui/controls/selectable_text.h"
#include "ui/lists/item_data_keys.h"
#include "ui/panels/frame_panel_donate.h"
#include "ui/panels/frame_panel_information.h"
#include "ui/panels/frame_side_panel.h"

#include <QLineEdit>

namespace {

constexpr int WaitLimit = 10000;
const QJsonObject RebootPending{{"agent", QJsonObject{{"rebootRequired", true}}}};

TFrameSidePanel* WaitForPanel(TFormMain& aForm) {
  if (!QTest::qWaitFor([&aForm] { return !ShownPanels(aForm).isEmpty(); }, WaitLimit))
    return nullptr;
  return ShownPanels(aForm).last();
}

bool NoPanelLeft(TFormMain& aForm) {
  return QTest::qWaitFor(
      [&aForm] { return aForm.LayoutForm->findChildren<TFrameSidePanel*>().isEmpty(); }, WaitLimit);
}

void PressEscape(TFormMain& aForm, Qt::KeyboardModifiers aModifiers = Qt::NoModifier) {
  QTest::keyClick(&aForm, Qt::Key_Escape, aModifiers);
}

enum TCloser { cReboot, cCancel, cCloseIcon, cEscape };

void Close(TFormMain& aForm, TFrameSidePanel* aPanel, TCloser aCloser) {
  switch (aCloser) {
  case cReboot:
    UserClick(aPanel->findChild<QWidget*>("ButtonReboot"));
    break;
  case cCancel:
    UserClick(aPanel->findChild<QWidget*>("ButtonCancel"));
    break;
  case cCloseIcon:
    UserClick(aPanel->IconHide);
    break;
  case cEscape:
    PressEscape(aForm);
    break;
  }
}

// The log's last line each time the window's status area is hidden, that is, the window goes
// idle.
class TStatusWatch : public QObject {
public:
  explicit TStatusWatch(TWindow& aWindow) : FWindow(aWindow) {
    aWindow.Form().LayoutStatus->installEventFilter(this);
  }
  QStringList LastLinesWhenHidden;

protected:
  bool eventFilter(QObject*, QEvent* aEvent) override {
    if (aEvent->type() == QEvent::Hide)
      LastLinesWhenHidden << FWindow.LogMessages().last();
    return false;
  }

private:
  TWindow& FWindow;
};

// With the restart put off, the offline catalogue is being downloaded, slowly.
void StartCatalogueDownload(TWindow& aWindow) {
  TFormMain& lForm = aWindow.Form();
  PressEscape(lForm);
  QVERIFY(NoPanelLeft(lForm));
  QVERIFY(lForm.IconReboot->isVisible());
  UserClick(lForm.CheckBoxOfflineMode);
  UserClick(lForm.IconSearch);
  QVERIFY(QTest::qWaitFor([&] { return lForm.LayoutStatus->isHidden(); }, WaitLimit));
  TListBoxItem* lCatalogue = nullptr;
  for (int i = 0; i < lForm.ListBoxWindowsUpdate->Count(); ++i)
    if (lForm.Engine().OfferedFile(lForm.ListBoxWindowsUpdate->ItemByIndex(i)->TagString()))
      lCatalogue = lForm.ListBoxWindowsUpdate->ItemByIndex(i);
  QVERIFY(lCatalogue);
  UserTick(lForm.ListBoxWindowsUpdate, lCatalogue);
  UserClick(lForm.IconDownload);
  QVERIFY(QTest::qWaitFor([&] { return lForm.TextStatus->text().contains('%'); }, WaitLimit));
}

// The machine on which a panel of this type opens as the user meets it: a pending restart at
// start-up, an installation that needs one.
QJsonObject MachineFor(TSidePanelType aType) {
  if (aType == sptRebootNoSearch)
    return RebootPending;
  if (aType == sptReboot)
    return WithUpdates(
        {{1, {{"downloaded", true}, {"outcome", QJsonObject{{"installRebootRequired", true}}}}}});
  return {};
}

// Opens a panel of this type as the user does: installs an update that needs a restart, opens
// an update's details, the donation link, the rules icon; the start-up prompts (a pending restart,
// the administrator's rights) open by themselves.
void OpenPanel(TWindow& aWindow, TSidePanelType aType) {
  TFormMain& lForm = aWindow.Form();
  switch (aType) {
  case sptRebootNoSearch:
  case sptElevation:
    break;
  case sptReboot:
    QVERIFY(aWindow.Search());
    aWindow.Tick({1});
    UserClick(lForm.IconInstall);
    break;
  case sptUpdateInfo: {
    QVERIFY(aWindow.Search());
    TListBoxItem* lItem = aWindow.Item(lForm.ListBoxWindowsUpdate, 1);
    UserClick(
        lForm.ListBoxWindowsUpdate->ItemWidget(lItem)->findChild<QWidget*>("icon_information"));
    break;
  }
  case sptDonate:
    UserClick(lForm.TextDonate);
    break;
  case sptRules:
    UserClick(lForm.IconRules);
    break;
  }
}

} // namespace

class TestFormMainPanels : public QObject {
  Q_OBJECT

private slots:
  // Every way of closing every kind of panel, and what the window does then: commit and restart,
  // or show the reboot icon and search again or go idle; details, donations and rules ask nothing.
  void ClosingAPanel_data() {
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("closer");
    QTest::addColumn<bool>("restarts");
    QTest::addColumn<bool>("rebootIcon");
    QTest::addColumn<bool>("searches");
    for (const auto& [lType, lName] :
         {std::pair{sptReboot, "reboot"}, std::pair{sptRebootNoSearch, "reboot, no search"}}) {
      const bool lSearches = lType == sptReboot;
      QTest::addRow("%s: Reboot", lName) << int(lType) << int(cReboot) << true << false << false;
      QTest::addRow("%s: Cancel", lName)
          << int(lType) << int(cCancel) << false << true << lSearches;
      QTest::addRow("%s: close icon", lName)
          << int(lType) << int(cCloseIcon) << false << true << lSearches;
      QTest::addRow("%s: Escape", lName)
          << int(lType) << int(cEscape) << false << true << lSearches;
    }
    for (const auto& [lType, lName] :
         {std::pair{sptUpdateInfo, "information"}, std::pair{sptDonate, "donation"},
          std::pair{sptRules, "rules"}}) {
      QTest::addRow("%s: close icon", lName)
          << int(lType) << int(cCloseIcon) << false << false << false;
      QTest::addRow("%s: Escape", lName) << int(lType) << int(cEscape) << false << false << false;
    }
  }

  void ClosingAPanel() {
    QFETCH(int, type);
    QFETCH(int, closer);
    QFETCH(bool, restarts);
    QFETCH(bool, rebootIcon);
    QFETCH(bool, searches);
    TWindow lWindow(MachineFor(TSidePanelType(type)));
    TFormMain& lForm = lWindow.Form();
    OpenPanel(lWindow, TSidePanelType(type));
    TFrameSidePanel* lPanel = WaitForPanel(lForm);
    QVERIFY(lPanel);
    QCOMPARE(Tag(lPanel), type);
    const int lStart = lWindow.LogMessages().size();

    Close(lForm, lPanel, TCloser(closer));
    QVERIFY(NoPanelLeft(lForm));
    QVERIFY(QTest::qWaitFor([&] { return lForm.LayoutStatus->isHidden(); }, WaitLimit));
    const QStringList lNew = lWindow.LogMessages().mid(lStart);
    QCOMPARE(lWindow.Machine().RestartCount(), restarts ? 1 : 0);
    if (restarts)
      QCOMPARE(lNew, QStringList({CommitLine + " Succeeded", RebootLine}));
    QCOMPARE(lForm.IconReboot->isVisible(), rebootIcon);
    QCOMPARE(lNew.contains(SearchLine + " Succeeded"), searches);
    if (!restarts && !searches)
      QCOMPARE(lNew, QStringList());
    QVERIFY(lForm.IconSearch->isEnabled());
  }

  void RebootEndsThePendingRestart() {
    TWindow lWindow(RebootPending);
    QCOMPARE(lWindow.LogMessages().last(), "Requires a system reboot to complete");
    UserClick(WaitForPanel(lWindow.Form())->findChild<QWidget*>("ButtonReboot"));
    QVERIFY(QTest::qWaitFor([&] { return lWindow.Machine().RestartCount() == 1; }, WaitLimit));
    lWindow.DestroyForm();
    TFormMain lNext({QStringLiteral("corvalle")});
    lNext.show();
    QVERIFY(lNext.Engine().Initialized());
    QTest::qWait(TFrameSidePanel::SlideMs);
    QVERIFY(lNext.LayoutForm->findChildren<TFrameSidePanel*>().isEmpty());
  }

  // Escape with a modifier does nothing; alone it closes the panel, does nothing more while the
  // panel slides out, and clears the filter once no panel is left.
  void EscapeIsThePanelsWhileOneIsThere() {
    TWindow lWindow(RebootPending);
    TFormMain& lForm = lWindow.Form();
    TFrameSidePanel* lPanel = WaitForPanel(lForm);
    UserType(lForm.EditFilter, "KB");
    for (const Qt::KeyboardModifier lModifier :
         {Qt::ShiftModifier, Qt::ControlModifier, Qt::AltModifier})
      PressEscape(lForm, lModifier);
    QVERIFY(lPanel->IsShowed() && !lPanel->IsClosing());
    QCOMPARE(lForm.EditFilter->text(), "KB");
    PressEscape(lForm);
    QVERIFY(lPanel->IsClosing());
    QCOMPARE(lForm.EditFilter->text(), "KB");
    // While the panel slides out, Escape is still the panel's.
    PressEscape(lForm);
    QVERIFY(!lForm.LayoutForm->findChildren<TFrameSidePanel*>().isEmpty());
    QCOMPARE(lForm.EditFilter->text(), "KB");
    QVERIFY(NoPanelLeft(lForm));
    PressEscape(lForm);
    QCOMPARE(lForm.EditFilter->text(), "");
  }

  // A caption longer than its button's size widens the button rather than being cut off: the
  // Russian prompt's "Перезагрузить". The buttons keep their height and at least their width.
  void ThePromptsButtonsShowTheirWholeCaptions() {
    TFormMainFixture lFixture(RebootPending, QStringLiteral("window.json"),
                              {QStringLiteral("corvalle")}, {},
                              QLocale(QLocale::Russian, QLocale::Russia));
    TFrameSidePanel* lPanel = WaitForPanel(lFixture.Form());
    QVERIFY(lPanel);
    QCOMPARE(lPanel->findChild<TButton_*>("ButtonReboot")->Text(), "Перезагрузить");
    for (const char* lName : {"ButtonReboot", "ButtonCancel"}) {
      auto* lButton = lPanel->findChild<TButton_*>(lName);
      const auto* lCaption = lButton->findChild<TText*>("Text");
      QVERIFY2(lCaption->width() >= lCaption->sizeHint().width(), lName);
      QVERIFY2(lButton->rect().contains(lCaption->geometry()), lName);
      QVERIFY2(lButton->width() >= 120 && lButton->height() == 32, lName);
      QVERIFY2(lPanel->rect().contains(lButton->mapTo(lPanel, lButton->rect().bottomRight())),
               lName);
    }
  }

  void AFailingCommitRestartsNothing() {
    TWindow lWindow(TMachineFixture::Merge(
        RebootPending, TMachineFixture::Fault("IUpdateInstaller.Commit", "0x80070005")));
    TFormMain& lForm = lWindow.Form();
    const int lStart = lWindow.LogMessages().size();
    UserClick(WaitForPanel(lForm)->findChild<QWidget*>("ButtonReboot"));
    QVERIFY(NoPanelLeft(lForm));
    const QStringList lNew = lWindow.LogMessages().mid(lStart);
    QCOMPARE(lNew.size(), 1);
    QVERIFY2(lNew[0].startsWith(CommitLine + " Failed") && lNew[0].contains("0x80070005"),
             qPrintable(lNew[0]));
    QCOMPARE(lWindow.Machine().RestartCount(), 0);
    QVERIFY(lForm.LayoutStatus->isHidden());
    QVERIFY(lForm.IconSearch->isEnabled());
  }

  // A window without an administrator's rights says so at start-up and offers to start again as
  // one. A simulated machine can't: the log says so, and the window stays and searches.
  void AWindowWithoutRightsOffersToStartAsAdministrator() {
    TWindow lWindow({{"os", QJsonObject{{"elevated", false}}}});
    TFormMain& lForm = lWindow.Form();
    QVERIFY(lWindow.LogMessages().contains("Running without an administrator's rights: updates can "
                                           "be searched for and shown, not changed"));
    TFrameSidePanel* lPanel = WaitForPanel(lForm);
    QVERIFY(lPanel);
    QCOMPARE(Tag(lPanel), int(sptElevation));
    UserClick(lPanel->findChild<QWidget*>("ButtonReboot"));
    QVERIFY(NoPanelLeft(lForm));
    QCOMPARE(lWindow.LogMessages().last(),
             "Starting as administrator... 0x00000032 The request is not supported");
    QVERIFY(lForm.isVisible());
    QVERIFY(lWindow.Search());
  }

  // A process without the right to shut the system down can't restart it: the reboot line says
  // why and the window goes back to work.
  void ARefusedRestartSaysWhy() {
    TWindow lWindow(
        TMachineFixture::Merge(RebootPending, {{"os", QJsonObject{{"elevated", false}}}}));
    TFormMain& lForm = lWindow.Form();
    const int lStart = lWindow.LogMessages().size();
    UserClick(WaitForPanel(lForm)->findChild<QWidget*>("ButtonReboot"));
    QVERIFY(NoPanelLeft(lForm));
    const QStringList lNew = lWindow.LogMessages().mid(lStart);
    QCOMPARE(lNew.size(), 2);
    QCOMPARE(lNew[0], CommitLine + " Succeeded");
    QVERIFY2(lNew[1].startsWith(RebootLine + " 0x00000514"), qPrintable(lNew[1]));
    QCOMPARE(lWindow.Machine().RestartCount(), 0);
    QVERIFY(lForm.LayoutStatus->isHidden());
    QVERIFY(lForm.IconSearch->isEnabled());
  }

  void TheRebootIconCancelsARunningDownloadFirst() {
    TWindow lWindow(RebootPending);
    TFormMain& lForm = lWindow.Form();
    const TCatalogueServer lServer(lWindow, 2000);
    StartCatalogueDownload(lWindow);

    UserClick(lForm.IconReboot);
    QCOMPARE(lWindow.Machine().RestartCount(), 1);
    QVERIFY(QTest::qWaitFor(
        [&] { return lWindow.LogMessages().contains("Downloading updates... Aborted"); },
        WaitLimit));
    const QStringList lLog = lWindow.LogMessages();
    // The cancel is asked for first; the download reports its end after the restart was asked
    // for, which on a real machine ends the program.
    QCOMPARE(
        lLog.mid(lLog.indexOf(CommitLine + " Succeeded")),
        QStringList({CommitLine + " Succeeded", RebootLine, "Downloading updates... Aborted"}));
  }

  // A refused restart leaves the window as it was: busy until the download cancelled for the
  // restart has ended, which alone makes it idle.
  void ARefusedRestartLeavesTheCancelledDownloadToEnd() {
    TWindow lWindow(
        TMachineFixture::Merge(RebootPending, {{"os", QJsonObject{{"elevated", false}}}}));
    TFormMain& lForm = lWindow.Form();
    const TCatalogueServer lServer(lWindow, 2000);
    StartCatalogueDownload(lWindow);

    TStatusWatch lWatch(lWindow);
    UserClick(lForm.IconReboot);
    QVERIFY(QTest::qWaitFor([&] { return lForm.LayoutStatus->isHidden(); }, WaitLimit));
    const QStringList lLog = lWindow.LogMessages();
    QVERIFY2(lLog[lLog.size() - 2].startsWith(RebootLine + " 0x00000514"),
             qPrintable(lLog.join('\n')));
    QCOMPARE(lWatch.LastLinesWhenHidden, QStringList{"Downloading updates... Aborted"});
    QVERIFY(lForm.IconSearch->isEnabled());
    QCOMPARE(lWindow.Machine().RestartCount(), 0);
  }

  void TheInformationIconShowsTheUpdatesDetails() {
    TWindow lWindow;
    TFormMain& lForm = lWindow.Form();
    QVERIFY(lWindow.Search());
    TListBoxItem* lItem = lWindow.Item(lForm.ListBoxWindowsUpdate, 3);
    UserClick(
        lForm.ListBoxWindowsUpdate->ItemWidget(lItem)->findChild<QWidget*>("icon_information"));
    TFrameSidePanel* lPanel = WaitForPanel(lForm);
    QVERIFY(lPanel);
    QCOMPARE(lPanel->TextHeaderTitle->text(), "Update information");
    auto* lValue = lPanel->findChild<TSelectableText*>("TextValue");
    QCOMPARE(lValue->Text(), lWindow.Update(3)->Title());

    // The panel follows the window at 0.7 of its layout, flush right and centred.
    lForm.resize(1400, 760);
    const QSize lLayout = lForm.LayoutForm->size();
    const QSize lSize(qRound(lLayout.width() * 0.7), qRound(lLayout.height() * 0.7));
    QTRY_COMPARE(lPanel->geometry(),
                 QRect(QPoint(lLayout.width() - lSize.width(),
                              qRound(lLayout.height() / 2.0 - lSize.height() / 2.0)),
                       lSize));
  }

  void TheAboutLinks() {
    TAddressCatcher lCatcher;
    TWindow lWindow;
    TFormMain& lForm = lWindow.Form();
    UserClick(lForm.TextVersion);
    QCOMPARE(lCatcher.Opened, QStringList{ProjectInfo::HomePage});
    UserClick(lForm.TextDonate);
    TFrameSidePanel* lPanel = WaitForPanel(lForm);
    QVERIFY(qobject_cast<TFramePanelDonate*>(lPanel->Content()));
    QCOMPARE(lPanel->TextHeaderTitle->text(), "Donate");
    UserClick(lPanel->findChild<TLinkText*>("TextPayPalEUR"));
    QCOMPARE(lCatcher.Opened.last(), ProjectInfo::DonatePayPalEUR);
  }

  // A link the desktop can't open (the offscreen desktop opens none) is told in the log: the
  // window's own link and a row's KB link alike.
  void LinksTheDesktopCannotOpenAreLogged() {
    TWindow lWindow;
    TFormMain& lForm = lWindow.Form();
    QVERIFY(lWindow.Search());
    const int lBefore = lWindow.LogMessages().size();
    UserClick(lForm.TextVersion);
    TListBox* lList = lForm.ListBoxWindowsUpdate;
    UserClick(lList->ItemWidget(lWindow.Item(lList, 1))->findChild<QWidget*>("text_kb"));
    QCOMPARE(lWindow.LogMessages().mid(lBefore),
             QStringList({"Could not open " + ProjectInfo::HomePage,
                          "Could not open https://support.microsoft.com/help/5000001"}));
  }
};

QTEST_MAIN(TestFormMainPanels)
#include "test_form_main_panels.moc"
