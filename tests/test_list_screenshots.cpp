// A picture of the lists for a person to look at: build/screenshots/lists.png. The demo
// machine's Windows Update list with its groups, one collapsed, and rows in every status; a copy
// of it with a filter typed and then a pseudo-update added; and the update history under its
// month headers.

#include "lang/built_in_texts.h"
#include "lang/language_table.h"
#include "lang/text_keys.h"
#include "list_test_support.h"
#include "searched_machine.h"
#include "ui/controls/dock_layout.h"
#include "ui/controls/style_sheet.h"
#include "ui/lists/item_parts.h"
#include "ui/lists/item_templates.h"
#include "ui/lists/list_box.h"
#include "ui/lists/update_and_history_rows.h"

#include <QDir>
#include <QJsonObject>
#include <QTest>

namespace {

QString ScreenshotPath(const QString& aFileName) {
  const QString lFolder =
      QCoreApplication::applicationDirPath() + QStringLiteral("/../screenshots");
  QDir().mkpath(lFolder);
  return QDir(lFolder).absoluteFilePath(aFileName);
}

TListBox* AddList(QWidget* aSheet) {
  auto* lList = new TListBox(aSheet);
  SetStyleLookup(lList, QStringLiteral("listbox_style"));
  static_cast<TDockLayout*>(aSheet->layout())->Add(lList, alLeft, {0, 0, 0, 0})->SetWidth(640);
  return lList;
}

// The n-th row of a template in a list.
TListBoxItem* Row(TListBox* aList, const QString& aStyleLookup, int aNumber) {
  for (int i = 0; i < aList->Count(); ++i) {
    TListBoxItem* lItem = aList->ItemByIndex(i);
    if (lItem->StyleLookup() == aStyleLookup && aNumber-- == 0)
      return lItem;
  }
  return nullptr;
}

TListBoxItem* UpdateRow(TListBox* aList, int aNumber) {
  return Row(aList, item_update_style, aNumber);
}

void ShowStatus(TListBoxItem* aItem, TUpdateStatus aStatus, int aValue, const QString& aText) {
  TItemUpdate::SetItemStatus(aItem, aStatus);
  if (aValue >= 0)
    aItem->SetData(ItemPart::ProgressValue, aValue);
  aItem->SetData(ItemPart::StatusText, aText);
}

} // namespace

class TestListScreenshots : public QObject {
  Q_OBJECT

private slots:
  void initTestCase() {
    qApp->setStyleSheet(LoadStyleSheet());
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    AddDefaultTexts();
  }

  void Lists() {
    TSearchedMachine lMachine(QStringLiteral("../../resources/machines/demo.json"),
                              QJsonObject{{"timing", QJsonObject{{"timeScale", 0.001}}}});
    QVERIFY(lMachine.Search());

    QWidget lSheet;
    auto* lLayout = new TDockLayout(&lSheet);
    lLayout->setContentsMargins(10, 10, 0, 10);
    TListBox* lUpdates = AddList(&lSheet);
    TListBox* lFiltered = AddList(&lSheet);
    TListBox* lHistory = AddList(&lSheet);
    lSheet.resize(3 * 640 + 10, 760);
    QPalette lPalette = lSheet.palette();
    lPalette.setColor(QPalette::Window, QColor::fromRgba(0xFFF3F3F3));
    lSheet.setPalette(lPalette);
    lSheet.setAutoFillBackground(true);
    lSheet.show();
    QVERIFY(QTest::qWaitForWindowExposed(&lSheet));

    BuildUpdateList(lUpdates, lMachine.Facade().GetUpdateCollection(uctWindowsUpdate));
    QCoreApplication::processEvents();
    ShowStatus(UpdateRow(lUpdates, 1), usInitializing, -1,
               TLanguage::GetLangValue(txt_UpdateStatus_Initializing));
    ShowStatus(UpdateRow(lUpdates, 2), usDownloading, 40,
               QStringLiteral("40% (250.00 Mb / 625.00 Mb)"));
    ShowStatus(UpdateRow(lUpdates, 3), usInstalling, 70, QStringLiteral("70%"));
    ShowStatus(UpdateRow(lUpdates, 4), usInstalling, 100, QString());
    TItemUpdate::SetItemResult(UpdateRow(lUpdates, 4), orcSucceeded, 0);
    ShowStatus(UpdateRow(lUpdates, 5), usDownloading, 30, QString());
    TItemUpdate::SetItemResult(UpdateRow(lUpdates, 5), orcFailed, HRESULT(0x8024200D));
    ClickPart(lUpdates, UpdateRow(lUpdates, 0), "checkbox");
    ClickPart(lUpdates, UpdateRow(lUpdates, 2), "checkbox");
    ClickPart(lUpdates, Row(lUpdates, item_update_group_style, 2), "icon_expand");

    BuildUpdateList(lFiltered, lMachine.Facade().GetUpdateCollection(uctWindowsUpdate));
    ApplyFilter(lFiltered, QStringLiteral("cumulative"));
    // Made after the filter ran, so shown although it doesn't match.
    AddCustomUpdateItem(
        lFiltered, {QStringLiteral("{5b0a1c5e-0000-4000-8000-000000000001}"),
                    QStringLiteral("Windows Update Agent"),
                    QStringLiteral("Windows Update Agent 7.6"), QStringLiteral("Agent installer"),
                    QDateTime(QDate(2026, 12, 1), QTime()), 9 << 20, QString(), QString()});

    BuildHistoryList(lHistory, lMachine.Facade().GetHistory());

    // Bars grown to their values.
    QTest::qWait(400);
    const QString lPath = ScreenshotPath(QStringLiteral("lists.png"));
    QVERIFY2(lSheet.grab().save(lPath), qPrintable(lPath));
  }
};

QTEST_MAIN(TestListScreenshots)
#include "test_list_screenshots.moc"
