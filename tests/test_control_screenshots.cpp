// Pictures of the icons and the controls in each of their states, for a person to look at:
// build/screenshots/icons.png and build/screenshots/controls.png.

#include "test_support.h"
#include "ui/controls/button_control.h"
#include "ui/controls/check_box_control.h"
#include "ui/controls/dock_layout.h"
#include "ui/controls/float_animation.h"
#include "ui/controls/icon_control.h"
#include "ui/controls/icon_loader.h"
#include "ui/controls/icon_names.h"
#include "ui/controls/progress_bar_control.h"
#include "ui/controls/style_sheet.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTest>

namespace {

// Builds two sheets of widgets from the project's dock layout and controls, puts their controls
// into chosen states, and saves each sheet as a picture. IconSheet gives one row to each name in
// AllIconNames, showing it at three sizes. ControlSheet splits into a left column filled by
// BuildButtons and a client column filled by BuildSettings. States that normally need a mouse or
// time, such as hover, selection and progress, are reached by sending enter events and jumping
// named animations to their end. Save shows the sheet, settles events, runs an optional pose,
// settles again, then grabs the sheet with its open pop-ups drawn on top.
const QColor WindowColor = QColor::fromRgba(0xFFF3F3F3);
const QColor IconColor = QColor::fromRgba(0xFF484848);
const QColor TextColor = QColor::fromRgba(0xFF1B1B1B);

// Lets posted layout requests and the first paint happen.
void Settle() {
  // Several rounds are run so that work posted while one round is handled, such as a paint after a
  // layout pass, gets its own turn.
  for (int lRound = 0; lRound < 3; ++lRound)
    QCoreApplication::processEvents();
}

// Jumps the named animation, which must be a direct child of aControl, to its total duration, so
// the picture shows the finished state rather than the first frame. The result of findChild is
// used without a check.
void Finish(QObject* aControl, const char* aAnimationName) {
  auto* lAnimation = aControl->findChild<TFloatAnimation*>(QLatin1String(aAnimationName),
                                                           Qt::FindDirectChildrenOnly);
  lAnimation->setCurrentTime(lAnimation->totalDuration());
}

// The enter event is delivered synchronously at point (1,1), so the control takes its
// under-the-mouse state without a real cursor.
void Hover(QWidget* aControl) {
  QEnterEvent lEnter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
  QCoreApplication::sendEvent(aControl, &lEnter);
}

// Docks a new child panel into aParent, whose layout must already be a TDockLayout. Left and right
// panels take aExtent as their width and all others take it as their height, so Panel(lSheet,
// alTop, 48) gives a row 48 high. The panel gets its own dock layout, so LayoutOf and later Add
// calls work on it.
QWidget* Panel(QWidget* aParent, TAlignLayout aAlign, qreal aExtent,
               const QMarginsF& aMargins = {}) {
  auto* lPanel = new QWidget(aParent);
  auto* lDock = static_cast<TDockLayout*>(aParent->layout())->Add(lPanel, aAlign, aMargins);
  (aAlign == alLeft || aAlign == alRight) ? lDock->SetWidth(aExtent) : lDock->SetHeight(aExtent);
  new TDockLayout(lPanel);
  return lPanel;
}

// The unchecked cast holds only for widgets given a TDockLayout, which is the case for every
// widget this file passes to it.
TDockLayout* LayoutOf(QWidget* aWidget) {
  return static_cast<TDockLayout*>(aWidget->layout());
}

// Takes the settings by value and returns the changed copy. Callers pass the control's current
// settings, so fields not touched here keep their values.
TTextSettings Font(TTextSettings aSettings, int aPixelSize, const QColor& aColor,
                   Qt::Alignment aAlign) {
  aSettings.Font.setPixelSize(aPixelSize);
  aSettings.FontColor = aColor;
  aSettings.HorzAlign = aAlign;
  return aSettings;
}

// A grey 11-pixel caption, 16 high, docked at the top with 10 pixels above it and 4 below.
TText* Caption(QWidget* aParent, const QString& aText) {
  auto* lText = new TText(aParent);
  lText->setText(aText);
  lText->SetTextSettings(
      Font(lText->TextSettings(), 11, QColor::fromRgba(0xFF5F5F5F), Qt::AlignLeading));
  LayoutOf(aParent)->Add(lText, alTop, {0, 10, 0, 4})->SetHeight(16);
  return lText;
}

// Makes a square icon of aSize but leaves docking it to the caller.
TIcon_* Icon(QWidget* aParent, const QString& aName, qreal aSize, const QMarginsF& aIconMargins) {
  auto* lIcon = new TIcon_(aParent);
  lIcon->SetIconData(LoadIconPath(aName));
  lIcon->SetColor(IconColor);
  lIcon->SetIconMargins(aIconMargins);
  lIcon->SetSize(QSizeF(aSize, aSize));
  return lIcon;
}

// ---- icons.png -------------------------------------------------------------------------------

QWidget* IconSheet() {
  auto* lSheet = new QWidget;
  lSheet->setObjectName(QStringLiteral("IconSheet"));
  new TDockLayout(lSheet);
  LayoutOf(lSheet)->setContentsMargins(16, 8, 16, 16);
  for (const QString& lName : AllIconNames) {
    QWidget* lRow = Panel(lSheet, alTop, 48, {0, 8, 0, 0});
    for (const int lSize : {16, 24, 48}) {
      TIcon_* lIcon = Icon(lRow, lName, lSize, {});
      // The top and bottom margins centre each icon in the 48-high row: size 16 gets 16 above and
      // below, 24 gets 12, and 48 gets 0. Each icon is followed by a 24-pixel gap.
      LayoutOf(lRow)->Add(lIcon, alLeft, {0, (48.0 - lSize) / 2, 24, (48.0 - lSize) / 2});
    }
    auto* lText = new TText(lRow);
    lText->setText(lName);
    lText->SetTextSettings(Font(lText->TextSettings(), 12, TextColor, Qt::AlignLeading));
    // The name takes the rest of the row, 8 pixels after the last icon.
    LayoutOf(lRow)->Add(lText, alClient, {8, 0, 0, 0});
  }
  // Each row takes 48 plus its 8-pixel top margin, so 56, and the sheet adds its 8 top and 16
  // bottom margins. For example, 10 names give 8 + 16 + 560 = 584 pixels.
  lSheet->resize(420, 8 + 16 + int(AllIconNames.size()) * 56);
  return lSheet;
}

// ---- controls.png ----------------------------------------------------------------------------

TButton_* NavigationButton(QWidget* aParent, const QString& aIcon, const QString& aText,
                           const QString& aCount) {
  // The count badge is on by default. The Update History button turns it off again after creation.
  auto* lButton = new TButton_(aParent);
  lButton->SetCountEnabled(true);
  lButton->SetColorBackground(QColor::fromRgba(0xFFF3F3F3));
  lButton->SetColorBackgroundSelected(QColor::fromRgba(0xFFEAEAEA));
  lButton->SetColorBorder(QColor::fromRgba(0xFFC1C1C1));
  lButton->SetColorIcon(IconColor);
  lButton->SetColorGlowEffect(QColor::fromRgba(0xFFC1C1C1));
  lButton->SetTextSettings(Font(lButton->TextSettings(), 13, TextColor, Qt::AlignLeading));
  lButton->SetTextCountSettings(
      Font(lButton->TextCountSettings(), 13, QColor::fromRgba(0xFF5F5F5F), Qt::AlignHCenter));
  lButton->SetIconData(LoadIconPath(aIcon));
  lButton->SetText(aText);
  lButton->SetTextCount(aCount);
  // Each navigation button is 36 high with 6 pixels above it.
  LayoutOf(aParent)->Add(lButton, alTop, {0, 6, 0, 0})->SetHeight(36);
  return lButton;
}

// The check box is 24 high with 4-pixel icon margins and is not docked here; each caller adds it
// to its own layout.
TCheckBox_* CheckBox(QWidget* aParent, const QString& aText, bool aChecked) {
  auto* lCheckBox = new TCheckBox_(aParent);
  lCheckBox->SetIconChecked(LoadIconPath(icon_checked_checkbox));
  lCheckBox->SetIconUnchecked(LoadIconPath(icon_unchecked_checkbox));
  lCheckBox->SetColorChecked(IconColor);
  lCheckBox->SetColorUnchecked(IconColor);
  lCheckBox->SetIconMargins({4, 4, 4, 4});
  lCheckBox->SetTextSettings(Font(lCheckBox->TextSettings(), 12, TextColor, Qt::AlignLeading));
  lCheckBox->SetText(aText);
  lCheckBox->SetChecked(aChecked);
  lCheckBox->SetHeight(24);
  return lCheckBox;
}

TProgressBar_* ProgressBar(QWidget* aParent, int aValue) {
  auto* lBar = new TProgressBar_(aParent);
  lBar->SetColorBorder(QColor::fromRgba(0xFF868686));
  lBar->SetColorProgress(QColor::fromRgba(0xFF0067C0));
  LayoutOf(aParent)->Add(lBar, alTop, {0, 4, 0, 6})->SetHeight(12);
  lBar->SetValue(aValue);
  return lBar;
}

QComboBox* ComboBox(QWidget* aParent, const QStringList& aItems) {
  auto* lCombo = new QComboBox(aParent);
  lCombo->addItems(aItems);
  lCombo->setFocusPolicy(Qt::NoFocus);
  SetStyleLookup(lCombo, QStringLiteral("combobox_style"));
  SetStyleLookup(lCombo->view(), QStringLiteral("listbox_dropdown_style"));
  return lCombo;
}

void BuildButtons(QWidget* aColumn) {
  Caption(aColumn, QStringLiteral("Navigation buttons"));
  // Only this first button is selected. SetSelected is called on the returned pointer.
  NavigationButton(aColumn, icon_synchronize, QStringLiteral("Windows Update"),
                   QStringLiteral("12"))
      ->SetSelected(true);
  NavigationButton(aColumn, icon_installing_updates, QStringLiteral("Installed"),
                   QStringLiteral("148"));
  TButton_* lHovered = NavigationButton(aColumn, icon_mark_view_as_hidden,
                                        QStringLiteral("Hidden (mouse over)"), QStringLiteral("3"));
  Hover(lHovered);
  TButton_* lNoCount =
      NavigationButton(aColumn, icon_time_machine, QStringLiteral("Update History"), QString());
  lNoCount->SetCountEnabled(false);
  // findChildren searches the whole column, but at this point only the four navigation buttons
  // exist, because the bordered buttons are created later. So only the selected navigation button
  // has its selection animation finished.
  for (TButton_* lButton : aColumn->findChildren<TButton_*>())
    if (lButton->Selected())
      Finish(lButton, "FloatAnimationSelected");
  // Finishes the hover animation started by the enter event sent above.
  Finish(lHovered, "FloatAnimation");

  Caption(aColumn, QStringLiteral("Buttons with a border"));
  QWidget* lRow = Panel(aColumn, alTop, 32);
  // Two bordered buttons in a 32-high row, each 120 wide and followed by a 12-pixel gap, with
  // centred text.
  for (const auto& [lIcon, lText] : {std::pair{icon_reboot, QStringLiteral("Reboot")},
                                     std::pair{icon_cancel, QStringLiteral("Cancel")}}) {
    auto* lButton = new TButton_(lRow);
    lButton->SetBorderEnabled(true);
    lButton->SetColorBackground(QColor::fromRgba(0xFFEAEAEA));
    lButton->SetColorBorder(QColor::fromRgba(0xFF868686));
    lButton->SetColorIcon(IconColor);
    lButton->SetColorGlowEffect(QColor::fromRgba(0xFFC1C1C1));
    lButton->SetTextSettings(Font(lButton->TextSettings(), 13, TextColor, Qt::AlignHCenter));
    lButton->SetIconData(LoadIconPath(lIcon));
    lButton->SetText(lText);
    LayoutOf(lRow)->Add(lButton, alLeft, {0, 0, 12, 0})->SetWidth(120);
  }

  Caption(aColumn, QStringLiteral("Progress bars: 0, 50, 100 and busy"));
  // Finishing the progress animation makes bars at 0, 50 and 100 show their values at once.
  for (const int lValue : {0, 50, 100})
    Finish(ProgressBar(aColumn, lValue), "FloatAnimationProgress");
  TProgressBar_* lBusy = ProgressBar(aColumn, 0);
  lBusy->setObjectName(QStringLiteral("BusyBar"));
  // The busy bar keeps its animation running. Controls poses it before the picture is taken.
  lBusy->SetStyle(pbsBusy);

  Caption(aColumn, QStringLiteral("Icons: enabled, disabled, under the mouse"));
  QWidget* lIcons = Panel(aColumn, alTop, 40);
  // State 0 is enabled, 1 is disabled and 2 is under the mouse. Each state gets the same three
  // 32-pixel icons followed by a 10-wide spacer, which gives three groups of three.
  for (const int lState : {0, 1, 2}) {
    for (const QString& lName :
         {icon_synchronize, icon_downloading_updates, icon_installing_updates}) {
      TIcon_* lIcon = Icon(lIcons, lName, 32, {6, 6, 6, 6});
      LayoutOf(lIcons)->Add(lIcon, alLeft);
      lIcon->setEnabled(lState != 1);
      if (lState == 2) {
        // Hovered icons get a click handler that does nothing before the enter event is sent, and
        // their animation is then finished.
        lIcon->SetOnClick([](QObject*) {});
        Hover(lIcon);
        Finish(lIcon, "FloatAnimation");
      }
    }
    LayoutOf(lIcons)->Add(new QWidget(lIcons), alLeft)->SetWidth(10);
  }
}

void BuildSettings(QWidget* aColumn) {
  Caption(aColumn, QStringLiteral("Check boxes: checked and not, with and without text"));
  QWidget* lRow = Panel(aColumn, alTop, 24);
  // The first two check boxes have no text. They show checked and unchecked alone, and the second
  // is followed by a 12-pixel gap.
  LayoutOf(lRow)->Add(CheckBox(lRow, QString(), true), alLeft);
  LayoutOf(lRow)->Add(CheckBox(lRow, QString(), false), alLeft, {0, 0, 12, 0});
  LayoutOf(lRow)->Add(CheckBox(lRow, QStringLiteral("Select all"), true), alLeft, {0, 0, 12, 0});
  LayoutOf(lRow)->Add(CheckBox(lRow, QStringLiteral("Selected by Windows Update"), false), alLeft);

  Caption(aColumn, QStringLiteral("Group box with a combo box and check boxes (one disabled)"));
  auto* lGroup = new QGroupBox(QStringLiteral("Search settings"), aColumn);
  SetStyleLookup(lGroup, QStringLiteral("groupbox_style"));
  // The group box is docked 152 high, and its content panel is inset 6, 18, 6, 8 inside it.
  LayoutOf(aColumn)->Add(lGroup, alTop)->SetHeight(152);
  auto* lSettings = new QWidget(lGroup);
  (new TDockLayout(lGroup))->Add(lSettings, alContents, {6, 18, 6, 8});
  new TDockLayout(lSettings);
  LayoutOf(lSettings)
      ->Add(ComboBox(lSettings,
                     {QStringLiteral("Windows Update"), QStringLiteral("Microsoft Update")}),
            alTop)
      ->SetHeight(22);
  const QStringList lTexts{QStringLiteral("Microsoft Update"), QStringLiteral("Include superseded"),
                           QStringLiteral("Include drivers"), QStringLiteral("Offline mode")};
  for (const QString& lText : lTexts) {
    // Only the first text, "Microsoft Update", starts checked and gets 6 pixels of space below the
    // combo box. Only the last, "Offline mode", is disabled.
    TCheckBox_* lCheckBox = CheckBox(lSettings, lText, lText == lTexts.first());
    LayoutOf(lSettings)->Add(lCheckBox, alTop, {0, lText == lTexts.first() ? 6.0 : 0.0, 0, 0});
    lCheckBox->setEnabled(lText != lTexts.last());
  }

  Caption(aColumn, QStringLiteral("Combo box with its list open, filter box"));
  QWidget* lBoxes = Panel(aColumn, alTop, 22);
  QComboBox* lDropDown =
      ComboBox(lBoxes, {QStringLiteral("Not configured"), QStringLiteral("Disabled"),
                        QStringLiteral("Notification mode"), QStringLiteral("Download only"),
                        QStringLiteral("Other")});
  lDropDown->setObjectName(QStringLiteral("DropDown"));
  // Index 3 shows "Download only" in the closed box and marks it in the open list.
  lDropDown->setCurrentIndex(3);
  LayoutOf(lBoxes)->Add(lDropDown, alLeft)->SetWidth(196);
  auto* lFilter = new QLineEdit(lBoxes);
  lFilter->setPlaceholderText(QStringLiteral("Find in list"));
  // The right text margin keeps typed text clear of the magnifier docked at the filter's right
  // edge.
  lFilter->setTextMargins(0, 0, 24 - 6, 0);
  SetStyleLookup(lFilter, QStringLiteral("edit_style"));
  LayoutOf(lBoxes)->Add(lFilter, alMostRight)->SetWidth(160);
  // The magnifier is a child of the line edit itself, placed by its own dock layout inside the
  // edit.
  TIcon_* lMagnifier = Icon(lFilter, icon_search, 22, {4, 4, 4, 4});
  (new TDockLayout(lFilter))->Add(lMagnifier, alRight, {0, 0, 2, 0});

  // room for the open drop-down list
  LayoutOf(aColumn)->Add(new QWidget(aColumn), alTop)->SetHeight(128);

  Caption(aColumn, QStringLiteral("Log"));
  auto* lMemo = new QPlainTextEdit(aColumn);
  lMemo->setReadOnly(true);
  for (int lLine = 0; lLine < 12; ++lLine)
    lMemo->appendPlainText(
        QStringLiteral("[10:%1:05]: Searching for updates... Done, %2 updates found.")
            .arg(10 + lLine)
            .arg(lLine * 7));
  SetStyleLookup(lMemo, QStringLiteral("memo_style"));
  // The log fills whatever height the column has left.
  LayoutOf(aColumn)->Add(lMemo, alClient);
}

QWidget* ControlSheet() {
  auto* lSheet = new QWidget;
  lSheet->setObjectName(QStringLiteral("ControlSheet"));
  new TDockLayout(lSheet);
  LayoutOf(lSheet)->setContentsMargins(16, 6, 16, 16);
  // The buttons column is 320 wide with a 32-pixel gap, and the settings column takes the rest of
  // the 800-pixel width.
  BuildButtons(Panel(lSheet, alLeft, 320, {0, 0, 32, 0}));
  BuildSettings(Panel(lSheet, alClient, 0));
  lSheet->resize(800, 560);
  return lSheet;
}

// The sheet with the pop-up windows it has open drawn where they are on the screen.
QPixmap Picture(QWidget* aSheet) {
  // grab paints only the sheet's own widgets. A pop-up is a separate top-level window, so it is
  // drawn at its global position minus the sheet's global position.
  QPixmap lPicture = aSheet->grab();
  QPainter lPainter(&lPicture);
  for (QWidget* lWindow : QApplication::topLevelWidgets()) {
    if (lWindow->isVisible() && lWindow->windowType() == Qt::Popup)
      lPainter.drawPixmap(lWindow->mapToGlobal(QPoint()) - aSheet->mapToGlobal(QPoint()),
                          lWindow->grab());
  }
  return lPicture;
}

// Shows the sheet, lets aPose put running animations where the picture should catch them and
// open pop-ups, and saves the picture.
void Save(QWidget* aSheet, const QString& aFileName, const std::function<void()>& aPose = {}) {
  // The sheet is a top-level window, so it fills its background with the window colour of its own
  // palette.
  QPalette lPalette = aSheet->palette();
  lPalette.setColor(QPalette::Window, WindowColor);
  aSheet->setPalette(lPalette);
  aSheet->setAutoFillBackground(true);
  aSheet->show();
  // A failed QVERIFY returns from Save and marks the calling test as failed, so no picture is
  // written.
  QVERIFY(QTest::qWaitForWindowExposed(aSheet));
  Settle();
  if (aPose) {
    aPose();
    Settle();
  }
  const QString lPath = ScreenshotPath(aFileName);
  // If saving fails, the message gives the target path.
  QVERIFY2(Picture(aSheet).save(lPath), qPrintable(lPath));
}

} // namespace

class TestControlScreenshots : public QObject {
  Q_OBJECT

private slots:
  // The style sheet is applied before any sheet is built, so the style lookups set on the combo
  // boxes, group box, edit and memo take effect.
  void initTestCase() { qApp->setStyleSheet(LoadStyleSheet()); }

  void Icons() {
    // The unique_ptr owns the parentless sheet, and every control built on it is deleted with it.
    std::unique_ptr<QWidget> lSheet(IconSheet());
    Save(lSheet.get(), QStringLiteral("icons.png"));
  }

  void Controls() {
    std::unique_ptr<QWidget> lSheet(ControlSheet());
    Save(lSheet.get(), QStringLiteral("controls.png"), [&lSheet] {
      // the busy block caught on its way to the right
      auto* lBusy = lSheet->findChild<TProgressBar_*>(QStringLiteral("BusyBar"));
      // Puts the busy animation 560 ms in, so the still picture catches the block moving rather
      // than at its start.
      lBusy->findChild<TFloatAnimation*>(QStringLiteral("FloatAnimationBusy"))->setCurrentTime(560);
      // The list is opened inside the pose, so Picture finds it as a visible pop-up. It drops into
      // the 128-high spacer left below the boxes.
      lSheet->findChild<QComboBox*>(QStringLiteral("DropDown"))->showPopup();
    });
  }
};

// Uses the full widget application, because the sheets are widgets shown on screen.
QTEST_MAIN(TestControlScreenshots)
#include "test_control_screenshots.moc"
