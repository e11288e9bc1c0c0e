// The update lists: building, adding and removing rows, pseudo-updates, lookups, the services box,
// the filter, the group state and card shape, the row handlers and the status area.

#include "lang/built_in_texts.h"
#include "lang/language_table.h"
#include "lang/text_keys.h"
#include "list_test_support.h"
#include "searched_machine.h"
#include "texts/update_texts.h"
#include "ui/controls/card_rectangle.h"
#include "ui/controls/icon_loader.h"
#include "ui/controls/icon_names.h"
#include "ui/controls/progress_bar_control.h"
#include "ui/lists/item_data_keys.h"
#include "ui/lists/item_parts.h"
#include "ui/lists/item_templates.h"
#include "ui/lists/item_text.h"
#include "user_input.h"

#include <QComboBox>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <QUuid>

namespace {

QString Id(int aNumber) {
  return QStringLiteral("%1-0000-4000-8000-000000000000").arg(aNumber, 8, 10, QLatin1Char('0'));
}

const QString Security = QStringLiteral("0fa1201d-4330-4fa8-8ae9-b877473b6441");
const QString Drivers = QStringLiteral("ebfc1fc5-71a4-4f7b-9aca-3b9a503104a0");
const TCorners NoCorners;
const TCorners TopCorners = cTopLeft | cTopRight;
const TCorners BottomCorners = cBottomLeft | cBottomRight;
const TCorners AllCorners = TopCorners | BottomCorners;

TCorners CornersOf(const TListBoxItem* aItem) {
  return aItem->Data(ItemPart::BackgroundCorners).value<TCorners>();
}

// The rows as "key" for an update row and "[key]" for a header, the visible ones only when asked.
QStringList Rows(TListBox* aList, bool aVisibleOnly = false) {
  QStringList lRows;
  for (int i = 0; i < aList->Count(); ++i) {
    const TListBoxItem* lItem = aList->ItemByIndex(i);
    if (aVisibleOnly && !lItem->Visible())
      continue;
    lRows << (lItem->StyleLookup() == item_update_group_style ? "[" + lItem->TagString() + "]"
                                                              : lItem->TagString());
  }
  return lRows;
}

QString Text(const TListBoxItem* aItem, const QString& aName) {
  return aItem->Data(aName).toString();
}

TListBoxItem* Header(TListBox* aList, const QString& aGroupId) {
  return FindItem(aList, aGroupId);
}

TOfferedFile AgentInstaller(const QString& aId) {
  return {aId,
          QStringLiteral("Windows Update Agent"),
          QStringLiteral("Windows Update Agent 7.6"),
          QStringLiteral("Agent installer"),
          QDateTime(QDate(2026, 12, 1), QTime(23, 30)),
          9 << 20,
          QStringLiteral("http://127.0.0.1/redist/agent.exe"),
          QStringLiteral("redist/agent.exe")};
}

// Registered services as the agent lists them: which is the default is all that differs.
class TServices : public IUpdateServiceCollection {
public:
  void Add(const char* aId, const char* aName, bool aDefault) {
    FServices.push_back(std::make_shared<TService>(aId, aName, aDefault));
  }
  int Count() override { return int(FServices.size()); }
  std::shared_ptr<IUpdateService> Item(int aIndex) override { return FServices.at(aIndex); }

private:
  class TService : public IUpdateService2 {
  public:
    TService(const char* aId, const char* aName, bool aDefault)
        : FId(aId), FName(aName), FDefault(aDefault) {}
    QString Name() override { return FName; }
    QString ServiceID() override { return FId; }
    QString SetupPrefix() override { return QString(); }
    bool IsDefaultAUService() override { return FDefault; }
    bool IsManaged() override { return false; }
    bool IsScanPackageService() override { return false; }

  private:
    QString FId;
    QString FName;
    bool FDefault;
  };
  std::vector<std::shared_ptr<IUpdateService>> FServices;
};

} // namespace

Q_DECLARE_METATYPE(TUpdateStatus)

// Texts in English with the dates of the United States.
class TestUpdateList : public QObject {
  Q_OBJECT

  std::unique_ptr<TSearchedMachine> FMachine;
  std::unique_ptr<TListBox> FList;

  // A shown list of the four updates of tests/data/lists.json, built in collection order.
  TListBox* Built(const QList<int>& aNumbers = {1, 2, 3, 4}) {
    QStringList lIds;
    for (const int lNumber : aNumbers)
      lIds << Id(lNumber);
    BuildUpdateList(FList.get(), FMachine->Collection(lIds));
    return FList.get();
  }

private slots:
  void initTestCase() {
    AddDefaultTexts();
    AddRussianTexts();
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    FMachine = std::make_unique<TSearchedMachine>(QStringLiteral("lists.json"));
    QVERIFY(FMachine->Search());
  }

  void init() { FList = ShownList(); }
  void cleanup() { FList.reset(); }
  void cleanupTestCase() {
    FMachine.reset();
    TLanguage::Finalize();
  }

  // Groups keep the order their first member came in; the newest member comes first.
  void BuildGroupsRowsUnderTheirHeaders() {
    TListBox* lList = Built();
    QCOMPARE(Rows(lList), QStringList({"[" + Security + "]", Id(2), Id(1), "[" + Drivers + "]",
                                       Id(3), "[]", Id(4)}));
    QCOMPARE(GetUpdateCount(lList), 4);
    const TListBoxItem* lHeader = Header(lList, Security);
    QCOMPARE(lHeader->Height(), 30);
    QCOMPARE(Text(lHeader, ItemPart::TitleText), QStringLiteral("Security Updates"));
    QCOMPARE(Text(lHeader, ItemPart::CountText), QStringLiteral("2"));
    QCOMPARE(Text(lList->ItemByIndex(5), ItemPart::TitleText), QString());
    QVERIFY(lHeader->Data(item_group_expanded).toBool());
    QVERIFY(!lHeader->IsChecked());

    const TListBoxItem* lFirst = FindItem(lList, Id(1));
    QCOMPARE(lFirst->Height(), 60);
    QCOMPARE(Text(lFirst, item_group_id), Security);
    QVERIFY(!lFirst->IsFiltered());
    QCOMPARE(Text(lFirst, ItemPart::TitleText), QStringLiteral("Security update A"));
    QCOMPARE(Text(lFirst, ItemPart::CategoryText), QStringLiteral("Windows 10"));
    QVERIFY(lFirst->Data(ItemPart::CategoryVisible).toBool());
    QCOMPARE(Text(lFirst, ItemPart::KBText), QStringLiteral("KB123 | KB456"));
    QVERIFY(lFirst->Data(ItemPart::KBVisible).toBool());
    QCOMPARE(Text(lFirst, ItemPart::StatusText), QStringLiteral("Pending for download"));
    QCOMPARE(Text(lFirst, ItemPart::DateText), QStringLiteral("11/11/26"));
    QCOMPARE(Text(lFirst, ItemPart::SizeText), QStringLiteral("2.00 Mb"));
    QCOMPARE(lFirst->Data(item_status).value<TUpdateStatus>(), usPending);

    const TListBoxItem* lSecond = FindItem(lList, Id(2));
    QVERIFY(!lSecond->Data(ItemPart::CategoryVisible).toBool());
    QCOMPARE(Text(lSecond, ItemPart::StatusText), QStringLiteral("Pending for install"));
    const TListBoxItem* lDriver = FindItem(lList, Id(3));
    QCOMPARE(Text(lDriver, ItemPart::KBText), QString());
    QVERIFY(!lDriver->Data(ItemPart::KBVisible).toBool());
  }

  // The first card has no gap above it, the others 14; a card is rounded at its top and bottom.
  void CardsAreRoundedAndSpaced() {
    TListBox* lList = Built();
    QCOMPARE(Header(lList, Security)->TopMargin(), 0);
    QCOMPARE(Header(lList, Drivers)->TopMargin(), 14);
    QCOMPARE(Header(lList, QString())->TopMargin(), 14);
    QCOMPARE(CornersOf(Header(lList, Security)), TopCorners);
    QCOMPARE(CornersOf(FindItem(lList, Id(2))), NoCorners);
    QCOMPARE(CornersOf(FindItem(lList, Id(1))), BottomCorners);
    QCOMPARE(CornersOf(FindItem(lList, Id(3))), BottomCorners);
    QCOMPARE(lList->ItemWidget(Header(lList, Drivers))->y() -
                 lList->ItemWidget(FindItem(lList, Id(1)))->y(),
             60 + 14);
  }

  void AbsentAndEmptyCollectionsEmptyTheList() {
    TListBox* lList = Built();
    BuildUpdateList(lList, nullptr);
    QCOMPARE(lList->Count(), 0);
    Built();
    BuildUpdateList(lList, FMachine->Collection({}));
    QCOMPARE(lList->Count(), 0);
    QCOMPARE(GetUpdateCount(lList), 0);
  }

  void AddAndRemoveKeepGroupsTogether() {
    TListBox* lList = Built({1});
    AddUpdateItem(lList, FMachine->Facade().GetUpdate(Id(2)));
    AddUpdateItem(lList, FMachine->Facade().GetUpdate(Id(3)));
    QCOMPARE(Rows(lList),
             QStringList({"[" + Security + "]", Id(2), Id(1), "[" + Drivers + "]", Id(3)}));
    QCOMPARE(Text(Header(lList, Security), ItemPart::CountText), QStringLiteral("2"));

    RemoveUpdateItem(lList, FMachine->Facade().GetUpdate(Id(1)));
    QCOMPARE(Rows(lList), QStringList({"[" + Security + "]", Id(2), "[" + Drivers + "]", Id(3)}));
    QCOMPARE(Text(Header(lList, Security), ItemPart::CountText), QStringLiteral("1"));
    QCOMPARE(CornersOf(FindItem(lList, Id(2))), BottomCorners);

    RemoveUpdateItem(lList, FMachine->Facade().GetUpdate(Id(2)));
    QCOMPARE(Rows(lList), QStringList({"[" + Drivers + "]", Id(3)}));
    QCOMPARE(Header(lList, Drivers)->TopMargin(), 0);
    RemoveUpdateItem(lList, FMachine->Facade().GetUpdate(Id(4)));
    QCOMPARE(Rows(lList), QStringList({"[" + Drivers + "]", Id(3)}));
  }

  void PseudoUpdatesGetGroupsOfTheirOwn() {
    TListBox* lList = Built({1});
    AddCustomUpdateItem(lList, AgentInstaller(QStringLiteral("agent-a")));
    AddCustomUpdateItem(lList, AgentInstaller(QStringLiteral("agent-b")));
    QCOMPARE(lList->Count(), 6);
    const TListBoxItem* lHeaderA = lList->ItemByIndex(2);
    const TListBoxItem* lHeaderB = lList->ItemByIndex(4);
    QCOMPARE(Text(lHeaderA, ItemPart::TitleText), QStringLiteral("Windows Update Agent"));
    QVERIFY(!QUuid::fromString(lHeaderA->TagString()).isNull());
    QVERIFY(lHeaderA->TagString().startsWith(QLatin1Char('{')));
    QVERIFY(lHeaderA->TagString() != lHeaderB->TagString());
    QCOMPARE(Text(Header(lList, lHeaderA->TagString()), ItemPart::CountText), QStringLiteral("1"));

    const TListBoxItem* lRow = FindItem(lList, QStringLiteral("agent-a"));
    QCOMPARE(lRow->Index(), 3);
    QCOMPARE(Text(lRow, item_group_id), lHeaderA->TagString());
    QVERIFY(!lRow->Data(ItemPart::InformationEnabled).toBool());
    QVERIFY(!lRow->Data(ItemPart::InformationOnClick).isValid());
    QVERIFY(!lRow->Data(ItemPart::KBVisible).toBool());
    QCOMPARE(Text(lRow, ItemPart::KBText), QString());
    QCOMPARE(Text(lRow, ItemPart::StatusText), QStringLiteral("Pending for download"));
    QCOMPARE(Text(lRow, ItemPart::DateText), QStringLiteral("12/1/26"));
    QCOMPARE(Text(lRow, ItemPart::SizeText), QStringLiteral("9.00 Mb"));
    QCOMPARE(GetUpdateCount(lList), 3);
  }

  void LookupsByKey() {
    TListBox* lList = Built();
    QCOMPARE(FindItemIndex(lList, Id(1)), 2);
    QCOMPARE(FindItemIndex(lList, Security.toUpper()), -1);
    QCOMPARE(FindItem(lList, QStringLiteral("missing")), nullptr);
    QCOMPARE(GetGroupLastIndex(lList, Security), 2);
    QCOMPARE(GetGroupItemCount(lList, Security), 2);
    QCOMPARE(GetGroupLastIndex(lList, QString()), 6);
    QCOMPARE(GetGroupLastIndex(lList, QStringLiteral("missing")), -1);
    QCOMPARE(GetGroupItemCount(lList, QStringLiteral("missing")), 0);
    // A header without members ends at itself.
    auto lLonely = std::make_unique<TListBoxItem>();
    lLonely->SetStyleLookup(item_update_group_style);
    lLonely->SetTagString(QStringLiteral("lonely"));
    lList->AddItem(std::move(lLonely));
    QCOMPARE(GetGroupLastIndex(lList, QStringLiteral("lonely")), 7);
    QCOMPARE(GetGroupItemCount(lList, QStringLiteral("lonely")), 0);
  }

  void FilterShowsRowsWhoseTextsContainIt_data() {
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QString>("securityCount");
    const QString lSecurity = "[" + Security + "]";
    const QString lDrivers = "[" + Drivers + "]";
    QTest::newRow("KB line, any case") << "kB45" << QStringList{lSecurity, Id(1)} << "1";
    QTest::newRow("title") << "driver" << QStringList{lDrivers, Id(3)} << "0";
    QTest::newRow("category line") << "windows 10" << QStringList{lSecurity, Id(1)} << "1";
    QTest::newRow("status") << "pending for install" << QStringList{lSecurity, Id(2)} << "1";
    QTest::newRow("date") << "11/11/26" << QStringList{lSecurity, Id(1)} << "1";
    QTest::newRow("size") << "1.00 kb" << QStringList{lSecurity, Id(2)} << "1";
    QTest::newRow("nothing contains it") << "no such text" << QStringList{} << "0";
    QTest::newRow("empty shows everything")
        << "" << QStringList{lSecurity, Id(2), Id(1), lDrivers, Id(3), "[]", Id(4)} << "2";
  }

  void FilterShowsRowsWhoseTextsContainIt() {
    QFETCH(QString, filter);
    QFETCH(QStringList, shown);
    QFETCH(QString, securityCount);
    TListBox* lList = Built();
    TRecordingHost lHost;
    ApplyFilter(lList, QStringLiteral("kb"));
    ApplyFilter(lList, filter);
    QCOMPARE(Rows(lList, true), shown);
    QCOMPARE(Text(Header(lList, Security), ItemPart::CountText), securityCount);
    // Counts include what the filter hides.
    QCOMPARE(GetUpdateCount(lList), 4);
    QCOMPARE(lHost.Refreshes, 2);
    // The first card shown has no gap above it, whichever it is.
    if (!shown.isEmpty())
      QCOMPARE(lList->ItemByIndex(FindItemIndex(lList, shown.first().mid(1, 36)))->TopMargin(), 0);
  }

  void FilterMatchesNoHeaderAndNoEmptyText() {
    TListBox* lList = Built();
    QVERIFY(!ItemMatchesFilter(QString(), FindItem(lList, Id(1))));
    QVERIFY(!ItemMatchesFilter(QStringLiteral("security"), Header(lList, Security)));
    QVERIFY(ItemMatchesFilter(QStringLiteral("SECURITY UPDATE A"), FindItem(lList, Id(1))));
  }

  // Titles in other scripts, and a filter in either: plain ASCII is compared by its letters,
  // anything else as the locale lowers it.
  void FilterFindsTextInAnyScript_data() {
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<bool>("matches");
    const QString lRussian = QStringLiteral("Обновление для Windows (KB123)");
    QTest::newRow("ASCII among Cyrillic") << lRussian << "kb12" << true;
    QTest::newRow("ASCII, upper case") << lRussian << "WINDOWS" << true;
    QTest::newRow("Cyrillic") << lRussian << QStringLiteral("обновление") << true;
    QTest::newRow("Cyrillic, upper case") << lRussian << QStringLiteral("ОБНОВЛЕНИЕ") << true;
    QTest::newRow("absent") << lRussian << "kb4" << false;
    QTest::newRow("at the very end") << "Update xAB"
                                     << "ab" << true;
    QTest::newRow("first letter again and again") << "aaaab"
                                                  << "aab" << true;
    QTest::newRow("longer than the text") << "ab"
                                          << "abc" << false;
    QTest::newRow("cut off by the end") << "Update kb"
                                        << "kb1" << false;
  }

  void FilterFindsTextInAnyScript() {
    QFETCH(QString, title);
    QFETCH(QString, filter);
    QFETCH(bool, matches);
    TListBoxItem lRow;
    lRow.SetStyleLookup(item_update_style);
    lRow.SetData(ItemPart::TitleText, title);
    QCOMPARE(ItemMatchesFilter(filter, &lRow), matches);
  }

  // The list keeps its rows' texts for the filter: typing on looks only at the rows the last
  // text showed, unless rows changed, came or went since.
  void FilterFollowsRowsChangedBetweenKeystrokes() {
    TListBox* lList = Built();
    TRecordingHost lHost;
    const QString lSecurity = "[" + Security + "]";
    const QString lDrivers = "[" + Drivers + "]";
    ApplyFilter(lList, QStringLiteral("update"));
    QCOMPARE(Rows(lList, true), QStringList({lSecurity, Id(2), Id(1), "[]", Id(4)}));
    ApplyFilter(lList, QStringLiteral("update a"));
    QCOMPARE(Rows(lList, true), QStringList({lSecurity, Id(1)}));
    // A character deleted: the rows the longer text left out come back.
    ApplyFilter(lList, QStringLiteral("update "));
    QCOMPARE(Rows(lList, true), QStringList({lSecurity, Id(2), Id(1), "[]", Id(4)}));
    // A row left out whose text changed is looked at again when typing on.
    FindItem(lList, Id(3))->SetData(ItemPart::TitleText, QStringLiteral("Driver UPDATE A"));
    ApplyFilter(lList, QStringLiteral("update a"));
    QCOMPARE(Rows(lList, true), QStringList({lSecurity, Id(1), lDrivers, Id(3)}));
    // Rows that went and came keep the others' texts in their places.
    RemoveUpdateItem(lList, FMachine->Facade().GetUpdate(Id(1)));
    ApplyFilter(lList, QStringLiteral("update a"));
    QCOMPARE(Rows(lList, true), QStringList({lDrivers, Id(3)}));
    AddUpdateItem(lList, FMachine->Facade().GetUpdate(Id(1)));
    ApplyFilter(lList, QStringLiteral("update a"));
    QCOMPARE(Rows(lList, true), QStringList({lSecurity, Id(1), lDrivers, Id(3)}));
    QCOMPARE(Text(Header(lList, Security), ItemPart::CountText), QStringLiteral("1"));
    ApplyFilter(lList, QString());
    QCOMPARE(Rows(lList, true), Rows(lList));
  }

  // With the filter on, the header's box ticks only what is shown, and shows ticked.
  void GroupCheckBoxTicksWhatTheFilterShows() {
    TListBox* lList = Built();
    TRecordingHost lHost;
    ApplyFilter(lList, QStringLiteral("kb45"));
    TListBoxItem* lHeader = Header(lList, Security);
    ClickPart(lList, lHeader, QStringLiteral("checkbox"));
    QVERIFY(FindItem(lList, Id(1))->IsChecked());
    QVERIFY(!FindItem(lList, Id(2))->IsChecked());
    QVERIFY(lHeader->IsChecked());
    QVERIFY(lHeader->Data(ItemPart::CheckBoxChecked).toBool());
    QCOMPARE(lHost.Refreshes, 2);

    ApplyFilter(lList, QString());
    QVERIFY(!lHeader->IsChecked());
    ClickPart(lList, lHeader, QStringLiteral("checkbox"));
    QVERIFY(FindItem(lList, Id(2))->IsChecked() && lHeader->IsChecked());
    // One member unticked unticks the header; ticked again, ticks it.
    ClickPart(lList, FindItem(lList, Id(2)), QStringLiteral("checkbox"));
    QVERIFY(!FindItem(lList, Id(2))->Data(ItemPart::CheckBoxChecked).toBool());
    QVERIFY(!lHeader->IsChecked());
    ClickPart(lList, FindItem(lList, Id(2)), QStringLiteral("checkbox"));
    QVERIFY(lHeader->IsChecked());
    // All ticked: the header's box unticks exactly those shown.
    ApplyFilter(lList, QStringLiteral("kb45"));
    ClickPart(lList, lHeader, QStringLiteral("checkbox"));
    QVERIFY(!FindItem(lList, Id(1))->IsChecked());
    QVERIFY(FindItem(lList, Id(2))->IsChecked());
    QVERIFY(!FindItem(lList, Id(3))->IsChecked());
  }

  void CollapseKeepsCountAndTick() {
    TListBox* lList = Built();
    TRecordingHost lHost;
    TListBoxItem* lHeader = Header(lList, Security);
    ClickPart(lList, lHeader, QStringLiteral("checkbox"));
    const int lRefreshes = lHost.Refreshes;
    ClickPart(lList, lHeader, QStringLiteral("icon_expand"));
    QCOMPARE(Rows(lList, true),
             QStringList({"[" + Security + "]", "[" + Drivers + "]", Id(3), "[]", Id(4)}));
    QCOMPARE(Text(lHeader, ItemPart::CountText), QStringLiteral("2"));
    QVERIFY(lHeader->IsChecked());
    QCOMPARE(Text(lHeader, ItemPart::ExpandIconData), LoadIconPath(icon_expand_arrow));
    QCOMPARE(CornersOf(lHeader), AllCorners);
    QCOMPARE(lHost.Refreshes, lRefreshes);
    // Hidden by collapsing, not by the filter: the box still reaches them.
    ClickPart(lList, lHeader, QStringLiteral("checkbox"));
    QVERIFY(!FindItem(lList, Id(1))->IsChecked());
    ClickPart(lList, lHeader, QStringLiteral("icon_expand"));
    QCOMPARE(Rows(lList, true).size(), 7);
    QCOMPARE(Text(lHeader, ItemPart::ExpandIconData), LoadIconPath(icon_collapse_arrow));
    QCOMPARE(CornersOf(lHeader), TopCorners);
  }

  void InformationAndKBClicks() {
    TListBox* lList = Built();
    TRecordingHost lHost;
    TAddressCatcher lBrowser;
    ClickPart(lList, FindItem(lList, Id(1)), QStringLiteral("icon_information"));
    QCOMPARE(lHost.Details, QStringList{Id(1)});
    ClickPart(lList, FindItem(lList, Id(1)), QStringLiteral("text_kb"));
    QCOMPARE(lBrowser.Opened, QStringList{"https://support.microsoft.com/help/123"});
  }

  void HandlersOutsideARowDoNothing() {
    TRecordingHost lHost;
    QObject lOutside;
    for (const auto lHandler : {TItemUpdate::CheckboxClick, TItemUpdate::IconInformationClick,
                                TItemUpdate::KBArticleClick, TItemUpdateGroup::CheckboxClick,
                                TItemUpdateGroup::IconExpandClick})
      lHandler(&lOutside);
    QCOMPARE(lHost.Refreshes, 0);
    QVERIFY(lHost.Details.isEmpty());
  }

  void StatusAreaFollowsTheStatus_data() {
    QTest::addColumn<TUpdateStatus>("status");
    QTest::addColumn<QString>("icon");
    QTest::addColumn<TProgressBarStyle>("style");
    QTest::newRow("initializing") << usInitializing << icon_downloading_updates << pbsBusy;
    QTest::newRow("downloading") << usDownloading << icon_downloading_updates << pbsProgress;
    QTest::newRow("verifying") << usVerifying << icon_downloading_updates << pbsBusy;
    QTest::newRow("installing") << usInstalling << icon_installing_updates << pbsProgress;
    QTest::newRow("uninstalling") << usUninstalling << icon_uninstalling_updates << pbsProgress;
  }

  void StatusAreaFollowsTheStatus() {
    QFETCH(TUpdateStatus, status);
    QFETCH(QString, icon);
    QFETCH(TProgressBarStyle, style);
    TListBox* lList = Built({1});
    TListBoxItem* lRow = FindItem(lList, Id(1));
    TItemUpdate::SetItemStatus(lRow, status);
    QCOMPARE(lRow->Data(item_status).value<TUpdateStatus>(), status);
    QCOMPARE(Text(lRow, ItemPart::StatusIconData), LoadIconPath(icon));
    QVERIFY(lRow->Data(ItemPart::StatusIconVisible).toBool());
    QCOMPARE(lRow->Data(ItemPart::ProgressStyle).value<TProgressBarStyle>(), style);
    QCOMPARE(lRow->Data(ItemPart::ProgressValue).toInt(), -1);
    QVERIFY(lRow->Data(ItemPart::ProgressVisible).toBool());
    QCOMPARE(Text(lRow, ItemPart::StatusText), QString());
    QCOMPARE(lRow->Data(ItemPart::StatusFontSize).toInt(), 10);
    QCOMPARE(lRow->Data(ItemPart::StatusHorzAlign).value<Qt::Alignment>(),
             Qt::Alignment(Qt::AlignLeading));
    auto* lBar = lList->ItemWidget(lRow)->findChild<TProgressBar_*>("progressbar_status");
    QVERIFY(lBar->isVisible());
    QCOMPARE(lBar->Style(), style);
  }

  // A text longer than its place ends in "…", and its whole text shows as its tip. A text that
  // fits shows as it is, without a tip.
  void CutTextsShowWholeAsTheirTip_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("part");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("cut");
    const QString lTitle = QStringLiteral("2026-12 Cumulative Update for Windows 10 ").repeated(8);
    const QString lKBs = QStringList(20, QStringLiteral("KB5000001")).join(" | ");
    QTest::newRow("update title") << item_update_style << "text_title" << lTitle << true;
    QTest::newRow("update title with markup")
        << item_update_style << "text_title"
        << QStringLiteral("<b>Important:</b> read this &amp; that. ").repeated(8) << true;
    QTest::newRow("KB line") << item_update_style << "text_kb" << lKBs << true;
    QTest::newRow("progress") << item_update_style << "text_status"
                              << "40% (250.00 Mb / 625.00 Mb)" << false;
    QTest::newRow("short status") << item_update_style << "text_status"
                                  << "Succeeded" << false;
    QTest::newRow("history result")
        << item_history_style << "text_status"
        << "Succeeded with errors. The results might be incomplete" << true;
    QTest::newRow("history client")
        << item_history_style << "text_clientapplicationid"
        << "Windows Defender (77BDAF73-B396-481F-9042-AD358843EC24)" << true;
  }

  void CutTextsShowWholeAsTheirTip() {
    QFETCH(QString, kind);
    QFETCH(QString, part);
    QFETCH(QString, text);
    QFETCH(bool, cut);
    TListBox* lList = Built({1});
    if (kind == item_history_style)
      BuildHistoryList(lList, FMachine->Facade().GetHistory());
    TListBoxItem* lRow = lList->ItemByIndex(1);
    QCOMPARE(lRow->StyleLookup(), kind);
    lRow->SetData(part + ".text", text);
    QCoreApplication::processEvents();
    auto* lPart = lList->ItemWidget(lRow)->findChild<TItemText*>(part);
    QCOMPARE(lPart->ShownText().endsWith(QChar(0x2026)), cut);
    QCOMPARE(UserHoverTip(lPart), cut ? text : QString());
  }

  // A download's progress shows whole, the longest there is too, in both languages' units.
  void ADownloadsProgressShowsWhole_data() {
    QTest::addColumn<QString>("language");
    QTest::newRow("English") << "en";
    QTest::newRow("Russian") << "ru";
  }

  void ADownloadsProgressShowsWhole() {
    QFETCH(QString, language);
    TLanguage::SetLangCode(language);
    const auto lBack = qScopeGuard([] { TLanguage::SetLangCode(QStringLiteral("en")); });
    TListBox* lList = Built({1});
    TListBoxItem* lRow = FindItem(lList, Id(1));
    TItemUpdate::SetItemStatus(lRow, usDownloading);
    const qint64 lMostBytes = qint64(1023.99 * (1 << 20));
    const QString lLongest = FormatProgress(100, lMostBytes, lMostBytes);
    QVERIFY2(lLongest.startsWith("100% (1023.99 "), qPrintable(lLongest));
    lRow->SetData(ItemPart::StatusText, lLongest);
    QCoreApplication::processEvents();
    QCOMPARE(lList->ItemWidget(lRow)->findChild<TItemText*>("text_status")->ShownText(), lLongest);
  }

  // A progress report sets the status every time; the bar and the text stay as the flow wrote.
  void SameStatusTwiceKeepsBarAndText() {
    TListBox* lList = Built({1});
    TListBoxItem* lRow = FindItem(lList, Id(1));
    TItemUpdate::SetItemStatus(lRow, usDownloading);
    lRow->SetData(ItemPart::ProgressValue, 40);
    lRow->SetData(ItemPart::StatusText, QStringLiteral("40%"));
    TItemUpdate::SetItemStatus(lRow, usDownloading);
    QCOMPARE(lRow->Data(ItemPart::ProgressValue).toInt(), 40);
    QCOMPARE(Text(lRow, ItemPart::StatusText), QStringLiteral("40%"));
    QTRY_COMPARE(lList->ItemWidget(lRow)->findChild<TProgressBar_*>("progressbar_status")->Value(),
                 40);
  }

  void ResultsAndBackToPending() {
    TListBox* lList = Built({1});
    TListBoxItem* lRow = FindItem(lList, Id(1));
    TItemUpdate::SetItemStatus(lRow, usInstalling);
    lRow->SetData(ItemPart::ProgressValue, 30);
    TItemUpdate::SetItemResult(lRow, orcFailed, HRESULT(0x8024200D));
    QCOMPARE(Text(lRow, ItemPart::StatusText), QStringLiteral("Failed (0x8024200D)"));
    QCOMPARE(lRow->Data(ItemPart::ProgressValue).toInt(), 30);
    QCOMPARE(lRow->Data(item_status).value<TUpdateStatus>(), usInstalling);
    TItemUpdate::SetItemResult(lRow, orcSucceeded, 0);
    QCOMPARE(Text(lRow, ItemPart::StatusText),
             TLanguage::GetLangValue(txt_OperationResult_Succeeded));
    QCOMPARE(lRow->Data(ItemPart::ProgressValue).toInt(), 100);

    TItemUpdate::SetItemStatus(lRow, usPending);
    QVERIFY(!lRow->Data(ItemPart::StatusIconVisible).toBool());
    QVERIFY(!lRow->Data(ItemPart::ProgressVisible).toBool());
    QCOMPARE(Text(lRow, ItemPart::StatusText), QString());
    QCOMPARE(lRow->Data(ItemPart::StatusFontSize).toInt(), 12);
    QCOMPARE(lRow->Data(ItemPart::StatusHorzAlign).value<Qt::Alignment>(),
             Qt::Alignment(Qt::AlignHCenter));
    QVERIFY(!lList->ItemWidget(lRow)->findChild<QWidget*>("progressbar_status")->isVisible());
  }

  // The last default service wins; the window hears of that one change only.
  void ServicesBoxSelectsTheDefault() {
    const auto lServices = std::make_shared<TServices>();
    lServices->Add("9482f4b4-e343-43b6-b170-9a65bc822c77", "Windows Update", true);
    lServices->Add("117cab2d-82b1-4b5a-a08c-4d62dbee7782", "Store", false);
    lServices->Add("3da21691-e39d-4da6-8a4b-b43877bcb1b7", "Managed", true);
    QComboBox lBox;
    QSignalSpy lChanges(&lBox, &QComboBox::currentIndexChanged);
    FillServices(&lBox, lServices);
    QCOMPARE(lBox.count(), 3);
    QCOMPARE(lBox.itemText(1), QStringLiteral("Store"));
    QCOMPARE(lBox.itemData(1).toString(), QStringLiteral("117cab2d-82b1-4b5a-a08c-4d62dbee7782"));
    QCOMPARE(lBox.currentIndex(), 2);
    QCOMPARE(lChanges.count(), 1);
    FillServices(&lBox, nullptr);
    QCOMPARE(lBox.count(), 0);
  }
};

QTEST_MAIN(TestUpdateList)
#include "test_update_list.moc"
