#include "frame_panel_rules.h"

#include "lang/language_table.h"
#include "lang/text_keys.h"
#include "rules/rule_book.h"
#include "ui/controls/button_control.h"
#include "ui/controls/check_box_control.h"
#include "ui/controls/control_looks.h"
#include "ui/controls/dock_layout.h"
#include "ui/controls/icon_control.h"
#include "ui/controls/icon_loader.h"
#include "ui/controls/icon_names.h"
#include "ui/controls/style_sheet.h"
#include "ui/controls/window_look.h"
#include "ui/controls/wrapped_text.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QIntValidator>
#include <QLineEdit>
#include <QRegularExpression>
#include <QScrollArea>

namespace {

const QColor ProblemColor = QColor::fromRgba(0xFFC42B1C);
constexpr qreal FormWidth = 360;
constexpr qreal CaptionWidth = 146;
constexpr qreal FieldHeight = 24;
constexpr qreal FieldGap = 6;
constexpr qreal RuleRowHeight = 42;
constexpr int MostDays = 36500;
const QString ListSeparator = QStringLiteral(", ");

TTextSettings PanelText(const TTextSettings& aSettings, int aPixelSize = Look::DefaultFontSize,
                        const QColor& aColor = Look::TextColor) {
  return Look::Text(aSettings, aPixelSize, aColor, Qt::AlignLeading);
}

// A text that grows downwards to the lines it needs.
TWrappedText* FittedText(QWidget* aParent, const char* aName, const QColor& aColor) {
  auto* lText = Place<TWrappedText>(aParent, aName, alTop, {}, {0, FieldGap, 0, 0});
  lText->SetTextSettings(Look::Text(lText->TextSettings(), Look::DefaultFontSize, aColor,
                                    Qt::AlignLeading, Qt::AlignTop));
  lText->SetOnFitted([lText](qreal aHeight) { TDock::Of(lText)->SetHeight(aHeight); });
  return lText;
}

// Shown only with a text, as high as the text needs at the width it has.
void SetFittedText(TWrappedText* aText, const QString& aValue) {
  aText->setText(aValue);
  aText->setVisible(!aValue.isEmpty());
  TDock::Of(aText)->SetHeight(aText->FittedHeight());
}

TCheckBox_* CheckBox(TCheckBox_* aCheckBox, const QString& aText) {
  Look::CheckBox(aCheckBox);
  aCheckBox->SetIconChecked(LoadIconPath(icon_checked_checkbox));
  aCheckBox->SetIconUnchecked(LoadIconPath(icon_unchecked_checkbox));
  aCheckBox->SetText(aText);
  return aCheckBox;
}

// The entries of a list the user typed, separated by commas; empty ones are left out.
QStringList ListOf(const QString& aText) {
  QStringList lEntries;
  for (const QString& lEntry : aText.split(QLatin1Char(',')))
    if (!lEntry.trimmed().isEmpty())
      lEntries << lEntry.trimmed();
  return lEntries;
}

// KB numbers typed bare or as the lists show them ("KB5034441").
QStringList KbsOf(const QString& aText) {
  static const QRegularExpression sPrefix(QStringLiteral("^kb\\s*"),
                                          QRegularExpression::CaseInsensitiveOption);
  QStringList lKbs = ListOf(aText);
  for (QString& lKb : lKbs)
    lKb.remove(sPrefix);
  return lKbs;
}

QStringList WithKbPrefix(const QStringList& aKbs) {
  QStringList lKbs;
  for (const QString& lKb : aKbs)
    lKbs << QStringLiteral("KB") + lKb;
  return lKbs;
}

// A rule's criteria and action in a line, in the program's language.
QString Summary(const TUpdateRule& aRule) {
  QStringList lCriteria;
  if (!aRule.Kbs.isEmpty())
    lCriteria << WithKbPrefix(aRule.Kbs).join(ListSeparator);
  if (!aRule.TitlePattern.isEmpty())
    lCriteria << TLanguage::FormatLangValue(txt_Rules_SummaryTitle, aRule.TitlePattern);
  if (!aRule.Categories.isEmpty())
    lCriteria << TLanguage::FormatLangValue(txt_Rules_SummaryCategories,
                                            aRule.Categories.join(ListSeparator));
  if (aRule.Drivers)
    lCriteria << Lang(txt_Rules_SummaryDrivers);
  if (aRule.Optional)
    lCriteria << Lang(txt_Rules_SummaryOptional);
  if (aRule.ReleasedWithinDays > 0)
    lCriteria << TLanguage::FormatLangValue(txt_Rules_SummaryDays, aRule.ReleasedWithinDays);
  const QString lAction =
      Lang(aRule.Action == TRuleAction::Hide ? txt_Rules_SummaryHide : txt_Rules_SummaryKeepOut);
  return lCriteria.join(QStringLiteral("; ")) + QStringLiteral(" → ") + lAction;
}

} // namespace

TFramePanelRules::TFramePanelRules(TRuleBook& aBook, QWidget* aParent)
    : QWidget(aParent), FBook(aBook), FRules(nullptr) {
  resize(DesignSize);
  CreateRuleForm();
  CreateRuleList();
  connect(&FBook, &TRuleBook::Changed, this, &TFramePanelRules::ShowRules);
  // The file as it is now: another of the program's tools may have changed it, or its owner
  // mended it, since the program read it.
  FBook.Load();
  ShowRules();
}

void TFramePanelRules::CreateRuleList() {
  auto* lLayoutRules = Place<QWidget>(this, "LayoutRules", alClient, {}, {12, 6, 12, 12});
  TextBookProblem = FittedText(lLayoutRules, "TextBookProblem", ProblemColor);
  TextNoRules = FittedText(lLayoutRules, "TextNoRules", Look::CountColor);
  VertScrollBoxRules =
      Place<QScrollArea>(lLayoutRules, "VertScrollBoxRules", alClient, {}, {0, FieldGap, 0, 0});
  SetStyleLookup(VertScrollBoxRules, QStringLiteral("vertscrollbox_style"));
  VertScrollBoxRules->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  VertScrollBoxRules->setWidgetResizable(true);
}

template <class TField>
TField* TFramePanelRules::FormRow(const char* aName, const QString& aCaptionKey) {
  auto* lRow =
      Place<QWidget>(LayoutRuleForm, "LayoutFormRow", alTop, {0, FieldHeight}, {0, FieldGap, 0, 0});
  auto* lCaption =
      Place<TText>(lRow, "TextCaption", alLeft, {CaptionWidth - FieldGap, 0}, {0, 0, FieldGap, 0});
  lCaption->SetTextSettings(PanelText(lCaption->TextSettings()));
  lCaption->setText(Lang(aCaptionKey));
  return Place<TField>(lRow, aName, alClient);
}

void TFramePanelRules::CreateRuleForm() {
  LayoutRuleForm = Place<QWidget>(this, "LayoutRuleForm", alRight, {FormWidth, 0}, {0, 6, 12, 12});
  EditRuleName = FormRow<QLineEdit>("EditRuleName", txt_Rules_Name);
  EditRuleKbs = FormRow<QLineEdit>("EditRuleKbs", txt_Rules_Kbs);
  EditRuleKbs->setPlaceholderText(QStringLiteral("5034441, 890830"));
  EditRuleTitle = FormRow<QLineEdit>("EditRuleTitle", txt_Rules_TitlePattern);
  EditRuleTitle->setPlaceholderText(QStringLiteral("Preview"));
  EditRuleCategories = FormRow<QLineEdit>("EditRuleCategories", txt_Rules_Categories);
  EditRuleCategories->setPlaceholderText(QStringLiteral("Drivers, Definition Updates"));
  for (QLineEdit* lEdit : {EditRuleName, EditRuleKbs, EditRuleTitle, EditRuleCategories})
    SetStyleLookup(lEdit, QStringLiteral("edit_style"));
  CheckBoxRuleDrivers =
      CheckBox(Place<TCheckBox_>(LayoutRuleForm, "CheckBoxRuleDrivers", alTop, {0, FieldHeight},
                                 {CaptionWidth - 4, FieldGap, 0, 0}),
               Lang(txt_Rules_Drivers));
  CheckBoxRuleOptional = CheckBox(Place<TCheckBox_>(LayoutRuleForm, "CheckBoxRuleOptional", alTop,
                                                    {0, FieldHeight}, {CaptionWidth - 4, 0, 0, 0}),
                                  Lang(txt_Rules_Optional));
  for (TCheckBox_* lCheckBox : {CheckBoxRuleDrivers, CheckBoxRuleOptional})
    lCheckBox->SetOnClick([lCheckBox](QObject*) { lCheckBox->SetChecked(!lCheckBox->Checked()); });
  EditRuleDays = FormRow<QLineEdit>("EditRuleDays", txt_Rules_ReleasedWithin);
  SetStyleLookup(EditRuleDays, QStringLiteral("edit_style"));
  EditRuleDays->setValidator(new QIntValidator(0, MostDays, EditRuleDays));
  EditRuleDays->setPlaceholderText(Lang(txt_Rules_AnyAge));
  ComboBoxRuleAction = FormRow<QComboBox>("ComboBoxRuleAction", txt_Rules_Action);
  ComboBoxRuleAction->setFocusPolicy(Qt::NoFocus);
  SetStyleLookup(ComboBoxRuleAction, QStringLiteral("combobox_style"));
  SetStyleLookup(ComboBoxRuleAction->view(), QStringLiteral("listbox_dropdown_style"));
  // In the order of TRuleAction.
  ComboBoxRuleAction->addItems({Lang(txt_Rules_ActionHide), Lang(txt_Rules_ActionKeepOut)});

  auto* lButtons =
      Place<QWidget>(LayoutRuleForm, "LayoutFormButtons", alTop, {0, 32}, {0, 12, 0, 0});
  ButtonAddRule = Look::PanelButton(Place<TButton_>(lButtons, "ButtonAddRule", alRight));
  ButtonAddRule->SetText(Lang(txt_Button_AddRule));
  ButtonAddRule->SetOnClick([this](QObject* aSender) { ButtonAddRuleClick(aSender); });
  TextRuleProblem = FittedText(LayoutRuleForm, "TextRuleProblem", ProblemColor);
  auto* lNote = FittedText(LayoutRuleForm, "TextFormNote", Look::CountColor);
  lNote->setText(Lang(txt_Rules_FormNote));
}

// Rebuilt whole: the rules are few. The rows go later, as the click that changed the book may
// have come from one of them.
void TFramePanelRules::ShowRules() {
  const QString lLoadProblem = FBook.LoadProblem();
  const bool lWritable = lLoadProblem.isEmpty();
  SetFittedText(TextBookProblem, lLoadProblem);
  SetFittedText(TextNoRules,
                lWritable && FBook.Rules().empty() ? Lang(txt_Rules_NoRules) : QString());
  LayoutRuleForm->setEnabled(lWritable);
  if (QWidget* lOld = VertScrollBoxRules->takeWidget())
    lOld->deleteLater();
  FRules = new QWidget;
  FRules->setObjectName(QStringLiteral("VertScrollBoxRulesContent"));
  DockLayoutOf(FRules)->setContentsMargins(0, 0, 6, 0);
  for (const TUpdateRule& lRule : FBook.Rules())
    AddRuleRow(lRule, lWritable);
  FRules->setMinimumHeight(DockLayoutOf(FRules)->sizeHint().height());
  VertScrollBoxRules->setWidget(FRules);
}

void TFramePanelRules::AddRuleRow(const TUpdateRule& aRule, bool aWritable) {
  auto* lRow = Place<QWidget>(FRules, "LayoutRuleRow", alTop, {0, RuleRowHeight}, {0, 0, 0, 6});
  lRow->setProperty("RuleName", aRule.Name);
  auto* lEnabled = CheckBox(Place<TCheckBox_>(lRow, "CheckBoxRuleEnabled", alLeft, {28, 0},
                                              {0, 0, 4, RuleRowHeight - FieldHeight}),
                            QString());
  lEnabled->SetChecked(aRule.Enabled);
  lEnabled->setToolTip(Lang(txt_Hint_RuleEnabled));
  lEnabled->setEnabled(aWritable);
  lEnabled->SetOnClick([this, lName = aRule.Name, lTurnOn = !aRule.Enabled](QObject*) {
    ShowProblem(FBook.SetEnabled(lName, lTurnOn));
  });
  auto* lRemove = Place<TIcon_>(lRow, "IconRemoveRule", alRight, {24, 24},
                                {4, 0, 0, RuleRowHeight - FieldHeight});
  lRemove->SetIconData(LoadIconPath(icon_cancel));
  lRemove->SetIconMargins({5, 5, 5, 5});
  lRemove->SetColor(Look::IconColor);
  lRemove->setToolTip(Lang(txt_Hint_RemoveRule));
  lRemove->setEnabled(aWritable);
  lRemove->SetOnClick([this, lName = aRule.Name](QObject*) { ShowProblem(FBook.Remove(lName)); });
  auto* lTexts = Place<QWidget>(lRow, "LayoutRuleTexts", alClient);
  const QColor lColor = aRule.Enabled ? Look::TextColor : Look::CountColor;
  auto* lName = Place<TText>(lTexts, "TextRuleName", alTop, {0, 20});
  lName->SetTextSettings(
      Look::Elided(PanelText(lName->TextSettings(), Look::CheckBoxFontSize + 1, lColor)));
  lName->setText(aRule.Name);
  auto* lSummary = Place<TText>(lTexts, "TextRuleSummary", alTop, {0, 18});
  lSummary->SetTextSettings(
      Look::Elided(PanelText(lSummary->TextSettings(), Look::DefaultFontSize, Look::CountColor)));
  lSummary->setText(Summary(aRule));
}

void TFramePanelRules::Propose(const TUpdateRule& aRule) {
  EditRuleName->setText(aRule.Name);
  EditRuleKbs->setText(aRule.Kbs.join(ListSeparator));
  EditRuleTitle->setText(aRule.TitlePattern);
  EditRuleCategories->setText(aRule.Categories.join(ListSeparator));
  CheckBoxRuleDrivers->SetChecked(aRule.Drivers);
  CheckBoxRuleOptional->SetChecked(aRule.Optional);
  EditRuleDays->setText(aRule.ReleasedWithinDays > 0 ? QString::number(aRule.ReleasedWithinDays)
                                                     : QString());
  ComboBoxRuleAction->setCurrentIndex(int(aRule.Action));
  ShowProblem(QString());
}

TUpdateRule TFramePanelRules::FormRule() const {
  TUpdateRule lRule;
  lRule.Name = EditRuleName->text().trimmed();
  lRule.Kbs = KbsOf(EditRuleKbs->text());
  lRule.TitlePattern = EditRuleTitle->text().trimmed();
  lRule.Categories = ListOf(EditRuleCategories->text());
  lRule.Drivers = CheckBoxRuleDrivers->Checked();
  lRule.Optional = CheckBoxRuleOptional->Checked();
  lRule.ReleasedWithinDays = EditRuleDays->text().toInt();
  lRule.Action = TRuleAction(ComboBoxRuleAction->currentIndex());
  return lRule;
}

// A rule the book takes empties the form for the next one.
void TFramePanelRules::ButtonAddRuleClick(QObject*) {
  const QString lProblem = FBook.Add(FormRule());
  ShowProblem(lProblem);
  if (lProblem.isEmpty())
    Propose(TUpdateRule());
}

void TFramePanelRules::ShowProblem(const QString& aProblem) {
  SetFittedText(TextRuleProblem, aProblem);
}
