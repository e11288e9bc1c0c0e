// The side panel and its contents on their own: sizes and slides, following the parent, exit
// codes, panels over panels, the rows of the update information panel and the donation texts.

#include "searched_machine.h"
#include "update_numbers.h"
#include "user_input.h"

#include "lang/language_table.h"
#include "ui/controls/button_control.h"
#include "ui/controls/dock_layout.h"
#include "ui/controls/icon_control.h"
#include "ui/controls/link_text.h"
#include "ui/controls/selectable_text.h"
#include "ui/controls/wrapped_text.h"
#include "ui/panels/frame_panel_donate.h"
#include "ui/panels/frame_panel_information.h"
#include "ui/panels/frame_panel_reboot.h"
#include "ui/panels/frame_side_panel.h"

#include <QAbstractTextDocumentLayout>
#include <QClipboard>
#include <QGuiApplication>
#include <QJsonArray>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>

namespace {

// A shown window standing in for the main window's layout, with side panels in it.
class TPanelHost {
public:
  // A 1000×500 window given a dock layout. It is shown, and the constructor waits until it is
  // exposed so that geometry and slide animations really run. A failed QVERIFY here only returns
  // from the constructor.
  TPanelHost() {
    FWindow.resize(1000, 500);
    DockLayoutOf(&FWindow);
    FWindow.show();
    QVERIFY(QTest::qWaitForWindowExposed(&FWindow));
  }

  QWidget& Window() { return FWindow; }

  // A panel with this content, slid in completely.
  TFrameSidePanel* Show(QWidget* aContent, TPanelSizeAlign aAlign = psaContent) {
    // The window owns the panel, so it goes with the host. The callbacks record senders and exit
    // codes for the tests to compare. Failing to slide in within qWaitFor's default five seconds
    // only warns, and the caller's own checks then report the failure.
    auto* lPanel = new TFrameSidePanel(&FWindow);
    lPanel->SetContent(aContent);
    lPanel->SetPanelSizeAlign(aAlign);
    lPanel->SetOnShow([this](QObject* aSender) { Shown.append(aSender); });
    lPanel->SetOnHide([this](QObject* aSender, int aExitCode) {
      Hidden.append({aSender, aExitCode});
    });
    lPanel->ShowPanel();
    if (!QTest::qWaitFor([lPanel] { return lPanel->IsShowed(); }))
      qWarning("the panel did not slide in");
    return lPanel;
  }

  // Senders of OnShow, and pairs of sender and exit code for OnHide, in the order they fired.
  QList<const void*> Shown;
  QList<std::pair<const void*, int>> Hidden;

private:
  QWidget FWindow;
};

// Where a panel should be: flush with the right edge of its parent, centred from top to bottom.
QRect RightAndCentred(const QWidget* aParent, const QSize& aSize) {
  // Each half-height is divided as an integer. For a 1000×500 window and a 700×350 panel: x = 1000
  // - 700 = 300 and y = 250 - 175 = 75.
  return QRect(QPoint(aParent->width() - aSize.width(), aParent->height() / 2 - aSize.height() / 2),
               aSize);
}

// Captions of every "Row" child, in the order findChildren returns them, which the tests compare
// as the panel's order.
QStringList Captions(const TFramePanelInformation& aPanel) {
  QStringList lCaptions;
  for (const QWidget* lRow : aPanel.findChildren<QWidget*>(QStringLiteral("Row")))
    lCaptions << lRow->findChild<TWrappedText*>(QStringLiteral("Caption"))->text();
  return lCaptions;
}

// The first row whose caption text equals aCaption exactly, or nullptr when no row has it.
QWidget* Row(const TFramePanelInformation& aPanel, const QString& aCaption) {
  for (QWidget* lRow : aPanel.findChildren<QWidget*>(QStringLiteral("Row")))
    if (lRow->findChild<TWrappedText*>(QStringLiteral("Caption"))->text() == aCaption)
      return lRow;
  return nullptr;
}

// The information panel of an update, shown in a panel as the window shows it.
TFramePanelInformation* ShowInformation(TPanelHost& aHost, TSearchedMachine& aMachine,
                                        int aUpdate) {
  // The update numbered aUpdate is taken from the searched machine's facade. It is shown with
  // psaParent so that its size follows the window, as in the main window.
  auto* lContent = new TFramePanelInformation;
  lContent->Add(aMachine.Facade().GetUpdate(UpdateId(aUpdate)));
  aHost.Show(lContent, psaParent);
  return lContent;
}

} // namespace

class TestSidePanels : public QObject {
  Q_OBJECT

private slots:
  // Content-sized panels keep the size of their content. The information panel takes 0.7 of the
  // 1000×500 window, which is 700×350.
  void TakesItsSizeAndSlidesInFromTheRight_data() {
    QTest::addColumn<int>("content");
    QTest::addColumn<QSize>("size");
    QTest::newRow("reboot prompt") << 0 << QSize(580, 158);
    QTest::newRow("donation panel") << 1 << QSize(480, 278);
    QTest::newRow("update information, 0.7 of the parent") << 2 << QSize(700, 350);
  }

  void TakesItsSizeAndSlidesInFromTheRight() {
    QFETCH(int, content);
    QFETCH(QSize, size);
    TPanelHost lHost;
    QWidget* lContent = content == 0   ? static_cast<QWidget*>(new TFramePanelReboot)
                        : content == 1 ? static_cast<QWidget*>(new TFramePanelDonate)
                                       : static_cast<QWidget*>(new TFramePanelInformation);
    TFrameSidePanel* lPanel = lHost.Show(lContent, content == 2 ? psaParent : psaContent);
    // QTRY waits out the slide, and the final place is flush right and centred.
    QTRY_COMPARE(lPanel->geometry(), RightAndCentred(&lHost.Window(), size));
    // OnShow fired exactly once, with the panel as sender.
    QCOMPARE(lHost.Shown, QList<const void*>{lPanel});
    // The veil is a direct child of the window that covers all of it at the panel's veil opacity.
    auto* lVeil =
        lHost.Window().findChild<QWidget*>("RectangleParentBackground", Qt::FindDirectChildrenOnly);
    QVERIFY(lVeil && lVeil->isVisible());
    QCOMPARE(lVeil->geometry(), lHost.Window().rect());
    QCOMPARE(lVeil->property("Opacity").toReal(), TFrameSidePanel::VeilOpacity);
  }

  void FollowsTheParentOnlyOnceShown() {
    TPanelHost lHost;
    auto* lPanel = new TFrameSidePanel(&lHost.Window());
    lPanel->SetContent(new TFramePanelInformation);
    lPanel->SetPanelSizeAlign(psaParent);
    // The window grows while the panel is still sliding in. The panel keeps the place worked out
    // from 1000×500: 0.7 gives 700×350 at x = 1000 - 700, y = 250 - 175.
    lPanel->ShowPanel();
    lHost.Window().resize(1200, 700);
    QTRY_VERIFY(lPanel->IsShowed());
    QTRY_COMPARE(lPanel->geometry(), QRect(300, 75, 700, 350));

    // Once shown it follows the parent: 0.7 of 800×600 is 560×420, placed at (240, 90).
    lHost.Window().resize(800, 600);
    QTRY_COMPARE(lPanel->geometry(), RightAndCentred(&lHost.Window(), QSize(560, 420)));
  }

  void ReportsTheClosersTagAndFreesItself() {
    TPanelHost lHost;
    TFrameSidePanel* lPanel = lHost.Show(new TFramePanelReboot);
    auto* lReboot = lPanel->findChild<TButton_*>("ButtonReboot");
    // The reboot button closes the panel through IconHideClick with itself as sender, so the exit
    // code reported is the button's, which is 1.
    lReboot->SetOnClick([lPanel](QObject* aSender) { lPanel->IconHideClick(aSender); });
    const QPointer<QWidget> lContent = lPanel->Content();
    UserClick(lReboot);
    // A second close on the way out changes nothing.
    lPanel->IconHideClick(lPanel->IconHide);
    QTRY_COMPARE(lHost.Hidden.size(), 1);
    QCOMPARE(lHost.Hidden[0], (std::pair<const void*, int>(lPanel, 1)));
    // The content is deleted with the panel, which the QPointer shows by becoming null, and the
    // veil goes too.
    QTRY_VERIFY(!lContent);
    QVERIFY(lHost.Window().findChildren<QWidget*>("RectangleParentBackground").isEmpty());
  }

  void TheVeilTakesTheClicksMeantForTheWindow() {
    TPanelHost lHost;
    // The icon sits in the window under where the veil will lie. With the veil up, the click never
    // reaches the icon's handler.
    auto* lIcon = Place<TIcon_>(&lHost.Window(), "Behind", alLeft, {100, 0});
    int lClicks = 0;
    lIcon->SetOnClick([&lClicks](QObject*) { ++lClicks; });
    lHost.Show(new TFramePanelDonate);
    UserClick(lIcon);
    QCOMPARE(lClicks, 0);
  }

  void APanelOverAnotherClosesOnItsOwn() {
    TPanelHost lHost;
    TFrameSidePanel* lLower = lHost.Show(new TFramePanelReboot);
    TFrameSidePanel* lUpper = lHost.Show(new TFramePanelDonate);
    // Each open panel brings its own veil.
    QCOMPARE(lHost.Window().findChildren<QWidget*>("RectangleParentBackground").size(), 2);
    // Closing the upper panel leaves the lower one shown, with one veil. Closing through IconHide
    // reports exit code 0.
    UserClick(lUpper->IconHide);
    QTRY_COMPARE(lHost.Hidden.size(), 1);
    QCOMPARE(lHost.Hidden[0].first, static_cast<const void*>(lUpper));
    QVERIFY(lLower->IsShowed());
    QCOMPARE(lHost.Window().findChildren<QWidget*>("RectangleParentBackground").size(), 1);
    UserClick(lLower->IconHide);
    QTRY_COMPARE(lHost.Hidden.size(), 2);
    QCOMPARE(lHost.Hidden[1], (std::pair<const void*, int>(lLower, 0)));
  }

  // The rows follow clamp(content + 20, 50, 300). For example, 60 gives 80, 29.5 gives 49.5 and is
  // raised to 50, and 280.5 gives 300.5 and is cut to 300.
  void ListValueHeights_data() {
    QTest::addColumn<qreal>("content");
    QTest::addColumn<qreal>("height");
    QTest::newRow("20") << 20.0 << 50.0;
    QTest::newRow("just under 30") << 29.5 << 50.0;
    QTest::newRow("30") << 30.0 << 50.0;
    QTest::newRow("60") << 60.0 << 80.0;
    QTest::newRow("280") << 280.0 << 300.0;
    QTest::newRow("just over 280") << 280.5 << 300.0;
    QTest::newRow("400") << 400.0 << 300.0;
  }

  void ListValueHeights() {
    QFETCH(qreal, content);
    QFETCH(qreal, height);
    QCOMPARE(TFramePanelInformation::ListValueHeight(content), height);
  }

  // Each row gives an update number in descriptions.json, changes merged into that machine's data,
  // and the captions expected, joined by "|". A member without a value gets no row.
  void InformationRows_data() {
    QTest::addColumn<int>("update");
    QTest::addColumn<QJsonObject>("changes");
    QTest::addColumn<QString>("captions");
    QTest::newRow("software update")
        << 1 << QJsonObject()
        << "Title|Description|Release Notes|Categories|Severity Rating|Published Date (UTC)|"
           "Download Size|Deployment Action|Type|Attributes|Information URLs|Support URL|"
           "KB Article IDs|Update ID|Revision|Handler ID|Security Bulletin IDs|CVE IDs";
    QTest::newRow("driver update")
        << 2 << QJsonObject()
        << "Title|Categories|Published Date (UTC)|Download Size|Deployment Action|Type|"
           "Driver Information|Attributes|Update ID|Revision";
    QTest::newRow("bundle with download addresses")
        << 3 << QJsonObject()
        << "Title|Published Date (UTC)|Download Size|Deployment Action|Type|Attributes|Update ID|"
           "Revision|Bundled Contents|Download Contents";
    // The agent fails these two calls, so the Release Notes and KB Article IDs rows are left out
    // while every other row stays.
    const QJsonArray lFaults{
        QJsonObject{{"call", "IUpdate.ReleaseNotes"}, {"hresult", "0x80070005"}},
        QJsonObject{{"call", "IUpdate.KBArticleIDs"}, {"hresult", "0x8007000E"}}};
    QTest::newRow("members the agent fails to give")
        << 1 << QJsonObject{{"faults", lFaults}}
        << "Title|Description|Categories|Severity Rating|Published Date (UTC)|Download Size|"
           "Deployment Action|Type|Attributes|Information URLs|Support URL|Update ID|Revision|"
           "Handler ID|Security Bulletin IDs|CVE IDs";
  }

  void InformationRows() {
    QFETCH(int, update);
    QFETCH(QJsonObject, changes);
    QFETCH(QString, captions);
    // The search must succeed before the facade can give the update.
    TSearchedMachine lMachine(QStringLiteral("descriptions.json"), changes);
    QVERIFY(lMachine.Search());
    TPanelHost lHost;
    TFramePanelInformation* lPanel = ShowInformation(lHost, lMachine, update);
    QCOMPARE(Captions(*lPanel).join('|'), captions);
    // Only the first row goes without the gap above it, and no value box is empty.
    const QList<QWidget*> lRows = lPanel->findChildren<QWidget*>("Row");
    for (QWidget* lRow : lRows) {
      QCOMPARE(TDock::Of(lRow)->Margins().top(), lRow == lRows.first() ? 0 : 14);
      auto* lText = lRow->findChild<TSelectableText*>("TextValue");
      auto* lMemo = lRow->findChild<QPlainTextEdit*>("MemoValue");
      // Each row shows its value either as selectable text or as a list memo, never empty.
      QVERIFY(lText ? !lText->Text().isEmpty() : !lMemo->toPlainText().isEmpty());
    }
  }

  void ATextRowGrowsWithItsWrappedText() {
    // About a thousand characters, which at the panel's width wraps into many lines.
    const QString lLong = QStringLiteral("A description long enough to wrap. ").repeated(30);
    TSearchedMachine lMachine(
        QStringLiteral("descriptions.json"),
        {{"updates", QJsonArray{QJsonObject{{"id", UpdateId(1)},
                                            {"title", "Short"},
                                            {"lastDeploymentChangeTime", "2026-11-11T00:00:00Z"},
                                            {"description", lLong}}}}});
    QVERIFY(lMachine.Search());
    TPanelHost lHost;
    TFramePanelInformation* lPanel = ShowInformation(lHost, lMachine, 1);
    QWidget* lTitle = Row(*lPanel, "Title");
    QWidget* lDescription = Row(*lPanel, "Description");
    auto* lText = lDescription->findChild<TSelectableText*>("TextValue");
    // QTRY waits for layout after showing. The description's text must be more than three times as
    // tall as the title's one-line text.
    QTRY_VERIFY(lText->height() > 3 * lTitle->findChild<TSelectableText*>("TextValue")->height());
    // The text is exactly as tall as its wrapped content, rounded, and the row adds 8 above and 8
    // below it.
    QCOMPARE(lText->height(), qRound(lText->FittedHeight()));
    QCOMPARE(lDescription->height(), 8 + lText->height() + 8);
    // The text's right edge stays more than 24 pixels inside its value rectangle.
    QVERIFY(lText->geometry().right() <
            lDescription->findChild<QWidget*>("RectangleValue")->width() - 24);
  }

  // A value shows as it is, markup characters and line breaks included, and all of it: a long
  // value without break points wraps inside itself rather than being cut, at any width.
  void AValueShowsWholeAndAsItIs() {
    // 28 characters plus 172 makes 200, as checked below, with no point where the line could
    // break.
    const QString lAddress =
        QStringLiteral("https://support.example.com/") + QString(172, QLatin1Char('x'));
    // The markup must not be interpreted, and the line break must make a second block.
    const QString lDescription = QStringLiteral("<b>Important:</b> read this first.\nThen & now.");
    TSearchedMachine lMachine(
        QStringLiteral("descriptions.json"),
        {{"updates", QJsonArray{QJsonObject{{"id", UpdateId(1)},
                                            {"title", "Short"},
                                            {"lastDeploymentChangeTime", "2026-11-11T00:00:00Z"},
                                            {"description", lDescription},
                                            {"supportUrl", lAddress}}}}});
    QVERIFY(lMachine.Search());
    TPanelHost lHost;
    TFramePanelInformation* lPanel = ShowInformation(lHost, lMachine, 1);
    auto* lShownDescription = Row(*lPanel, "Description")->findChild<TSelectableText*>("TextValue");
    QCOMPARE(lShownDescription->Text(), lDescription);
    QCOMPARE(lShownDescription->document()->blockCount(), 2);
    auto* lShownAddress = Row(*lPanel, "Support URL")->findChild<TSelectableText*>("TextValue");
    QCOMPARE(lAddress.size(), 200);
    QCOMPARE(lShownAddress->Text(), lAddress);
    // The window narrows and then widens, so wrapping is checked after changes in both directions.
    for (const int lWidth : {1000, 700, 1400}) {
      lHost.Window().resize(lWidth, 500);
      for (TSelectableText* lValue : {lShownDescription, lShownAddress}) {
        // Nothing reaches past the value's right edge or below its bottom.
        QTRY_VERIFY(lValue->document()->size().width() <= lValue->width());
        QTRY_VERIFY(lValue->height() >= lValue->document()->size().height());
        QVERIFY(lValue->height() > 0);
      }
      // The unbroken address's only block is taller than one line, which means it wrapped instead
      // of being cut.
      QVERIFY(lShownAddress->document()
                  ->documentLayout()
                  ->blockBoundingRect(lShownAddress->document()->firstBlock())
                  .height() > lShownAddress->fontMetrics().lineSpacing());
    }
  }

  // The caption column fits its longest caption, so that every caption keeps to one line, in
  // both languages.
  void CaptionsKeepToOneLine_data() {
    QTest::addColumn<QString>("language");
    QTest::newRow("English") << "en";
    QTest::newRow("Russian") << "ru";
  }

  void CaptionsKeepToOneLine() {
    QFETCH(QString, language);
    // This class has no init, so the language is set up here. The scope guard tears it down even
    // when a check returns early.
    TLanguage::Initialize();
    TLanguage::SetLangCode(language);
    const auto lEnd = qScopeGuard([] { TLanguage::Finalize(); });
    TSearchedMachine lMachine(QStringLiteral("descriptions.json"));
    QVERIFY(lMachine.Search());
    TPanelHost lHost;
    TFramePanelInformation* lPanel = ShowInformation(lHost, lMachine, 1);
    // The row is found under this caption whatever the language.
    QVERIFY(Row(*lPanel, "Published Date (UTC)"));
    for (QWidget* lRow : lPanel->findChildren<QWidget*>(QStringLiteral("Row"))) {
      const auto* lCaption = lRow->findChild<TWrappedText*>(QStringLiteral("Caption"));
      // A caption whose fitted height equals its height at unlimited width takes a single line.
      QCOMPARE(lCaption->FittedHeight(), qreal(lCaption->heightForWidth(QWIDGETSIZE_MAX)));
    }
  }

  // A short list keeps the least height, a longer one grows without scrolling, a long one stops
  // at the most and scrolls.
  void ListRowsTakeTheHeightOfTheirContent_data() {
    // Each row gives a number of addresses and the bounds the memo's height must lie within.
    QTest::addColumn<int>("addresses");
    QTest::addColumn<int>("least");
    QTest::addColumn<int>("most");
    QTest::newRow("one address") << 1 << 50 << 50;
    // Four addresses grow the memo above 50 but keep it below 300.
    QTest::newRow("four addresses") << 4 << 51 << 299;
    QTest::newRow("forty addresses") << 40 << 300 << 300;
  }

  void ListRowsTakeTheHeightOfTheirContent() {
    QFETCH(int, addresses);
    QFETCH(int, least);
    QFETCH(int, most);
    TPanelHost lHost;
    auto* lPanel = new TFramePanelInformation;
    QStringList lList;
    for (int lAddress = 0; lAddress < addresses; ++lAddress)
      lList << QStringLiteral("https://download.example.com/%1.cab").arg(lAddress);
    // The list is added straight to the panel, without a searched machine.
    lPanel->AddList("Download Contents", lList);
    lHost.Show(lPanel, psaParent);
    auto* lMemo = lPanel->findChild<QPlainTextEdit*>("MemoValue");
    QTRY_VERIFY(lMemo->isVisible());
    QVERIFY2(lMemo->height() >= least && lMemo->height() <= most,
             qPrintable(QString::number(lMemo->height())));
    // The memo's grandparent is its row, which adds 8 above and 8 below.
    QCOMPARE(lMemo->parentWidget()->parentWidget()->height(), 8 + lMemo->height() + 8);
    // A scroll bar appears only when the height is capped at 300, which here means 40 addresses.
    QCOMPARE(lMemo->verticalScrollBar()->isVisible(), addresses == 40);
  }

  void CopiesExactlyTheRowsValue_data() {
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("value");
    // The copied value must be exact: the list is joined by line breaks, with none at the end.
    QTest::newRow("update id") << "Update ID" << UpdateId(3);
    QTest::newRow("download contents")
        << "Download Contents"
        << "https://download.example.com/a.cab\nhttps://download.example.com/b1.cab\n"
           "https://download.example.com/b2.cab\nhttps://download.example.com/own.cab";
  }

  void CopiesExactlyTheRowsValue() {
    QFETCH(QString, caption);
    QFETCH(QString, value);
    TSearchedMachine lMachine(QStringLiteral("descriptions.json"));
    QVERIFY(lMachine.Search());
    TPanelHost lHost;
    TFramePanelInformation* lPanel = ShowInformation(lHost, lMachine, 3);
    // The clipboard is cleared so that text left over from before can't satisfy the comparison.
    QGuiApplication::clipboard()->clear();
    QWidget* lRow = Row(*lPanel, caption);
    QVERIFY(lRow);
    // The row is scrolled into view first, so the click can reach its copy icon.
    lPanel->VertScrollBox->ensureWidgetVisible(lRow);
    UserClick(lRow->findChild<TIcon_*>("IconCopy"));
    QCOMPARE(QGuiApplication::clipboard()->text(), value);
  }

  void DonationTexts_data() {
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("thanks");
    const QString lEnglish = QStringLiteral(
        "Corvalle is absolutely free\nIf you like this tool, then you can make a donation for my "
        "work");
    QTest::newRow("ru") << "ru"
                        << QStringLiteral(
                               "Corvalle абсолютно бесплатный\nЕсли вам понравилась эта "
                               "утилита, то вы можете сделать пожертвование за мои труды")
                        << QStringLiteral("Спасибо за поддержку!");
    // Language codes ignore nothing: "RU" is not "ru" and falls back to English.
    QTest::newRow("RU") << "RU" << lEnglish << "Thanks for support!";
    QTest::newRow("en") << "en" << lEnglish << "Thanks for support!";
  }

  void DonationTexts() {
    QFETCH(QString, code);
    QFETCH(QString, message);
    QFETCH(QString, thanks);
    // The texts are read when the panel is built, so restoring the previous code right afterwards
    // leaves them as built.
    const QString lBefore = TLanguage::LangCode();
    TLanguage::SetLangCode(code);
    TFramePanelDonate lPanel;
    TLanguage::SetLangCode(lBefore);
    QCOMPARE(lPanel.TextMessage->text(), message);
    QCOMPARE(lPanel.TextThanks->text(), thanks);
    // The payment label reads the same in every language.
    QCOMPARE(lPanel.TextYooMoneyRUB->text(), "YooMoney RUB");
  }
};

// Widgets need a full QApplication, hence QTEST_MAIN.
QTEST_MAIN(TestSidePanels)
#include "test_side_panels.moc"
