// The window's controls: where each sits, its size and its look. Texts, icons and states are
// given later by InitializeControls, in the current language.

#include "form_main.h"
#include "splitter.h"
#include "ui/controls/window_look.h"

#include "ui/controls/button_control.h"
#include "ui/controls/check_box_control.h"
#include "ui/controls/control_looks.h"
#include "ui/controls/dock_layout.h"
#include "ui/controls/icon_control.h"
#include "ui/controls/link_text.h"
#include "ui/controls/progress_bar_control.h"
#include "ui/controls/style_sheet.h"
#include "ui/lists/list_box.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace {

TButton_* NavigationButton(QWidget* aParent, const char* aName, qreal aTopMargin) {
  auto* lButton = Place<TButton_>(aParent, aName, alTop, {0, 36}, {0, aTopMargin, 0, 0});
  lButton->SetCountEnabled(true);
  lButton->SetColorBackground(Look::WindowColor);
  lButton->SetColorBackgroundSelected(Look::SelectedColor);
  lButton->SetColorBorder(Look::BorderColor);
  lButton->SetColorIcon(Look::IconColor);
  lButton->SetColorGlowEffect(Look::BorderColor);
  lButton->SetTextSettings(Look::Elided(Look::Text(lButton->TextSettings(), Look::ButtonFontSize,
                                                   Look::TextColor, Qt::AlignLeading)));
  lButton->SetTextCountSettings(Look::Text(lButton->TextCountSettings(), Look::ButtonFontSize,
                                           Look::CountColor, Qt::AlignHCenter));
  return lButton;
}

TIcon_* Icon(TIcon_* aIcon, qreal aIconMargin) {
  aIcon->SetColor(Look::IconColor);
  aIcon->SetIconMargins({aIconMargin, aIconMargin, aIconMargin, aIconMargin});
  return aIcon;
}

// The icon of the grid's next cell.
TIcon_* CommandIcon(QGridLayout* aGrid, const char* aName) {
  auto* lIcon = Icon(new TIcon_(aGrid->parentWidget()), 6);
  lIcon->setObjectName(QLatin1String(aName));
  lIcon->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
  const int lColumn = aGrid->count();
  aGrid->addWidget(lIcon, 0, lColumn);
  aGrid->setColumnStretch(lColumn, 1);
  return lIcon;
}

TCheckBox_* SettingCheckBox(QWidget* aParent, const char* aName, qreal aTopMargin = 0) {
  return Look::CheckBox(Place<TCheckBox_>(aParent, aName, alTop, {0, 24}, {0, aTopMargin, 0, 0}));
}

QComboBox* ComboBox(QWidget* aParent, const char* aName) {
  auto* lComboBox = Place<QComboBox>(aParent, aName, alTop, {0, 22});
  // Tab reaches the box; a click leaves the focus where it was.
  lComboBox->setFocusPolicy(Qt::TabFocus);
  SetStyleLookup(lComboBox, QStringLiteral("combobox_style"));
  return lComboBox;
}

// A group box whose content is docked in the layout it answers, inside the caption and frame.
QWidget* GroupBox(QGroupBox* aGroupBox, const char* aContentName) {
  SetStyleLookup(aGroupBox, QStringLiteral("groupbox_style"));
  return Place<QWidget>(aGroupBox, aContentName, alContents, {}, {6, 18, 6, 8});
}

TText* PlainText(TText* aText, const QColor& aColor) {
  aText->SetTextSettings(Look::Text(aText->TextSettings(), Look::PlainFontSize, aColor,
                                    Qt::AlignLeading, Qt::AlignVCenter));
  return aText;
}

TLinkText* Link(TLinkText* aLink) {
  PlainText(aLink, Look::LinkColor);
  aLink->SetGlow(Look::LinkColor, 0.4, 0.2);
  return aLink;
}

} // namespace

void TFormMain::CreateComponents() {
  setObjectName(QStringLiteral("FormMain"));
  setStyleSheet(LoadStyleSheet());
  QPalette lPalette = palette();
  lPalette.setColor(QPalette::Window, Look::WindowColor);
  setPalette(lPalette);
  setAutoFillBackground(true);
  LayoutForm = Place<QWidget>(this, "LayoutForm", alContents);
  CreateLeftPanel();
  CreateDataArea();
  AssignEvents();
  SetTabOrder();
  // The window opens with no control focused, rather than with a caret in the filter box.
  setFocusPolicy(Qt::ClickFocus);
  setFocus();
}

void TFormMain::CreateLeftPanel() {
  LayoutLeftPanel = Place<QWidget>(LayoutForm, "LayoutLeftPanel", alLeft, {220, 0});
  DockLayoutOf(LayoutLeftPanel)->setContentsMargins(6, 6, 6, 10);
  ButtonWindowsUpdate = NavigationButton(LayoutLeftPanel, "ButtonWindowsUpdate", 0);
  ButtonInstalled = NavigationButton(LayoutLeftPanel, "ButtonInstalled", 6);
  ButtonHidden = NavigationButton(LayoutLeftPanel, "ButtonHidden", 6);
  ButtonHistory = NavigationButton(LayoutLeftPanel, "ButtonHistory", 6);
  CreateCommandIcons();
  CreateStatus();
  CreateSettings();
  CreateAbout();
}

// One row of five equal cells, an icon filling each.
void TFormMain::CreateCommandIcons() {
  GridCommandIcons =
      Place<QWidget>(LayoutLeftPanel, "GridCommandIcons", alTop, {0, 40}, {0, 10, 0, 0});
  auto* lGrid = new QGridLayout(GridCommandIcons);
  lGrid->setContentsMargins(0, 0, 0, 0);
  lGrid->setSpacing(0);
  IconSearch = CommandIcon(lGrid, "IconSearch");
  IconDownload = CommandIcon(lGrid, "IconDownload");
  IconInstall = CommandIcon(lGrid, "IconInstall");
  IconUninstall = CommandIcon(lGrid, "IconUninstall");
  IconShowHide = CommandIcon(lGrid, "IconShowHide");
}

void TFormMain::CreateStatus() {
  LayoutStatus = Place<QWidget>(LayoutLeftPanel, "LayoutStatus", alTop, {0, 30}, {0, 4, 0, 0});
  ProgressBarStatus =
      Place<TProgressBar_>(LayoutStatus, "ProgressBarStatus", alTop, {0, 12}, {0, 2, 4, 2});
  ProgressBarStatus->SetColorBorder(Look::ProgressBorderColor);
  ProgressBarStatus->SetColorProgress(Look::AccentColor);
  TextStatus = Place<TText>(LayoutStatus, "TextStatus", alClient);
  TextStatus->SetTextSettings(
      Look::Elided(Look::Text(TextStatus->TextSettings(), Look::PlainFontSize, Look::TextColor,
                              Qt::AlignLeading, Qt::AlignTop)));
  IconCancel =
      Icon(Place<TIcon_>(LayoutStatus, "IconCancel", alMostRight, {16, 16}, {0, 0, 0, 14}), 0);
}

// Bottom-docked controls stack upwards from the edge: the automatic-updates box goes in first so
// that the search settings sit above it.
void TFormMain::CreateSettings() {
  GroupBoxWindowsUpdateGPO =
      Place<QGroupBox>(LayoutLeftPanel, "GroupBoxWindowsUpdateGPO", alBottom, {0, 50});
  LayoutWindowsUpdateGPO = GroupBox(GroupBoxWindowsUpdateGPO, "LayoutWindowsUpdateGPO");
  ComboBoxWindowsUpdateGPO = ComboBox(LayoutWindowsUpdateGPO, "ComboBoxWindowsUpdateGPO");

  GroupBoxSearchSettings =
      Place<QGroupBox>(LayoutLeftPanel, "GroupBoxSearchSettings", alBottom, {0, 152});
  LayoutSearchSettings = GroupBox(GroupBoxSearchSettings, "LayoutSearchSettings");
  ComboBoxServices = ComboBox(LayoutSearchSettings, "ComboBoxServices");
  CheckBoxMicrosoftUpdate = SettingCheckBox(LayoutSearchSettings, "CheckBoxMicrosoftUpdate", 6);
  CheckBoxIncludeSuperseded = SettingCheckBox(LayoutSearchSettings, "CheckBoxIncludeSuperseded");
  CheckBoxIncludeDrivers = SettingCheckBox(LayoutSearchSettings, "CheckBoxIncludeDrivers");
  CheckBoxOfflineMode = SettingCheckBox(LayoutSearchSettings, "CheckBoxOfflineMode");
}

void TFormMain::CreateAbout() {
  LayoutAbout = Place<QWidget>(LayoutLeftPanel, "LayoutAbout", alMostBottom, {0, 16});
  TextAuthor = PlainText(Place<TText>(LayoutAbout, "TextAuthor", alLeft), Look::TextColor);
  TextVersion = Link(Place<TLinkText>(LayoutAbout, "TextVersion", alMostRight));
  TextDonate = Link(Place<TLinkText>(LayoutAbout, "TextDonate", alRight, {}, {0, 0, 4, 0}));
}

void TFormMain::CreateDataArea() {
  LayoutData = Place<QWidget>(LayoutForm, "LayoutData", alClient);
  CreateTopPanel();
  MemoLog = Place<QPlainTextEdit>(LayoutData, "MemoLog", alBottom, {0, 84});
  MemoLog->setReadOnly(true);
  // Tab reaches the log too, where the keys select its text as its menu's Select all does.
  MemoLog->setFocusPolicy(Qt::FocusPolicy(MemoLog->focusPolicy() | Qt::TabFocus));
  MemoLog->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  MemoLog->setLineWrapMode(QPlainTextEdit::NoWrap);
  MemoLog->setContextMenuPolicy(Qt::CustomContextMenu);
  // Where the two thin scroll bars meet stays empty, like the rest of the log's background.
  MemoLog->setCornerWidget(new QWidget(MemoLog));
  SetStyleLookup(MemoLog, QStringLiteral("memo_style"));
  // Below the list and above the log, since bottom-docked controls stack upwards.
  SplitterData = Place<TSplitter>(LayoutData, "SplitterData", alBottom, {0, 4});
  SplitterData->SetResizedControl(MemoLog);
  SplitterData->SetMinSize(60);
  CreateLists();
}

void TFormMain::CreateTopPanel() {
  LayoutTopPanel = Place<QWidget>(LayoutData, "LayoutTopPanel", alTop, {0, 32});
  CheckBoxSelectAll = Look::CheckBox(
      Place<TCheckBox_>(LayoutTopPanel, "CheckBoxSelectAll", alLeft, {}, {8, 8, 0, 0}));
  CheckBoxSelectedByWU = Look::CheckBox(
      Place<TCheckBox_>(LayoutTopPanel, "CheckBoxSelectedByWU", alLeft, {}, {8, 8, 0, 0}));
  EditFilter =
      Place<QLineEdit>(LayoutTopPanel, "EditFilter", alMostRight, {160, 22}, {0, 6, 10, 4});
  SetStyleLookup(EditFilter, QStringLiteral("edit_style"));
  IconEditFilter =
      Icon(Place<TIcon_>(EditFilter, "IconEditFilter", alRight, {22, 22}, {0, 0, 2, 0}), 4);
  IconEditFilter->SetHitTest(false);
  IconReboot =
      Icon(Place<TIcon_>(LayoutTopPanel, "IconReboot", alRight, {22, 22}, {0, 6, 8, 4}), 2);
  IconRules = Icon(Place<TIcon_>(LayoutTopPanel, "IconRules", alRight, {22, 22}, {0, 6, 8, 4}), 3);
}

void TFormMain::CreateLists() {
  ListBoxWindowsUpdate = Place<TListBox>(LayoutData, "ListBoxWindowsUpdate", alClient);
  ListBoxInstalled = Place<TListBox>(LayoutData, "ListBoxInstalled", alClient);
  ListBoxHidden = Place<TListBox>(LayoutData, "ListBoxHidden", alClient);
  ListBoxHistory = Place<TListBox>(LayoutData, "ListBoxHistory", alClient);
  for (TListBox* lListBox :
       {ListBoxWindowsUpdate, ListBoxInstalled, ListBoxHidden, ListBoxHistory}) {
    SetStyleLookup(lListBox, QStringLiteral("listbox_style"));
    lListBox->setVisible(lListBox == ListBoxWindowsUpdate);
  }
}

// Every handler runs as a command (RunCommand).
void TFormMain::AssignEvents() {
  for (TButton_* lButton : {ButtonWindowsUpdate, ButtonInstalled, ButtonHidden, ButtonHistory})
    lButton->SetOnClick(Command(&TFormMain::ButtonUpdateGroupClick));
  IconSearch->SetOnClick(Command(&TFormMain::IconSearchClick));
  IconDownload->SetOnClick(Command(&TFormMain::IconDownloadClick));
  IconInstall->SetOnClick(Command(&TFormMain::IconInstallClick));
  IconUninstall->SetOnClick(Command(&TFormMain::IconUninstallClick));
  IconCancel->SetOnClick(Command(&TFormMain::IconCancelClick));
  IconShowHide->SetOnClick(Command(&TFormMain::IconShowHideClick));
  IconReboot->SetOnClick(Command(&TFormMain::IconRebootClick));
  IconRules->SetOnClick(Command(&TFormMain::IconRulesClick));
  ListBoxWindowsUpdate->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(ListBoxWindowsUpdate, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& aPosition) { ListBoxWindowsUpdateContextMenu(aPosition); });
  CheckBoxSelectAll->SetOnClick(Command(&TFormMain::CheckBoxSelectAllClick));
  CheckBoxSelectedByWU->SetOnClick(Command(&TFormMain::CheckBoxSelectedByWUClick));
  CheckBoxMicrosoftUpdate->SetOnClick(Command(&TFormMain::CheckBoxMicrosoftUpdateClick));
  CheckBoxIncludeSuperseded->SetOnClick(Command(&TFormMain::CheckBoxIncludeSupersededClick));
  CheckBoxIncludeDrivers->SetOnClick(Command(&TFormMain::CheckBoxIncludeDriversClick));
  CheckBoxOfflineMode->SetOnClick(Command(&TFormMain::CheckBoxOfflineModeClick));
  connect(ComboBoxServices, &QComboBox::currentIndexChanged, this,
          [this] { Command (&TFormMain::ComboBoxServicesChange)(ComboBoxServices); });
  connect(ComboBoxWindowsUpdateGPO, &QComboBox::currentIndexChanged, this, [this] {
    Command (&TFormMain::ComboBoxWindowsUpdateGPOChange)(ComboBoxWindowsUpdateGPO);
  });
  TextDonate->SetOnClick(Command(&TFormMain::TextDonateClick));
  TextVersion->SetOnClick(Command(&TFormMain::TextVersionClick));
  connect(EditFilter, &QLineEdit::textChanged, this,
          [this] { RunCommand([this] { EditFilterChangeTracking(); }); });
  connect(MemoLog, &QPlainTextEdit::textChanged, this, [this] { MemoLogChangeTracking(); });
  connect(MemoLog, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& aPosition) { MemoLogContextMenu(aPosition); });
}
