// The main window's layout and texts, its log, its keys and its end.

#include "form_main_fixture.h"
#include "form_main_window.h"
#include "user_input.h"

#include "lang/project_version.h"
#include "ui/controls/button_control.h"
#include "ui/controls/check_box_control.h"
#include "ui/controls/effects.h"
#include "ui/controls/icon_control.h"
#include "ui/controls/selectable_text.h"
#include "ui/lists/item_templates.h"
#include "ui/lists/item_text.h"
#include "ui/lists/list_box.h"
#include "ui/panels/frame_side_panel.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QComboBox>
#include <QGroupBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProcess>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QTextDocumentFragment>

namespace {

// Builds a profile fragment whose "os" object holds the three version numbers; the fixture merges
// it into its machine profile, so Os(10, 0, 14393) yields {"os": {"major": 10, "minor": 0,
// "build": 14393}} and replaces only the version fields it names.
QJsonObject Os(int aMajor, int aMinor, int aBuild) {
  return {{"os", QJsonObject{{"major", aMajor}, {"minor", aMinor}, {"build", aBuild}}}};
}

// Builds a profile fragment with one registry entry: the key is the Windows policies path with
// aKey appended, so "WindowsUpdate\\AU" gives a key ending in "Windows\\WindowsUpdate\\AU", and
// aValues becomes that key's value list.
QJsonObject PolicyValues(const QString& aKey, const QJsonArray& aValues) {
  return {{"registry",
           QJsonArray{QJsonObject{{"key", "SOFTWARE\\Policies\\Microsoft\\Windows\\" + aKey},
                                  {"values", aValues}}}}};
}

// One registry value of type REG_DWORD, in the shape PolicyValues expects inside its values array.
QJsonObject Dword(const QString& aName, int aData) {
  return {{"name", aName}, {"type", "REG_DWORD"}, {"data", aData}};
}

// findChild searches all descendants by object name, not only direct children. When no control has
// the name, qFatal stops the whole run, so a renamed control fails at once instead of handing a
// null pointer to the caller.
template <class TWidget> TWidget* Find(TFormMain& aForm, const QString& aName) {
  auto* lWidget = aForm.findChild<TWidget*>(aName);
  if (!lWidget)
    qFatal("no control %s", qPrintable(aName));
  return lWidget;
}

// The geometry is relative to the control's parent, not to the window, which is why nested
// controls in the layout rows have small coordinates such as (0, 2).
QRect Geometry(TFormMain& aForm, const QString& aName) {
  return Find<QWidget>(aForm, aName)->geometry();
}

// What a label shows of its text: a label that reads its text as markup shows the markup's text.
QString ShownText(const QLabel* aLabel) {
  // Mirrors the label's own choice: rich text always reads as markup, and auto text does so only
  // when Qt::mightBeRichText guesses that it is. Markup is turned into what is shown, so "<b>A</b>
  // &amp; B" becomes "A & B", while plain text comes back unchanged.
  const bool lMarkup =
      aLabel->textFormat() == Qt::RichText ||
      (aLabel->textFormat() == Qt::AutoText && Qt::mightBeRichText(aLabel->text()));
  return lMarkup ? QTextDocumentFragment::fromHtml(aLabel->text()).toPlainText() : aLabel->text();
}

// What a row part shows.
QString ShownPart(QWidget* aRow, const QString& aPart) {
  // Goes from the row to its TItemText named aPart, then to the first TText inside it, and reads
  // that through ShownText.
  return ShownText(aRow->findChild<TItemText*>(aPart)->findChild<TText*>());
}

// The value an information panel shows in the row of this caption.
QString ShownValue(TFrameSidePanel* aPanel, const QString& aCaption) {
  // Every panel row is a widget named "Row". The first row whose caption matches exactly gives its
  // selectable value, and the "(no row)" text makes a missing caption fail the comparison with a
  // readable value.
  for (QWidget* lRow : aPanel->findChildren<QWidget*>(QStringLiteral("Row")))
    if (lRow->findChild<QLabel*>(QStringLiteral("Caption"))->text() == aCaption)
      return lRow->findChild<TSelectableText*>(QStringLiteral("TextValue"))->Text();
  return QStringLiteral("(no row)");
}

// Waits until the window is exposed, so its layouts have run and geometries and scroll bars have
// their final values.
void Show(TFormMain& aForm) {
  aForm.show();
  QVERIFY(QTest::qWaitForWindowExposed(&aForm));
}

} // namespace

// Each slot builds its own fixture or window, so no form state carries from one test to the next.
class TestFormMain : public QObject {
  Q_OBJECT

private slots:
  // The file dialog is Qt's own, which the tests answer as a user does.
  void initTestCase() { QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs); }

  // The program answers --version and --help without opening a window, so without a display:
  // the version is the one the about line shows, the help names every argument and variable.
  void AnswersWithoutADisplay_data() {
    // With one expected string the whole output must match exactly, trailing newline included;
    // with several, each must appear somewhere in the output.
    QTest::addColumn<QString>("argument");
    QTest::addColumn<QStringList>("told");
    QTest::newRow("version") << "--version"
                             << QStringList{"Corvalle " CORVALLE_PROJECT_VERSION "\n"};
    QTest::newRow("help") << "--help"
                          << QStringList{"--help",
                                         "--version",
                                         "-onclose ",
                                         "--search",
                                         "--exit-if-nothing-to-do",
                                         "CORVALLE_MACHINE",
                                         "CORVALLE_DOWNLOAD_HOST",
                                         "CORVALLE_RULES",
                                         "CORVALLE_SCREENSHOT",
                                         "CORVALLE_QUIT_WHEN_READY"};
  }

  // Removes the variables that pick or reach a display, so a successful run shows that the answer
  // needs no display at all.
  void AnswersWithoutADisplay() {
    QFETCH(QString, argument);
    QFETCH(QStringList, told);
    QProcess lProcess;
    QProcessEnvironment lEnvironment = QProcessEnvironment::systemEnvironment();
    for (const char* lDisplay : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
      lEnvironment.remove(QLatin1String(lDisplay));
    lProcess.setProcessEnvironment(lEnvironment);
    lProcess.start(QStringLiteral(CORVALLE_PROGRAM), {argument});
    QVERIFY(lProcess.waitForFinished());
    const QString lOutput = QString::fromUtf8(lProcess.readAllStandardOutput());
    // The program's standard error becomes the failure message, so a crash or a refused start
    // shows its reason.
    QVERIFY2(lProcess.exitStatus() == QProcess::NormalExit && lProcess.exitCode() == 0,
             lProcess.readAllStandardError().constData());
    // For the version row the output must equal the string exactly; the loop below then also runs
    // over that one string.
    if (told.size() == 1)
      QCOMPARE(lOutput, told.first());
    for (const QString& lWord : std::as_const(told))
      QVERIFY2(lOutput.contains(lWord), qPrintable(lWord + " is missing from:\n" + lOutput));
  }

  // The program itself ends, with exit code 0, when its start-up search finds nothing to
  // install on a machine made with corvalle-sim, as a logon script runs it; and, for timing its
  // start, once the window shows its search's result, whatever it found.
  void ProgramEndsByItself_data() {
    // changes are merged into the window.json profile of the simulated machine, arguments go to
    // the program, and a non-empty variable is set to "1" in its environment.
    QTest::addColumn<QJsonObject>("changes");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("variable");
    QTest::newRow("nothing to install")
        << NothingToInstall() << QStringList{"--exit-if-nothing-to-do"} << QString();
    QTest::newRow("quit when ready")
        << QJsonObject() << QStringList{"--search"} << "CORVALLE_QUIT_WHEN_READY";
  }

  // Writes the merged profile into a temporary folder, has the simulation tool create a machine
  // from it (that call must return 0), then starts the program against that machine and waits for
  // it to end without any input.
  void ProgramEndsByItself() {
    QFETCH(QJsonObject, changes);
    QFETCH(QStringList, arguments);
    QFETCH(QString, variable);
    QTemporaryDir lFolder;
    QFile lProfile(lFolder.filePath("profile.json"));
    QVERIFY(lProfile.open(QIODevice::WriteOnly));
    lProfile.write(
        QJsonDocument(TMachineFixture::Merge(TMachineFixture::ReadData("window.json"), changes))
            .toJson());
    lProfile.close();
    const QString lMachine = lFolder.filePath("machine");
    QCOMPARE(QProcess::execute(CORVALLE_SIM_TOOL,
                               {"create", lMachine, "--profile", lProfile.fileName()}),
             0);
    QProcess lProgram;
    QProcessEnvironment lEnvironment = QProcessEnvironment::systemEnvironment();
    lEnvironment.insert("CORVALLE_MACHINE", lMachine);
    // Points the config folder into the temporary folder, so the settings the program writes stay
    // there and are removed with it.
    lEnvironment.insert("XDG_CONFIG_HOME", lFolder.filePath("config"));
    if (!variable.isEmpty())
      lEnvironment.insert(variable, "1");
    lProgram.setProcessEnvironment(lEnvironment);
    lProgram.setWorkingDirectory(lFolder.path());
    lProgram.start(QStringLiteral(CORVALLE_PROGRAM), arguments);
    // waitForFinished returns false after 60000 ms, so a program that never ends fails the test
    // instead of hanging it.
    QVERIFY(lProgram.waitForFinished(60000));
    QVERIFY2(lProgram.exitStatus() == QProcess::NormalExit && lProgram.exitCode() == 0,
             lProgram.readAllStandardError().constData());
  }

  // ---- Layout ---------------------------------------------------------------------------------

  // Each control in its parent, with the window at its first size and the status area shown.
  void ControlsSitWhereTheWindowPutsThem_data() {
    // Coordinates are in each control's parent. The window's first size is 1200 by 600: the left
    // panel (220) plus the data area (980). The buttons are 36 high with 6 between them: 6 + 36 +
    // 6 = 48 for the second, and the history button sits at 132, one button further, where the
    // hidden list's button takes its place. A width of 0 marks a check box row.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("geometry");
    QTest::newRow("left panel") << "LayoutLeftPanel" << QRect(0, 0, 220, 600);
    QTest::newRow("first button") << "ButtonWindowsUpdate" << QRect(6, 6, 208, 36);
    QTest::newRow("second button") << "ButtonInstalled" << QRect(6, 48, 208, 36);
    QTest::newRow("history button") << "ButtonHistory" << QRect(6, 132, 208, 36);
    QTest::newRow("command icons") << "GridCommandIcons" << QRect(6, 178, 208, 40);
    QTest::newRow("status") << "LayoutStatus" << QRect(6, 222, 208, 30);
    QTest::newRow("status bar") << "ProgressBarStatus" << QRect(0, 2, 188, 12);
    QTest::newRow("status text") << "TextStatus" << QRect(0, 16, 192, 14);
    QTest::newRow("cancel") << "IconCancel" << QRect(192, 0, 16, 16);
    QTest::newRow("search settings") << "GroupBoxSearchSettings" << QRect(6, 372, 208, 152);
    QTest::newRow("services") << "ComboBoxServices" << QRect(0, 0, 196, 22);
    QTest::newRow("last setting") << "CheckBoxOfflineMode" << QRect(0, 100, 0, 24);
    QTest::newRow("automatic updates") << "GroupBoxWindowsUpdateGPO" << QRect(6, 524, 208, 50);
    QTest::newRow("about line") << "LayoutAbout" << QRect(6, 574, 208, 16);
    QTest::newRow("data area") << "LayoutData" << QRect(220, 0, 980, 600);
    QTest::newRow("top panel") << "LayoutTopPanel" << QRect(0, 0, 980, 32);
    QTest::newRow("filter") << "EditFilter" << QRect(810, 6, 160, 22);
    QTest::newRow("magnifier") << "IconEditFilter" << QRect(136, 0, 22, 22);
    QTest::newRow("reboot icon") << "IconReboot" << QRect(780, 6, 22, 22);
    QTest::newRow("list") << "ListBoxWindowsUpdate" << QRect(0, 32, 980, 480);
    QTest::newRow("splitter") << "SplitterData" << QRect(0, 512, 980, 4);
    QTest::newRow("log") << "MemoLog" << QRect(0, 516, 980, 84);
  }

  // The status area and the reboot icon are shown first so that their rows can be measured; the
  // reboot icon starts hidden.
  void ControlsSitWhereTheWindowPutsThem() {
    QFETCH(QString, name);
    QFETCH(QRect, geometry);
    TFormMainFixture lFixture;
    TFormMain& lForm = lFixture.Form();
    Find<QWidget>(lForm, "LayoutStatus")->show();
    Find<QWidget>(lForm, "IconReboot")->show();
    Show(lForm);
    QRect lActual = Geometry(lForm, name);
    // A check box is as wide as its text; only its place and height are the window's.
    if (geometry.width() == 0)
      lActual.setWidth(0);
    QCOMPARE(lActual, geometry);
  }

  // Five equal cells, within a pixel, across the row.
  void CommandIconsShareTheirRow() {
    // 208 / 5 is 41.6, so cells 41 or 42 wide pass. Each cell must start where the previous one
    // ended, the first at 0, and the last must end at 208, so rounding can leave no gap or
    // overlap.
    TFormMainFixture lFixture;
    TFormMain& lForm = lFixture.Form();
    Show(lForm);
    int lRight = 0;
    for (const char* lName :
         {"IconSearch", "IconDownload", "IconInstall", "IconUninstall", "IconShowHide"}) {
      const QRect lCell = Geometry(lForm, lName);
      QCOMPARE(lCell.left(), lRight);
      QVERIFY2(qAbs(lCell.width() - 208 / 5.0) < 1, qPrintable(lName));
      QCOMPARE(lCell.height(), 40);
      lRight = lCell.right() + 1;
    }
    QCOMPARE(lRight, 208);
  }

  // The left panel keeps its width, the log its height; the list takes the rest.
  void WindowResizesItsDataArea() {
    // At the minimum of 750 by 550 the data area gets 750 - 220 = 530 by 550. At 1400 by 800 it is
    // 1180 wide: the log keeps 84 and starts at 800 - 84 = 716, and the list runs from 32 to 712,
    // 680 high, above the 4-pixel splitter.
    TFormMainFixture lFixture;
    TFormMain& lForm = lFixture.Form();
    Show(lForm);
    QCOMPARE(lForm.minimumSize(), QSize(750, 550));
    lForm.resize(750, 550);
    // QTRY waits, because the new geometry is applied only once the resize events have been
    // handled.
    QTRY_COMPARE(Geometry(lForm, "LayoutData"), QRect(220, 0, 530, 550));
    QCOMPARE(Geometry(lForm, "LayoutLeftPanel").width(), 220);
    lForm.resize(1400, 800);
    QTRY_COMPARE(Geometry(lForm, "MemoLog"), QRect(0, 716, 1180, 84));
    QCOMPARE(Geometry(lForm, "ListBoxWindowsUpdate"), QRect(0, 32, 1180, 680));
  }

  // Dragging the splitter shares the height between the list and the log, each keeping 60.
  void SplitterResizesTheLog_data() {
    // The log starts 84 high. Dragging up 100 gives 184. Dragging down 60 would leave 24, so the
    // log stops at its minimum of 60. Dragging up 1000 stops where the list keeps 60: 600 - 32
    // (top panel) - 4 (splitter) - 60 = 504.
    QTest::addColumn<int>("drag");
    QTest::addColumn<int>("logHeight");
    QTest::newRow("up") << -100 << 184;
    QTest::newRow("down to the minimum") << 60 << 60;
    QTest::newRow("up to the list's minimum") << -1000 << 504;
  }

  // The press and the release come from QTest, but the move is built by hand so that its buttons
  // report the left button held, as in a real drag.
  void SplitterResizesTheLog() {
    QFETCH(int, drag);
    QFETCH(int, logHeight);
    TFormMainFixture lFixture;
    TFormMain& lForm = lFixture.Form();
    Show(lForm);
    auto* lSplitter = Find<QWidget>(lForm, "SplitterData");
    QCOMPARE(lSplitter->cursor().shape(), Qt::SizeVerCursor);
    QTest::mousePress(lSplitter, Qt::LeftButton, {}, QPoint(10, 2));
    const QPointF lTo(10, 2 + drag);
    QMouseEvent lMove(QEvent::MouseMove, lTo, lSplitter->mapTo(&lForm, lTo),
                      lSplitter->mapToGlobal(lTo), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(lSplitter, &lMove);
    QTest::mouseRelease(lSplitter, Qt::LeftButton, {}, QPoint(10, 2 + drag));
    QTRY_COMPARE(Geometry(lForm, "MemoLog").height(), logHeight);
    // The splitter must sit directly above the log, with no gap or overlap, after every drag.
    QCOMPARE(Geometry(lForm, "SplitterData").bottom() + 1, Geometry(lForm, "MemoLog").top());
  }

  // ---- Texts and first states -----------------------------------------------------------------

  void ControlsShowTheirTexts_data() {
    // Values are read through QObject::property, so each name must be a declared property: "Text"
    // and "TextCount" of the project's controls, or Qt's windowTitle, title, toolTip,
    // placeholderText and text.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("property");
    QTest::addColumn<QString>("text");
    QTest::newRow("caption") << "FormMain"
                             << "windowTitle"
                             << "Corvalle";
    QTest::newRow("button 1") << "ButtonWindowsUpdate"
                              << "Text"
                              << "Windows Update";
    QTest::newRow("button 2") << "ButtonInstalled"
                              << "Text"
                              << "Installed";
    QTest::newRow("button 3") << "ButtonHidden"
                              << "Text"
                              << "Hidden";
    QTest::newRow("button 4") << "ButtonHistory"
                              << "Text"
                              << "Update History";
    QTest::newRow("count 1") << "ButtonWindowsUpdate"
                             << "TextCount"
                             << "0";
    QTest::newRow("count 3") << "ButtonHidden"
                             << "TextCount"
                             << "0";
    QTest::newRow("setting 1") << "CheckBoxMicrosoftUpdate"
                               << "Text"
                               << "Microsoft Update";
    QTest::newRow("setting 2") << "CheckBoxIncludeSuperseded"
                               << "Text"
                               << "Include superseded";
    QTest::newRow("setting 3") << "CheckBoxIncludeDrivers"
                               << "Text"
                               << "Include drivers";
    QTest::newRow("setting 4") << "CheckBoxOfflineMode"
                               << "Text"
                               << "Offline mode";
    QTest::newRow("select all") << "CheckBoxSelectAll"
                                << "Text"
                                << "Select all";
    QTest::newRow("selected by WU") << "CheckBoxSelectedByWU"
                                    << "Text"
                                    << "Selected by Windows Update";
    QTest::newRow("group 1") << "GroupBoxSearchSettings"
                             << "title"
                             << "Search settings";
    QTest::newRow("group 2") << "GroupBoxWindowsUpdateGPO"
                             << "title"
                             << "Automatic updates";
    QTest::newRow("hint search") << "IconSearch"
                                 << "toolTip"
                                 << "Check for updates (F5)";
    QTest::newRow("hint download") << "IconDownload"
                                   << "toolTip"
                                   << "Download only";
    QTest::newRow("hint install") << "IconInstall"
                                  << "toolTip"
                                  << "Install updates";
    QTest::newRow("hint uninstall") << "IconUninstall"
                                    << "toolTip"
                                    << "Uninstall updates";
    QTest::newRow("hint hide") << "IconShowHide"
                               << "toolTip"
                               << "Hide updates";
    QTest::newRow("hint cancel") << "IconCancel"
                                 << "toolTip"
                                 << "Cancel";
    QTest::newRow("hint reboot") << "IconReboot"
                                 << "toolTip"
                                 << "Reboot now";
    QTest::newRow("filter prompt") << "EditFilter"
                                   << "placeholderText"
                                   << "Find in list";
    QTest::newRow("author") << "TextAuthor"
                            << "text"
                            << "Corvalle";
    QTest::newRow("donate") << "TextDonate"
                            << "text"
                            << "Donate";
    QTest::newRow("version") << "TextVersion"
                             << "text" << QString(CORVALLE_PROJECT_VERSION);
  }

  // The window itself is read directly, because Find searches only among its descendants.
  void ControlsShowTheirTexts() {
    QFETCH(QString, name);
    QFETCH(QString, property);
    QFETCH(QString, text);
    TFormMainFixture lFixture;
    QObject* lControl =
        name == "FormMain" ? &lFixture.Form() : Find<QWidget>(lFixture.Form(), name);
    QCOMPARE(lControl->property(qPrintable(property)).toString(), text);
  }

  // Texts from the agent, a profile or the user show as they are, never read as markup, line
  // breaks included where the place has several lines: a row's title, a group's category, the
  // update's details, a history entry and the log.
  void OutsideTextsShowAsTheyAre() {
    // Every text holds tags or an entity: if any place read it as markup, the tags would vanish
    // and "&amp;" would show as "&", and the comparison below would fail.
    const QString lTitle = QStringLiteral("<b>Security</b> Update A &amp; B (KB5000001)");
    const QString lDescription =
        QStringLiteral("<b>Important:</b> read this first.\n<i>Then</i> the rest.");
    const QString lCategory = QStringLiteral("<i>Security</i> Updates");
    const QString lHistoryTitle = QStringLiteral("<u>Installed</u> Update E");
    // The category is shared by updates 1 and 2, so both fall under one group headed by this
    // category name.
    const QJsonArray lCategories{
        QJsonObject{{"id", "0fa1201d-4330-4fa8-8ae9-b877473b6441"}, {"name", lCategory}}};
    QJsonObject lChanges = WithUpdates(
        {{1, {{"title", lTitle}, {"description", lDescription}, {"categories", lCategories}}},
         {2, {{"categories", lCategories}}}});
    // The history entry refers to update 5 through UpdateId, with a title that also carries a tag.
    lChanges["history"] = QJsonArray{QJsonObject{
        {"date", "2026-10-15T03:12:00Z"}, {"title", lHistoryTitle}, {"updateId", UpdateId(5)}}};
    TWindow lWindow(lChanges);
    TFormMain& lForm = lWindow.Form();
    QVERIFY(lWindow.Search());
    QWidget* lRow =
        lForm.ListBoxWindowsUpdate->ItemWidget(lWindow.Item(lForm.ListBoxWindowsUpdate, 1));
    QVERIFY(lRow);
    // Maps each place to its shown and given texts; they are collected first and checked together
    // at the end.
    QMap<QString, std::pair<QString, QString>> lShownAndGiven;
    lShownAndGiven["row title"] = {ShownPart(lRow, "text_title"), lTitle};
    // The first group, of updates A and B, is headed by their category.
    TListBoxItem* lGroup = lForm.ListBoxWindowsUpdate->ItemByIndex(0);
    QCOMPARE(lGroup->StyleLookup(), item_update_group_style);
    lShownAndGiven["group title"] = {
        ShownPart(lForm.ListBoxWindowsUpdate->ItemWidget(lGroup), "text_title"), lCategory};

    // The information icon opens a side panel. The wait lasts until the last panel reports
    // IsShowed, so its rows have been filled before they are read.
    UserClick(lRow->findChild<QWidget*>("icon_information"));
    QVERIFY(QTest::qWaitFor([&] {
      const auto lPanels = lForm.LayoutForm->findChildren<TFrameSidePanel*>();
      return !lPanels.isEmpty() && lPanels.last()->IsShowed();
    }));
    auto* lPanel = lForm.LayoutForm->findChild<TFrameSidePanel*>();
    lShownAndGiven["details title"] = {ShownValue(lPanel, "Title"), lTitle};
    lShownAndGiven["details description"] = {ShownValue(lPanel, "Description"), lDescription};
    lShownAndGiven["details categories"] = {ShownValue(lPanel, "Categories"), lCategory};
    // Escape closes the panel, and the test waits until no panel remains before it switches to the
    // history list.
    QTest::keyClick(&lForm, Qt::Key_Escape);
    QVERIFY(QTest::qWaitFor([&] { return !lForm.LayoutForm->findChild<TFrameSidePanel*>(); }));

    UserClick(lForm.findChild<TButton_*>("ButtonHistory"));
    TListBox* lHistory = lForm.ListBoxHistory;
    QWidget* lEntry = nullptr;
    // The history list also holds rows of other styles and fills over time, so the wait retries
    // until it finds the first row styled as a history entry.
    QVERIFY(QTest::qWaitFor([&] {
      for (int i = 0; i < lHistory->Count() && !lEntry; ++i)
        if (lHistory->ItemByIndex(i)->StyleLookup() == item_history_style)
          lEntry = lHistory->ItemWidget(lHistory->ItemByIndex(i));
      return lEntry != nullptr;
    }));
    lShownAndGiven["history title"] = {ShownPart(lEntry, "text_title"), lHistoryTitle};

    // AddLogLine puts the time in front, so only the tail of the log, exactly as long as the
    // description, is compared; the newline inside the description must survive as a line break.
    lForm.AddLogLine(lDescription);
    const QString lLog = lForm.MemoLog->toPlainText();
    lShownAndGiven["log"] = {lLog.mid(lLog.size() - lDescription.size()), lDescription};

    // Seven places are expected, so a key that is missing or written twice fails here rather than
    // going unchecked.
    QCOMPARE(lShownAndGiven.size(), 7);
    for (auto lPlace = lShownAndGiven.cbegin(); lPlace != lShownAndGiven.cend(); ++lPlace)
      QVERIFY2(lPlace->first == lPlace->second,
               qPrintable(lPlace.key() + ": " + lPlace->first + " instead of " + lPlace->second));
  }

  void AutomaticUpdatesBoxOffersTheFivePolicies() {
    // With NoAutoUpdate at 0 and AUOptions at 3 the box must select "Download only", its fourth of
    // five entries.
    TFormMainFixture lFixture(PolicyValues(
        "WindowsUpdate\\AU", QJsonArray{Dword("NoAutoUpdate", 0), Dword("AUOptions", 3)}));
    auto* lBox = Find<QComboBox>(lFixture.Form(), "ComboBoxWindowsUpdateGPO");
    QStringList lEntries;
    for (int i = 0; i < lBox->count(); ++i)
      lEntries << lBox->itemText(i);
    QCOMPARE(lEntries, QStringList({"Not configured", "Disabled", "Notification mode",
                                    "Download only", "Other"}));
    QCOMPARE(lBox->currentText(), "Download only");
  }

  // The rows put the dividing line between builds 14392 and 14393. Build 14393 without a policy:
  // checked and enabled. The exclusion policy on the default OS: unchecked but enabled. The same
  // policy on build 14392: unchecked and disabled. Windows 8.1: unchecked and disabled.
  void IncludeDriversFollowsThePolicyWhereWindowsHasIt_data() {
    QTest::addColumn<QJsonObject>("changes");
    QTest::addColumn<bool>("checked");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("Windows 10 1607, no policy") << Os(10, 0, 14393) << true << true;
    QJsonObject lExcluded =
        PolicyValues("WindowsUpdate", QJsonArray{Dword("ExcludeWUDriversInQualityUpdate", 1)});
    QTest::newRow("drivers excluded by policy") << lExcluded << false << true;
    // Copies in only the inner "os" object, so this profile keeps the policy and changes the OS
    // version beside it.
    lExcluded.insert("os", Os(10, 0, 14392).value("os"));
    QTest::newRow("build 14392") << lExcluded << false << false;
    QTest::newRow("Windows 8.1") << Os(6, 3, 9600) << false << false;
  }

  // Checked() is the project check box's own state; isEnabled() is Qt's, and is read without
  // showing the window.
  void IncludeDriversFollowsThePolicyWhereWindowsHasIt() {
    QFETCH(QJsonObject, changes);
    QFETCH(bool, checked);
    QFETCH(bool, enabled);
    TFormMainFixture lFixture(changes);
    auto* lCheckBox = Find<TCheckBox_>(lFixture.Form(), "CheckBoxIncludeDrivers");
    QCOMPARE(lCheckBox->Checked(), checked);
    QCOMPARE(lCheckBox->isEnabled(), enabled);
  }

  // At start the first section button is the only one selected, its list is the one shown, the
  // other three lists are hidden and the reboot icon is hidden until needed.
  void WindowStartsOnTheWindowsUpdateList() {
    TFormMainFixture lFixture;
    TFormMain& lForm = lFixture.Form();
    QVERIFY(Find<TButton_>(lForm, "ButtonWindowsUpdate")->Selected());
    for (const char* lName : {"ButtonInstalled", "ButtonHidden", "ButtonHistory"})
      QVERIFY(!Find<TButton_>(lForm, lName)->Selected());
    QCOMPARE(lForm.ShownListBox(), Find<TListBox>(lForm, "ListBoxWindowsUpdate"));
    for (const char* lName : {"ListBoxInstalled", "ListBoxHidden", "ListBoxHistory"})
      QVERIFY(Find<QWidget>(lForm, lName)->isHidden());
    QVERIFY(Find<QWidget>(lForm, "IconReboot")->isHidden());
  }

  // The two links of the about line glow while the mouse is over them.
  void LinksGlowUnderTheMouse() {
    // Enter and leave events are sent straight to each link, so the real mouse pointer plays no
    // part. The glow is 0 at rest, 0.2 while hovered and 0 again after leaving.
    TFormMainFixture lFixture;
    for (const char* lName : {"TextDonate", "TextVersion"}) {
      auto* lLink = Find<QWidget>(lFixture.Form(), lName);
      auto* lGlow = qobject_cast<TGlowEffect*>(lLink->graphicsEffect());
      QVERIFY(lGlow);
      QCOMPARE(lLink->cursor().shape(), Qt::PointingHandCursor);
      QCOMPARE(lGlow->Opacity(), 0.0);
      QEnterEvent lEnter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
      QCoreApplication::sendEvent(lLink, &lEnter);
      QCOMPARE(lGlow->Opacity(), 0.2);
      QCOMPARE(lGlow->GlowColor(), QColor::fromRgba(0xFF003E92));
      QEvent lLeave(QEvent::Leave);
      QCoreApplication::sendEvent(lLink, &lLeave);
      QCOMPARE(lGlow->Opacity(), 0.0);
    }
  }

  // ---- The log --------------------------------------------------------------------------------

  void LogLineCarriesTheTimeAndMessage() {
    // AddLogLine returns the new line's index, which equals the count of lines before it: with 3
    // lines already, it returns 3.
    TFormMainFixture lFixture;
    TFormMain& lForm = lFixture.Form();
    const int lBefore = lFixture.LogLines().size();
    QCOMPARE(lForm.AddLogLine("Searching for updates..."), lBefore);
    // The user's long time format, here the English of the United States, without its zone.
    QVERIFY2(QRegularExpression(R"(^\[\d{1,2}:\d\d:\d\d [AP]M\]: Searching for updates\.\.\.$)")
                 .match(lFixture.LogLines().last())
                 .hasMatch(),
             qPrintable(lFixture.LogLines().last()));
  }

  // Text appended to a line index joins that line after one blank, in the order given. Indexes
  // below 0, just past the last line, or far beyond it change nothing. mid(lFirst) keeps only the
  // two lines added here.
  void TextsAppendedToOneLineFollowItInOrder() {
    TFormMainFixture lFixture;
    TFormMain& lForm = lFixture.Form();
    const int lFirst = lForm.AddLogLine("Downloading updates...");
    const int lSecond = lForm.AddLogLine("Installing updates...");
    lForm.Engine().Log().Append(lFirst, "Succeeded");
    lForm.Engine().Log().Append(lFirst, "(twice)");
    for (const int lIndex : {-1, lSecond + 1, 1000})
      lForm.Engine().Log().Append(lIndex, "nowhere");
    QCOMPARE(lFixture.LogMessages().mid(lFirst),
             QStringList({"Downloading updates... Succeeded (twice)", "Installing updates..."}));
  }

  // A long new line is shown from its start, at the end of the log.
  void NewLineIsShownFromItsStart() {
    // After 20 lines of more than 300 characters each, the cursor must sit at the start of the
    // last block, the horizontal scroll must stay at 0 so the line's start is in view, and the
    // vertical scroll must reach its end; QTRY waits for the scroll range to update after layout.
    TFormMainFixture lFixture;
    TFormMain& lForm = lFixture.Form();
    Show(lForm);
    auto* lMemo = Find<QPlainTextEdit>(lForm, "MemoLog");
    for (int i = 0; i < 20; ++i)
      lForm.AddLogLine(QString("line %1 ").arg(i) + QString(300, 'x'));
    QCOMPARE(lMemo->textCursor().blockNumber(), lMemo->document()->blockCount() - 1);
    QCOMPARE(lMemo->textCursor().positionInBlock(), 0);
    QCOMPARE(lMemo->horizontalScrollBar()->value(), 0);
    QTRY_COMPARE(lMemo->verticalScrollBar()->value(), lMemo->verticalScrollBar()->maximum());
  }

  // The log's menu selects all of it and copies the selection.
  void LogMenuSelectsAndCopies() {
    // WhenShown is set up before each right click, so its handler answers the menu that click
    // opens. Two menus are needed: the first selects all of the log, the second copies, and the
    // clipboard must then hold the whole plain text.
    TFormMainFixture lFixture;
    TFormMain& lForm = lFixture.Form();
    lForm.AddLogLine("Searching for updates...");
    WhenShown<QMenu>([](QMenu* aMenu) { UserChooseEntry(aMenu, "Select All"); });
    UserRightClick(lForm.MemoLog);
    WhenShown<QMenu>([](QMenu* aMenu) { UserChooseEntry(aMenu, "Copy"); });
    UserRightClick(lForm.MemoLog);
    QCOMPARE(QGuiApplication::clipboard()->text(), lForm.MemoLog->toPlainText());
  }

  // Saved through the log's menu, the file holds exactly the log's text, in UTF-8.
  void SaveLogAsWritesTheLog() {
    // The line holds non-Latin letters and quotes, so a file written in any encoding other than
    // UTF-8 would not decode back to the same text. Reading in text mode makes line endings match
    // the plain text.
    TFormMainFixture lFixture;
    TFormMain& lForm = lFixture.Form();
    lForm.AddLogLine("Установка \"KB5000001\"... Завершено");
    const QString lPath = QDir(lFixture.Folder()).filePath("saved-log.txt");
    WhenShown<QMenu>([](QMenu* aMenu) { UserChooseEntry(aMenu, "Save log as…"); });
    WhenShown<QFileDialog>([&](QFileDialog* aDialog) { UserNameFile(aDialog, lPath); });
    UserRightClick(lForm.MemoLog);
    QFile lFile(lPath);
    QVERIFY(lFile.open(QIODevice::ReadOnly | QIODevice::Text));
    QCOMPARE(QString::fromUtf8(lFile.readAll()), lForm.MemoLog->toPlainText());
  }

  // A file that can't be written, here in a folder that doesn't exist, is told in a message box;
  // the log keeps every line.
  void FailedSaveSaysSoAndKeepsTheLog() {
    // The folder in the path does not exist, so the save must fail. The message label is read
    // through ShownText, so a box that read the path as markup would lose its tags and fail
    // startsWith.
    TFormMainFixture lFixture;
    TFormMain& lForm = lFixture.Form();
    lForm.AddLogLine("Searching for updates...");
    const QString lLog = lForm.MemoLog->toPlainText();
    // A name that looks like markup shows as it is.
    const QString lPath = QDir(lFixture.Folder()).filePath("no such <b>folder</b>/log.txt");
    QString lMessage;
    WhenShown<QMenu>([](QMenu* aMenu) { UserChooseEntry(aMenu, "Save log as…"); });
    WhenShown<QFileDialog>([&](QFileDialog* aDialog) { UserNameFile(aDialog, lPath); });
    WhenShown<QMessageBox>([&](QMessageBox* aBox) {
      lMessage = ShownText(aBox->findChild<QLabel*>("qt_msgbox_label"));
      UserClick(aBox->button(QMessageBox::Ok));
    });
    UserRightClick(lForm.MemoLog);
    // The path must appear with native separators, as the message shows it, followed by ": ".
    QVERIFY2(
        lMessage.startsWith("Could not save the log to " + QDir::toNativeSeparators(lPath) + ": "),
        qPrintable(lMessage));
    // Some reason must follow the first ": ", so an empty error text fails.
    QVERIFY(lMessage.size() > lMessage.indexOf(": ") + 2);
    QVERIFY(!QFileInfo::exists(lPath));
    QCOMPARE(lForm.MemoLog->toPlainText(), lLog);
  }

  // ---- Keys -----------------------------------------------------------------------------------

  void CtrlShiftLExportsTheLanguageTemplate() {
    // The form reacts to the key's release with Ctrl and Shift held. The first release writes
    // languages/en.lng in the fixture's folder and logs its path; the second keeps the earlier
    // file as en.lng.bak and logs the path once more.
    TFormMainFixture lFixture;
    TFormMain& lForm = lFixture.Form();
    const QString lPath = QDir(lFixture.Folder()).filePath("languages/en.lng");
    QTest::keyRelease(&lForm, Qt::Key_L, Qt::ControlModifier | Qt::ShiftModifier);
    QVERIFY(QFile::exists(lPath));
    QCOMPARE(lFixture.LogMessages().last(), lPath);
    QTest::keyRelease(&lForm, Qt::Key_L, Qt::ControlModifier | Qt::ShiftModifier);
    QVERIFY(QFile::exists(lPath + ".bak"));
    QCOMPARE(lFixture.LogMessages().mid(lFixture.LogMessages().size() - 2),
             QStringList({lPath, lPath}));
  }

  // Each row differs from Ctrl+Shift by one modifier: an added Alt, a missing Shift or a missing
  // Ctrl. The modifiers are stored as int and turned back with Qt::KeyboardModifiers.
  void OtherCombinationsWithLDoNothing_data() {
    QTest::addColumn<int>("modifiers");
    QTest::newRow("Ctrl+Alt+Shift+L")
        << int(Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier);
    QTest::newRow("Ctrl+L") << int(Qt::ControlModifier);
    QTest::newRow("Shift+L") << int(Qt::ShiftModifier);
  }

  // Neither the languages folder nor any log line may appear for these combinations.
  void OtherCombinationsWithLDoNothing() {
    QFETCH(int, modifiers);
    TFormMainFixture lFixture;
    const QStringList lBefore = lFixture.LogLines();
    QTest::keyRelease(&lFixture.Form(), Qt::Key_L, Qt::KeyboardModifiers(modifiers));
    QVERIFY(!QDir(lFixture.Folder()).exists("languages"));
    QCOMPARE(lFixture.LogLines(), lBefore);
  }

  // A template that can't be written says so on its line instead of passing for written.
  void FailedExportIsLoggedAsFailed() {
    // A plain file named "languages" takes the folder's place, so the template's folder can't be
    // created and the line ends in " Failed".
    TFormMainFixture lFixture;
    QFile lBlocker(QDir(lFixture.Folder()).filePath("languages"));
    QVERIFY(lBlocker.open(QIODevice::WriteOnly));
    lBlocker.close();
    QTest::keyRelease(&lFixture.Form(), Qt::Key_L, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(lFixture.LogMessages().last(),
             QDir(lFixture.Folder()).filePath("languages/en.lng") + " Failed");
  }

  // Escape with Shift keeps the typed text. Escape alone clears it and takes focus away from the
  // box; both keys are sent as releases.
  void EscapeClearsTheFilterBox() {
    TFormMainFixture lFixture;
    TFormMain& lForm = lFixture.Form();
    Show(lForm);
    auto* lFilter = Find<QLineEdit>(lForm, "EditFilter");
    lFilter->setFocus();
    QTest::keyClicks(lFilter, "KB50");
    QTest::keyRelease(lFilter, Qt::Key_Escape, Qt::ShiftModifier);
    QCOMPARE(lFilter->text(), "KB50");
    QTest::keyRelease(lFilter, Qt::Key_Escape);
    QCOMPARE(lFilter->text(), QString());
    QVERIFY(!lFilter->hasFocus());
  }

  // ---- The end --------------------------------------------------------------------------------

  // Only an argument holding "-onclose " and a blank names a command; each starts hidden once the
  // window is destroyed.
  void OnCloseCommandsRunWhenTheWindowIsDestroyed() {
    // "-onclose" standing alone, with the command as a separate argument, must never run, as the
    // missing "never" file proves. The single argument "-onclose /usr/bin/touch ..." runs once the
    // form is destroyed; QTRY waits because the command is started without waiting for it.
    QTemporaryDir lOutput;
    const QString lRan = QDir(lOutput.path()).filePath("ran");
    const QString lNever = QDir(lOutput.path()).filePath("never");
    TFormMainFixture lFixture(
        {}, "small.json",
        {"corvalle", "-onclose", "/usr/bin/touch " + lNever, "-onclose /usr/bin/touch " + lRan});
    lFixture.DestroyForm();
    QTRY_VERIFY(QFile::exists(lRan));
    QVERIFY(!QFile::exists(lNever));
  }

  // Closing while busy runs the cancel command; without an agent session its refusal is logged.
  // A search that would take a minute is cancelled and ends as cancelled.
  void ClosingWhileBusyCancels() {
    // A time scale of 1 makes the search really take 60 seconds. close() must return true, and
    // within 10 seconds the last line must change from the search line to that line with "
    // Aborted", long before the search could have ended by itself.
    TFormMainFixture lFixture(
        QJsonObject{{"timing", QJsonObject{{"timeScale", 1}, {"searchSeconds", 60}}}});
    TFormMain& lForm = lFixture.Form();
    Show(lForm);
    UserClick(lForm.IconSearch);
    QVERIFY(lForm.close());
    QVERIFY(QTest::qWaitFor(
        [&] {
          return lFixture.LogMessages().size() >= 2 &&
                 lFixture.LogMessages().last() != "Searching for updates...";
        },
        10000));
    QCOMPARE(lFixture.LogMessages().last(), "Searching for updates... Aborted");
  }
};

// QTEST_MAIN creates the application and runs the private slots in order. The moc file is included
// because the test class is declared in this source file.
QTEST_MAIN(TestFormMain)
#include "test_form_main.moc"
