// The list box: rows as the model, widgets only for the rows in view, batches, scrolling, how a
// part finds its row, and the current row that the keys move.

#include "ui/controls/check_box_control.h"
#include "ui/controls/progress_bar_control.h"
#include "ui/lists/item_data_keys.h"
#include "ui/lists/item_parts.h"
#include "ui/lists/item_templates.h"
#include "ui/lists/list_box.h"
#include "ui/lists/update_and_history_rows.h"

#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

namespace {

std::unique_ptr<TListBoxItem> Row(const QString& aTitle) {
  auto lRow = std::make_unique<TListBoxItem>();
  lRow->SetStyleLookup(item_update_style);
  lRow->SetHeight(60);
  lRow->SetTagString(aTitle);
  lRow->SetData(ItemPart::TitleText, aTitle);
  return lRow;
}

std::unique_ptr<TListBox> ListOf(int aCount) {
  auto lList = std::make_unique<TListBox>();
  lList->resize(640, 600);
  lList->BeginUpdate();
  for (int i = 0; i < aCount; ++i)
    lList->AddItem(Row(QString::number(i)));
  lList->EndUpdate();
  lList->show();
  return lList;
}

template <class TPart>
TPart* PartOf(TListBox* aList, const TListBoxItem* aItem, const char* aName) {
  QWidget* lRow = aList->ItemWidget(aItem);
  return lRow ? lRow->findChild<TPart*>(QLatin1String(aName)) : nullptr;
}

QString ShownTitle(TListBox* aList, const TListBoxItem* aItem) {
  auto* lTitle = PartOf<QWidget>(aList, aItem, "text_title");
  return lTitle ? lTitle->property("Text").toString() : QString();
}

} // namespace

class TestListBox : public QObject {
  Q_OBJECT

private slots:
  void ValuesReadBackAsWritten() {
    TListBoxItem lRow;
    QVERIFY(!lRow.Data(item_status).isValid());
    QVERIFY(!lRow.Data(ItemPart::KBVisible).toBool());
    QCOMPARE(lRow.Data(ItemPart::TitleText).toString(), QString());
    lRow.SetData(ItemPart::ProgressStyle, QVariant::fromValue(pbsBusy));
    lRow.SetData(ItemPart::ProgressValue, -1);
    lRow.SetData(item_group_id, QStringLiteral("g"));
    lRow.SetData(ItemPart::ProgressStyle, QVariant::fromValue(pbsProgress));
    QCOMPARE(lRow.Data(ItemPart::ProgressStyle).value<TProgressBarStyle>(), pbsProgress);
    QCOMPARE(lRow.Data(item_group_id).toString(), QStringLiteral("g"));
    // Plain values aren't parts; the parts come in the order of their last writes.
    const QList<std::pair<QString, QVariant>> lParts = lRow.PartValues();
    QCOMPARE(lParts.size(), 2);
    QCOMPARE(lParts[0].first, ItemPart::ProgressValue);
    QCOMPARE(lParts[1].first, ItemPart::ProgressStyle);
    // The same name's text in another place, as another file's literal may be where the linker
    // doesn't merge literals (under the sanitizers, on Windows), reads the same value.
    static const char16_t sElsewhere[] = u"text_title.text";
    const QString lSameName = QString::fromRawData(reinterpret_cast<const QChar*>(sElsewhere),
                                                   qsizetype(std::size(sElsewhere) - 1));
    lRow.SetData(ItemPart::TitleText, QStringLiteral("Title"));
    QCOMPARE(lRow.Data(lSameName).toString(), QStringLiteral("Title"));
  }

  // Ten thousand rows, a handful of widgets; each widget shows the row it is bound to.
  void OnlyRowsInViewHaveWidgets() {
    std::unique_ptr<TListBox> lList = ListOf(10000);
    QVERIFY(lList->ItemWidget(lList->ItemByIndex(0)));
    QVERIFY(!lList->ItemWidget(lList->ItemByIndex(5000)));
    QVERIFY(
        lList->viewport()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly).size() <
        20);
    lList->verticalScrollBar()->setValue(5000 * 60);
    QVERIFY(!lList->ItemWidget(lList->ItemByIndex(0)));
    QCOMPARE(ShownTitle(lList.get(), lList->ItemByIndex(5000)), QStringLiteral("5000"));
    QCOMPARE(ShownTitle(lList.get(), lList->ItemByIndex(5003)), QStringLiteral("5003"));
    QVERIFY(
        lList->viewport()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly).size() <
        20);
  }

  // A widget that showed a row with a hidden KB line shows the next row's line again.
  void RecycledWidgetsForgetTheRowBefore() {
    std::unique_ptr<TListBox> lList = ListOf(200);
    for (int i = 0; i < 200; i += 2)
      lList->ItemByIndex(i)->SetData(ItemPart::KBVisible, false);
    for (int lTop : {0, 30 * 60, 31 * 60 + 17, 90 * 60, 0}) {
      lList->verticalScrollBar()->setValue(lTop);
      for (int i = 0; i < 200; ++i) {
        if (auto* lKB = PartOf<QWidget>(lList.get(), lList->ItemByIndex(i), "text_kb"))
          QCOMPARE(lKB->isVisibleTo(lList->ItemWidget(lList->ItemByIndex(i))), i % 2 == 1);
      }
    }
  }

  void ValuesReachTheShownWidgetAtOnce() {
    std::unique_ptr<TListBox> lList = ListOf(3);
    TListBoxItem* lRow = lList->ItemByIndex(1);
    lRow->SetData(ItemPart::TitleText, QStringLiteral("changed"));
    lRow->SetData(ItemPart::StatusFontSize, 10);
    QCOMPARE(ShownTitle(lList.get(), lRow), QStringLiteral("changed"));
    auto* lStatus = PartOf<QWidget>(lList.get(), lRow, "text_status");
    QCOMPARE(lStatus->property("TextSettings").value<TTextSettings>().Font.pixelSize(), 10);
  }

  // Inside a batch the rows keep their places until it ends.
  void BatchesDeferTheLayout() {
    std::unique_ptr<TListBox> lList = ListOf(3);
    TListBoxItem* lFirst = lList->ItemByIndex(0);
    lList->BeginUpdate();
    lFirst->SetVisible(false);
    lList->ItemByIndex(1)->SetTopMargin(14);
    QVERIFY(lList->ItemWidget(lFirst));
    QCOMPARE(lList->ItemWidget(lList->ItemByIndex(1))->y(), 60);
    lList->EndUpdate();
    QVERIFY(!lList->ItemWidget(lFirst));
    QCOMPARE(lList->ItemWidget(lList->ItemByIndex(1))->y(), 14);
  }

  void RemovedRowsLoseTheirWidgets() {
    std::unique_ptr<TListBox> lList = ListOf(3);
    QWidget* lWidget = lList->ItemWidget(lList->ItemByIndex(0));
    lList->RemoveItem(0);
    QVERIFY(lWidget->isHidden());
    QCOMPARE(ShownTitle(lList.get(), lList->ItemByIndex(0)), QStringLiteral("1"));
    QCOMPARE(lList->ItemByIndex(1)->Index(), 1);
    lList->Clear();
    QCOMPARE(lList->Count(), 0);
    for (QWidget* lKept :
         lList->viewport()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
      QVERIFY(lKept->isHidden());
  }

  void PartsFindTheirRowAndList() {
    std::unique_ptr<TListBox> lList = ListOf(3);
    TListBoxItem* lRow = lList->ItemByIndex(2);
    auto* lCheckBox = PartOf<TCheckBox_>(lList.get(), lRow, "checkbox");
    QCOMPARE(FindParentOfClass<TListBoxItem>(lCheckBox), lRow);
    QCOMPARE(FindParentOfClass<TListBox>(lCheckBox), lList.get());
    QObject lOutside;
    QCOMPARE(FindParentOfClass<TListBoxItem>(&lOutside), nullptr);
    QCOMPARE(FindParentOfClass<TListBox>(nullptr), nullptr);
  }

  void WheelGlidesAndTopIsReached() {
    std::unique_ptr<TListBox> lList = ListOf(100);
    QWheelEvent lWheel(QPointF(10, 10), lList->mapToGlobal(QPointF(10, 10)), QPoint(),
                       QPoint(0, -240), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(lList->viewport(), &lWheel);
    QTRY_COMPARE(lList->verticalScrollBar()->value(), 120);
    lList->ScrollToTop();
    QCOMPARE(lList->verticalScrollBar()->value(), 0);
  }

  // The current row stays on its row as rows come and go before it; a removed current row hands
  // it to the row that takes its place, the last row to the one before. Each change is told.
  void TheCurrentRowFollowsItsRow() {
    std::unique_ptr<TListBox> lList = ListOf(4);
    QSignalSpy lChanges(lList.get(), &TListBox::CurrentIndexChanged);
    lList->SetCurrentIndex(2);
    lList->InsertItem(0, Row(QStringLiteral("new")));
    QCOMPARE(lList->ItemByIndex(lList->CurrentIndex())->TagString(), QStringLiteral("2"));
    lList->RemoveItem(0);
    lList->InsertItem(4, Row(QStringLiteral("after")));
    lList->RemoveItem(2);
    QCOMPARE(lList->ItemByIndex(lList->CurrentIndex())->TagString(), QStringLiteral("3"));
    lList->RemoveItem(3);
    lList->RemoveItem(2);
    QCOMPARE(lList->ItemByIndex(lList->CurrentIndex())->TagString(), QStringLiteral("1"));
    lList->Clear();
    QCOMPARE(lList->CurrentIndex(), -1);
    QList<int> lTold;
    for (const QList<QVariant>& lChange : std::as_const(lChanges))
      lTold << lChange.first().toInt();
    QCOMPARE(lTold, QList<int>({2, 3, 2, 1, -1}));
  }

  // The keys pass over rows that are hidden or filtered out, and scroll the current row into
  // view.
  void TheKeysMoveOverTheRowsShown_data() {
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<int>("current");
    QTest::newRow("down past hidden and filtered") << QList<int>{Qt::Key_Down} << 3;
    QTest::newRow("up back") << QList<int>{Qt::Key_Down, Qt::Key_Up} << 0;
    QTest::newRow("up at the top") << QList<int>{Qt::Key_Up} << 0;
    QTest::newRow("end") << QList<int>{Qt::Key_End} << 99;
    QTest::newRow("down at the end") << QList<int>{Qt::Key_End, Qt::Key_Down} << 99;
    QTest::newRow("home") << QList<int>{Qt::Key_End, Qt::Key_Home} << 0;
  }

  void TheKeysMoveOverTheRowsShown() {
    QFETCH(QList<int>, keys);
    QFETCH(int, current);
    std::unique_ptr<TListBox> lList = ListOf(100);
    lList->ItemByIndex(1)->SetVisible(false);
    lList->ItemByIndex(2)->SetIsFiltered(true);
    lList->SetCurrentIndex(0);
    for (const int lKey : keys)
      QTest::keyClick(lList.get(), Qt::Key(lKey));
    QCOMPARE(lList->CurrentIndex(), current);
    const QWidget* lRow = lList->ItemWidget(lList->ItemByIndex(current));
    QVERIFY(lRow && lList->viewport()->rect().contains(lRow->geometry()));
  }

  // Page Down and Page Up move by the whole rows the view holds, and the row stays in view.
  void PageKeysMoveByAPage() {
    std::unique_ptr<TListBox> lList = ListOf(100);
    const int lRowsInView = lList->viewport()->height() / 60;
    lList->SetCurrentIndex(10);
    QTest::keyClick(lList.get(), Qt::Key_PageDown);
    QCOMPARE(lList->CurrentIndex(), 10 + lRowsInView);
    QTest::keyClick(lList.get(), Qt::Key_PageUp);
    QCOMPARE(lList->CurrentIndex(), 10);
    QCOMPARE(lList->verticalScrollBar()->value(), 10 * 60);
  }
};

QTEST_MAIN(TestListBox)
#include "test_list_box.moc"
