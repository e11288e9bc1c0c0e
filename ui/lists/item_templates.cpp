// The four row templates: parts, places, sizes, colours and fonts.

#include "item_templates.h"

#include "item_text.h"
#include "list_item_view.h"
#include "texts/update_texts.h"
#include "ui/controls/card_rectangle.h"
#include "ui/controls/check_box_control.h"
#include "ui/controls/icon_control.h"
#include "ui/controls/progress_bar_control.h"
#include "ui/controls/shapes.h"

#include <QtMath>
#include <functional>

namespace {

constexpr qreal Padding = 4;
constexpr qreal CardRadius = 5;
constexpr int TitleFontSize = 14;
// What a text of a template shows when its size isn't its own.
constexpr int PlainFontSize = 12;

const QColor CardFill = QColor::fromRgba(0xFFF8F8F8);
const QColor CardStroke = QColor::fromRgba(0xFF868686);
const QColor SeparatorColor = QColor::fromRgba(0xFFE5E5E5);
const QColor TitleColor = QColor::fromRgba(0xFF1B1B1B);
const QColor TextColor = QColor::fromRgba(0xFF5F5F5F);
const QColor LinkColor = QColor::fromRgba(0xFF003E92);
const QColor IconColor = QColor::fromRgba(0xFF484848);
const QColor CheckedColor = QColor::fromRgba(0xFF353535);
const QColor UncheckedColor = QColor::fromRgba(0xEA656565);
const QColor ProgressBorder = QColor::fromRgba(0xFF868686);
const QColor ProgressColor = QColor::fromRgba(0xFF0067C0);

TDockLayout* LayoutOf(QWidget* aWidget) {
  return static_cast<TDockLayout*>(aWidget->layout());
}

// Docks aWidget in aParent with its extent across the edge it is docked to.
template <class TWidget>
TWidget* Dock(QWidget* aParent, TWidget* aWidget, TAlignLayout aAlign, qreal aExtent = 0,
              const QMarginsF& aMargins = {}) {
  TDock* lDock = LayoutOf(aParent)->Add(aWidget, aAlign, aMargins);
  if (aAlign == alLeft || aAlign == alRight || aAlign == alMostRight)
    lDock->SetWidth(aExtent);
  else if (aAlign == alTop)
    lDock->SetHeight(aExtent);
  return aWidget;
}

// A plain area that docks what it holds.
QWidget* Block(QWidget* aParent, TAlignLayout aAlign, qreal aExtent = 0,
               const QMarginsF& aMargins = {}) {
  auto* lBlock = new QWidget(aParent);
  new TDockLayout(lBlock);
  return Dock(aParent, lBlock, aAlign, aExtent, aMargins);
}

void Separator(QWidget* aParent, TAlignLayout aAlign, const QMarginsF& aMargins = {}) {
  auto* lLine = new TLine(aParent);
  lLine->SetStroke(SeparatorColor);
  Dock(aParent, lLine, aAlign, 1, aMargins);
}

struct TTextLook {
  int FontSize = PlainFontSize;
  QColor Color = TextColor;
  Qt::Alignment HorzAlign = Qt::AlignLeading;
  // As wide as its text rather than stretched along its line.
  bool FitsWidth = false;
};

TItemText* Text(TListItemView* aRow, QWidget* aParent, const QString& aName,
                const TTextLook& aLook) {
  auto* lText = new TItemText(aParent, aLook.FitsWidth);
  TTextSettings lSettings = lText->TextSettings();
  lSettings.Font.setPixelSize(aLook.FontSize);
  lSettings.FontColor = aLook.Color;
  lSettings.HorzAlign = aLook.HorzAlign;
  // Titles, KB numbers, progress and results can be longer than their place in the row.
  lSettings.Trimming = Qt::ElideRight;
  lText->SetTextSettings(lSettings);
  aRow->AddPart(aName, lText);
  return lText;
}

TItemText* Link(TListItemView* aRow, QWidget* aParent, const QString& aName) {
  TItemText* lLink = Text(aRow, aParent, aName, {.Color = LinkColor, .FitsWidth = true});
  lLink->setCursor(Qt::PointingHandCursor);
  return lLink;
}

TIcon_* Icon(TListItemView* aRow, QWidget* aParent, const QString& aName,
             const QMarginsF& aIconMargins) {
  auto* lIcon = new TIcon_(aParent);
  lIcon->SetColor(IconColor);
  lIcon->SetIconMargins(aIconMargins);
  aRow->AddPart(aName, lIcon);
  return lIcon;
}

TCheckBox_* CheckBox(TListItemView* aRow, qreal aIconMargin) {
  auto* lCheckBox = new TCheckBox_(aRow);
  lCheckBox->SetColorChecked(CheckedColor);
  lCheckBox->SetColorUnchecked(UncheckedColor);
  lCheckBox->SetIconMargins({aIconMargin, aIconMargin, aIconMargin, aIconMargin});
  aRow->AddPart(QStringLiteral("checkbox"), lCheckBox);
  return lCheckBox;
}

// The row's padding, and its card: a row below a header has no top line and rounded bottom
// corners, a header all four lines and rounded top corners.
void Card(TListItemView* aRow, bool aHeader) {
  LayoutOf(aRow)->setContentsMargins(Padding, Padding, Padding, Padding);
  auto* lCard = new TCardRectangle(aRow);
  lCard->SetFill(CardFill);
  lCard->SetStroke(CardStroke);
  lCard->SetRadius(CardRadius);
  using enum TCardRectangle::TSide;
  lCard->SetSides(aHeader ? sTop | sRight | sBottom | sLeft : sRight | sBottom | sLeft);
  lCard->SetCorners(aHeader ? cTopLeft | cTopRight : cBottomLeft | cBottomRight);
  aRow->AddPart(QStringLiteral("background"), lCard);
  Dock(aRow, lCard, alContents);
}

// A group header's right end: the expand icon, clear of the list's scroll bar.
void ExpandIcon(TListItemView* aRow) {
  Dock(aRow, Icon(aRow, aRow, QStringLiteral("icon_expand"), {4, 4, 4, 4}), alRight, 22,
       {0, 0, 20, 0});
}

void TitleAndCount(TListItemView* aRow, const QMarginsF& aTitleMargins) {
  Dock(aRow,
       Text(aRow, aRow, QStringLiteral("text_title"),
            {.FontSize = TitleFontSize, .Color = TitleColor, .FitsWidth = true}),
       alLeft, 0, aTitleMargins);
  Separator(aRow, alLeft, {6, 3, 6, 3});
  Dock(aRow,
       Text(aRow, aRow, QStringLiteral("text_count"),
            {.FontSize = TitleFontSize, .FitsWidth = true}),
       alLeft);
}

// The status line: its icon, and the progress bar above the text. Answers the width the line
// needs to show the longest progress text whole, in the language's units.
qreal UpdateStatusArea(TListItemView* aRow, QWidget* aBlock) {
  constexpr qreal IconWidth = 20;
  const QMarginsF lRestMargins{4, 0, 4, 0};
  QWidget* lStatus = Block(aBlock, alTop, 20);
  Dock(lStatus, Icon(aRow, lStatus, QStringLiteral("icon_status"), {2, 2, 2, 2}), alLeft,
       IconWidth);
  QWidget* lRest = Block(lStatus, alClient, 0, lRestMargins);
  auto* lBar = new TProgressBar_(lRest);
  lBar->SetColorBorder(ProgressBorder);
  lBar->SetColorProgress(ProgressColor);
  aRow->AddPart(QStringLiteral("progressbar_status"), lBar);
  Dock(lRest, lBar, alTop, 8);
  TItemText* lText = Text(aRow, lRest, QStringLiteral("text_status"), {.FontSize = 10});
  Dock(lRest, lText, alClient);
  const qint64 lMostBytes = qint64(1023.99 * (1 << 20));
  const QString lLongest = FormatProgress(100, lMostBytes, lMostBytes);
  return IconWidth + lRestMargins.left() + lRestMargins.right() +
         qCeil(QFontMetricsF(lText->TextSettings().Font).horizontalAdvance(lLongest));
}

void BuildUpdateItem(TListItemView* aRow) {
  Card(aRow, false);
  Dock(aRow, CheckBox(aRow, 16), alLeft, 52);
  Separator(aRow, alLeft, {0, 4, 4, 4});

  // At least this wide, wider when a download's progress needs it.
  QWidget* lRight = Block(aRow, alRight, 150);
  Separator(aRow, alRight, {4, 4, 4, 4});
  TDock::Of(lRight)->SetWidth(qMax(TDock::Of(lRight)->Width(), UpdateStatusArea(aRow, lRight)));
  QWidget* lLower = Block(lRight, alClient);
  // Beside both lines, not below them.
  Dock(lLower, Icon(aRow, lLower, QStringLiteral("icon_information"), {0, 4, 8, 4}), alMostRight,
       32);
  Dock(lLower, Text(aRow, lLower, QStringLiteral("text_date"), {}), alTop, 16, {4, 0, 0, 0});
  Dock(lLower, Text(aRow, lLower, QStringLiteral("text_size"), {}), alTop, 16, {4, 0, 0, 0});

  QWidget* lMiddle = Block(aRow, alClient);
  Dock(lMiddle,
       Text(aRow, lMiddle, QStringLiteral("text_title"),
            {.FontSize = TitleFontSize, .Color = TitleColor}),
       alTop, 20);
  Dock(lMiddle, Text(aRow, lMiddle, QStringLiteral("text_category"), {}), alTop, 16, {12, 0, 0, 0});
  QWidget* lKBLine = Block(lMiddle, alTop, 16);
  Dock(lKBLine, Link(aRow, lKBLine, QStringLiteral("text_kb")), alLeft, 0, {12, 0, 0, 0});
}

void BuildUpdateGroup(TListItemView* aRow) {
  Card(aRow, true);
  Dock(aRow, CheckBox(aRow, 2), alLeft, 22, {4, 0, 0, 0});
  Separator(aRow, alLeft, {0, 3, 6, 3});
  ExpandIcon(aRow);
  TitleAndCount(aRow, {});
}

void BuildHistoryItem(TListItemView* aRow) {
  Card(aRow, false);
  QWidget* lRight = Block(aRow, alRight, 160);
  Separator(aRow, alRight, {4, 4, 4, 4});
  Dock(lRight, Text(aRow, lRight, QStringLiteral("text_status"), {}), alTop, 20, {4, 0, 0, 0});
  Dock(lRight, Text(aRow, lRight, QStringLiteral("text_date"), {}), alTop, 16, {4, 0, 0, 0});
  Dock(lRight, Text(aRow, lRight, QStringLiteral("text_clientapplicationid"), {}), alTop, 16,
       {4, 0, 0, 0});

  QWidget* lLeft = Block(aRow, alClient);
  QWidget* lTop = Block(lLeft, alTop, 20);
  Dock(lTop, Icon(aRow, lTop, QStringLiteral("icon_operation"), {2, 2, 2, 2}), alLeft, 20,
       {2, 0, 0, 0});
  Dock(lTop,
       Text(aRow, lTop, QStringLiteral("text_title"),
            {.FontSize = TitleFontSize, .Color = TitleColor}),
       alClient, 0, {4, 0, 0, 0});
  Dock(lLeft, Text(aRow, lLeft, QStringLiteral("text_category"), {}), alTop, 16, {38, 0, 0, 0});
  QWidget* lUrlLine = Block(lLeft, alTop, 16);
  Dock(lUrlLine, Link(aRow, lUrlLine, QStringLiteral("text_url")), alLeft, 0, {38, 0, 0, 0});
}

void BuildHistoryGroup(TListItemView* aRow) {
  Card(aRow, true);
  ExpandIcon(aRow);
  TitleAndCount(aRow, {6, 0, 0, 0});
}

} // namespace

void BuildItemTemplate(const QString& aStyleLookup, TListItemView* aRow) {
  static const QHash<QString, std::function<void(TListItemView*)>> sBuilders{
      {item_update_style, BuildUpdateItem},
      {item_update_group_style, BuildUpdateGroup},
      {item_history_style, BuildHistoryItem},
      {item_history_group_style, BuildHistoryGroup},
  };
  new TDockLayout(aRow);
  if (const auto lBuild = sBuilders.value(aStyleLookup))
    lBuild(aRow);
}
