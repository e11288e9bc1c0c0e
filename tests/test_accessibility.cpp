// The window as assistive technology sees it through QAccessible: its icons and navigation
// buttons as named buttons that press, its lists with every row as a child (in view or not), the
// read-only log, the side panels announced with their titles and the rows' changes as they
// happen, in English and in Russian.

#include "form_main_window.h"

#include "ui/lists/item_parts.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QPlainTextEdit>

namespace {

constexpr int WaitLimit = 10000;
const QLocale English(QLocale::English, QLocale::UnitedStates);
const QLocale Russian(QLocale::Russian, QLocale::Russia);

QAccessibleInterface* Accessible(QObject* aObject) {
  return QAccessible::queryAccessibleInterface(aObject);
}

QStringList ChildNames(QAccessibleInterface* aList) {
  QStringList lNames;
  for (int i = 0; i < aList->childCount(); ++i)
    lNames << aList->child(i)->text(QAccessible::Name);
  return lNames;
}

QAccessibleInterface* ChildNamed(QAccessibleInterface* aList, const QString& aName) {
  for (int i = 0; i < aList->childCount(); ++i)
    if (aList->child(i)->text(QAccessible::Name) == aName)
      return aList->child(i);
  return nullptr;
}

// An event as assistive technology gets it: what it is about, its kind and what that said then.
struct TEventSeen {
  QAccessible::Event Type;
  QAccessible::Role Role;
  QString Name;
  QString Description;
};

// Stands in for the platform's bridge while it lives: every event the window raises is kept.
// Qt raises them only while the bridge is on the accessibility bus.
class TEventRecorder {
public:
  TEventRecorder() {
    sEvents.clear();
    FPrevious = QAccessible::installUpdateHandler(&Record);
  }
  ~TEventRecorder() { QAccessible::installUpdateHandler(FPrevious); }

  static bool Listening() {
    return QTest::qWaitFor([] { return QAccessible::isActive(); }, WaitLimit);
  }

  static bool Seen(QAccessible::Event aType, QAccessible::Role aRole,
                   const std::function<bool(const TEventSeen&)>& aMatch) {
    return std::any_of(sEvents.cbegin(), sEvents.cend(), [&](const TEventSeen& aEvent) {
      return aEvent.Type == aType && aEvent.Role == aRole && aMatch(aEvent);
    });
  }

private:
  static void Record(QAccessibleEvent* aEvent) {
    QAccessibleInterface* lInterface = aEvent->accessibleInterface();
    if (lInterface)
      sEvents.append({aEvent->type(), lInterface->role(), lInterface->text(QAccessible::Name),
                      lInterface->text(QAccessible::Description)});
  }

  static inline QList<TEventSeen> sEvents;
  QAccessible::UpdateHandler FPrevious;
};

// tests/data/window.json with aCount more updates to install, numbered from 7, beside update C.
QJsonObject ManyUpdates(int aCount) {
  QJsonArray lUpdates = TMachineFixture::ReadData("window.json").value("updates").toArray();
  const QJsonObject lUpdateC = lUpdates[2].toObject();
  for (int lNumber = 7; lNumber < 7 + aCount; ++lNumber) {
    const QString lKB = QString::number(5000000 + lNumber);
    lUpdates.append(TMachineFixture::Merge(
        lUpdateC, {{"id", UpdateId(lNumber)},
                   {"title", QStringLiteral("Update %1 (KB%2)").arg(lNumber).arg(lKB)},
                   {"kbArticleIds", QJsonArray{lKB}}}));
  }
  return {{"updates", lUpdates}};
}

// tests/data/window.json for an English or a Russian user.
class TLanguageWindow : public TFormMainFixture {
public:
  explicit TLanguageWindow(const QLocale& aLocale)
      : TFormMainFixture({}, QStringLiteral("window.json"), {QStringLiteral("corvalle")}, {},
                         aLocale) {}
};

} // namespace

class TestAccessibility : public QObject {
  Q_OBJECT

private slots:
  // Each icon with a click handler and each navigation button is a button with a name and the
  // hint as its description; a navigation button's name carries its count once a search gave it
  // one; a disabled icon says so and offers no press.
  void ControlsAreNamedButtons_data() {
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("description");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("search") << English << "IconSearch"
                            << "Check for updates"
                            << "Check for updates" << true;
    QTest::newRow("download, nothing ticked") << English << "IconDownload"
                                              << "Download only"
                                              << "Download only" << false;
    QTest::newRow("rules, named by the hint's first words")
        << English << "IconRules"
        << "Rules"
        << "Rules: the updates to hide or to leave out of \"Select all\"" << true;
    QTest::newRow("installed, with its count") << English << "ButtonInstalled"
                                               << "Installed, 1" << QString() << true;
    QTest::newRow("history, with its count") << English << "ButtonHistory"
                                             << "Update History, 2" << QString() << true;
    QTest::newRow("search, Russian") << Russian << "IconSearch"
                                     << "Проверить обновления"
                                     << "Проверить обновления" << true;
    QTest::newRow("installed, Russian") << Russian << "ButtonInstalled"
                                        << "Установленные, 1" << QString() << true;
  }
  void ControlsAreNamedButtons() {
    QFETCH(QLocale, locale);
    QFETCH(QString, control);
    QFETCH(QString, name);
    QFETCH(QString, description);
    QFETCH(bool, enabled);
    TLanguageWindow lWindow(locale);
    UserClick(lWindow.Form().IconSearch);
    QVERIFY(QTest::qWaitFor([&] { return lWindow.Form().LayoutStatus->isHidden(); }, WaitLimit));
    QAccessibleInterface* lButton = Accessible(lWindow.Form().findChild<QWidget*>(control));
    QCOMPARE(lButton->role(), QAccessible::Button);
    QCOMPARE(lButton->text(QAccessible::Name), name);
    QCOMPARE(lButton->text(QAccessible::Description), description);
    // The search's shortcut is told as its keys, apart from its name.
    QCOMPARE(lButton->text(QAccessible::Accelerator),
             control == "IconSearch" ? QStringLiteral("F5") : QString());
    QCOMPARE(lButton->state().disabled, !enabled);
    QCOMPARE(lButton->actionInterface()->actionNames().contains(
                 QAccessibleActionInterface::pressAction()),
             enabled);
    QCOMPARE(lButton->childCount(), 0);
  }

  // Pressing the search icon through its action searches, as a click does; pressing a list's
  // button shows that list.
  void PressActionsClick() {
    TWindow lWindow;
    TFormMain& lForm = lWindow.Form();
    Accessible(lForm.IconSearch)
        ->actionInterface()
        ->doAction(QAccessibleActionInterface::pressAction());
    QVERIFY(QTest::qWaitFor(
        [&] { return lWindow.LogMessages().last() == "Searching for updates... Succeeded"; },
        WaitLimit));
    Accessible(lForm.ButtonHistory)
        ->actionInterface()
        ->doAction(QAccessibleActionInterface::pressAction());
    QVERIFY(
        QTest::qWaitFor([&] { return lForm.ShownListBox() == lForm.ListBoxHistory; }, WaitLimit));
  }

  // Every shown row is a child of its list, headers named with their counts, in the list's
  // order; update rows are checkable and tell their tick, and a collapsed group leaves its rows
  // out.
  void ListRowsAreChildren() {
    TWindow lWindow;
    TFormMain& lForm = lWindow.Form();
    QVERIFY(lWindow.Search());
    QAccessibleInterface* lList = Accessible(lForm.ListBoxWindowsUpdate);
    QCOMPARE(lList->role(), QAccessible::List);
    QCOMPARE(lList->text(QAccessible::Name), "Windows Update");
    QCOMPARE(ChildNames(lList), QStringList({"Security Updates, 2", "Security Update B (KB5000002)",
                                             "Security Update A (KB5000001)", "Updates, 2",
                                             "Update D (KB5000004)", "Update C (KB5000003)"}));
    QAccessibleInterface* lLast = lList->child(lList->childCount() - 1);
    QCOMPARE(lList->indexOfChild(lLast), lList->childCount() - 1);
    QCOMPARE(lLast->parent(), lList);

    QAccessibleInterface* lRowA = ChildNamed(lList, "Security Update A (KB5000001)");
    QCOMPARE(lRowA->role(), QAccessible::ListItem);
    QVERIFY(lRowA->text(QAccessible::Description).contains("KB5000001"));
    QVERIFY(lRowA->state().checkable);
    QVERIFY(!lRowA->state().checked);
    lWindow.Tick({1});
    QVERIFY(lRowA->state().checked);
    QVERIFY(lList->child(0)->state().expanded);

    UserClick(lForm.ListBoxWindowsUpdate->ItemWidget(lForm.ListBoxWindowsUpdate->ItemByIndex(0))
                  ->findChild<QWidget*>(QStringLiteral("icon_expand")));
    QTRY_COMPARE_WITH_TIMEOUT(lList->childCount(), 4, WaitLimit);
    QVERIFY(lList->child(0)->state().collapsed);
  }

  // Rows out of view have no widget, and are children all the same, named and placed nowhere.
  void RowsOutOfViewAreChildren() {
    TWindow lWindow(ManyUpdates(20));
    TFormMain& lForm = lWindow.Form();
    QVERIFY(lWindow.Search());
    TListBox* lListBox = lForm.ListBoxWindowsUpdate;
    QAccessibleInterface* lList = Accessible(lListBox);
    QCOMPARE(lList->childCount(), 26);
    int lOutOfView = 0;
    for (int i = 0; i < lList->childCount(); ++i) {
      const TListBoxItem* lItem = lListBox->ItemByIndex(i);
      if (lListBox->ItemWidget(lItem))
        continue;
      ++lOutOfView;
      QCOMPARE(lList->child(i)->text(QAccessible::Name),
               lItem->Data(ItemPart::TitleText).toString());
      QVERIFY(lList->child(i)->state().offscreen);
      QVERIFY(lList->child(i)->rect().isEmpty());
    }
    QVERIFY(lOutOfView > 0);
  }

  // History rows are named by their titles and described by their outcome and date.
  void HistoryRowsAreNamed() {
    TWindow lWindow;
    QVERIFY(lWindow.Search());
    UserClick(lWindow.Form().ButtonHistory);
    QAccessibleInterface* lList = Accessible(lWindow.Form().ListBoxHistory);
    QAccessibleInterface* lRow = ChildNamed(lList, "Installed Update E (KB5000005)");
    QVERIFY(lRow);
    QCOMPARE(lRow->role(), QAccessible::ListItem);
    QVERIFY(!lRow->text(QAccessible::Description).isEmpty());
    QVERIFY(!lRow->state().checkable);
  }

  // A side panel is a dialog named by its title, whose close icon is a button that closes it.
  void PanelIsADialogThatCloses() {
    TWindow lWindow;
    TFormMain& lForm = lWindow.Form();
    UserClick(lForm.IconRules);
    QVERIFY(QTest::qWaitFor([&] { return !ShownPanels(lForm).isEmpty(); }, WaitLimit));
    TFrameSidePanel* lPanel = ShownPanels(lForm).last();
    QCOMPARE(Accessible(lPanel)->role(), QAccessible::Dialog);
    QCOMPARE(Accessible(lPanel)->text(QAccessible::Name), "Rules");
    QAccessibleInterface* lClose = Accessible(lPanel->IconHide);
    QCOMPARE(lClose->role(), QAccessible::Button);
    QCOMPARE(lClose->text(QAccessible::Name), "Close");
    lClose->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QVERIFY(QTest::qWaitFor([&] { return ShownPanels(lForm).isEmpty(); }, WaitLimit));
  }

  void LogIsReadOnlyText() {
    TWindow lWindow;
    QAccessibleInterface* lLog = Accessible(lWindow.Form().MemoLog);
    QCOMPARE(lLog->role(), QAccessible::EditableText);
    QVERIFY(lLog->state().readOnly);
  }

  // A downloading row tells its progress and its outcome as they change; the rules panel is
  // announced with its title once it has slid in.
  void ChangesAreAnnounced() {
    TWindow lWindow(
        {{"timing", QJsonObject{{"timeScale", 1}, {"downloadBytesPerSecond", 1 << 20}}}});
    TFormMain& lForm = lWindow.Form();
    QVERIFY(lWindow.Search());
    TEventRecorder lRecorder;
    QVERIFY2(TEventRecorder::Listening(),
             "no accessibility bus: run the test through tests/with_accessibility_bus.sh");
    lWindow.Tick({1});
    QVERIFY(TEventRecorder::Seen(
        QAccessible::StateChanged, QAccessible::ListItem,
        [](const TEventSeen& aEvent) { return aEvent.Name == "Security Update A (KB5000001)"; }));
    UserClick(lForm.IconDownload);
    QVERIFY(QTest::qWaitFor([&] { return lForm.LayoutStatus->isHidden(); }, WaitLimit));
    const QString lFinal =
        lWindow.Item(lForm.ListBoxWindowsUpdate, 1)->Data(ItemPart::StatusText).toString();
    for (const auto& lDescribed : {std::function<bool(const QString&)>(
                                       [](const QString& aText) { return aText.contains('%'); }),
                                   std::function<bool(const QString&)>([&](const QString& aText) {
                                     return aText.startsWith(lFinal);
                                   })})
      QVERIFY(TEventRecorder::Seen(
          QAccessible::DescriptionChanged, QAccessible::ListItem, [&](const TEventSeen& aEvent) {
            return aEvent.Name == "Security Update A (KB5000001)" && lDescribed(aEvent.Description);
          }));

    UserClick(lForm.IconRules);
    QVERIFY(QTest::qWaitFor(
        [] {
          return TEventRecorder::Seen(
              QAccessible::Alert, QAccessible::Dialog,
              [](const TEventSeen& aEvent) { return aEvent.Name == "Rules"; });
        },
        WaitLimit));
  }
};

QTEST_MAIN(TestAccessibility)
#include "test_accessibility.moc"
