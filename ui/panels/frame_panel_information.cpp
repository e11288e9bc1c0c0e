#include "frame_panel_information.h"

#include "texts/update_texts.h"
#include "ui/controls/desktop_services.h"
#include "ui/controls/dock_layout.h"
#include "ui/controls/icon_control.h"
#include "ui/controls/icon_loader.h"
#include "ui/controls/scroll_bar_margins.h"
#include "ui/controls/selectable_text.h"
#include "ui/controls/shapes.h"
#include "ui/controls/style_sheet.h"
#include "ui/controls/text_label.h"
#include "ui/controls/window_look.h"
#include "ui/controls/wrapped_text.h"
#include "ui/lists/list_rows.h"

#include "ui/controls/icon_names.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextDocument>
#include <QtMath>

namespace {

const QColor ValueColor = QColor::fromRgba(0xFFFBFBFB);
const QColor ValueBorderColor = QColor::fromRgba(0xFF868686);
constexpr qreal CopyColumnWidth = 24;
constexpr qreal CaptionTop = 6;
// The value's margins inside its box: left, top, right, bottom.
const QMarginsF ValueMargins{8, 8, 4, 8};
constexpr qreal ListContentAbove = 30;
constexpr qreal ListContentBelow = 280;
constexpr qreal ListContentPadding = 20;

// The log tells why a value is missing.
void TellReadFailure(const EOleSysError& aError) {
  if (IListHost* lHost = ListHost())
    lHost->AddLogLine(GetResultText(aError.ErrorCode()));
}

// The text, or empty when the agent fails to give it.
QString Read(const std::function<QString()>& aRead) {
  try {
    return aRead();
  } catch (const EOleSysError& lError) {
    TellReadFailure(lError);
    return QString();
  }
}

// The rows in their order. Each value comes from the update's description texts.
struct TTextRow {
  const char* Caption;
  QString (*Value)(const std::shared_ptr<IUpdate>&);
};

QString FullCategories(const std::shared_ptr<IUpdate>& aUpdate) {
  return GetUpdateCategories(aUpdate, true);
}

QString KBArticles(const std::shared_ptr<IUpdate>& aUpdate) {
  return GetUpdateKBArticles(aUpdate, false);
}

// Only a driver update (type 2) has driver information to show.
QString DriverInformation(const std::shared_ptr<IUpdate>& aUpdate) {
  return aUpdate->Type() == utDriver ? GetDriverInformation(aUpdate) : QString();
}

const TTextRow TextRows[] = {
    {"Title", GetUpdateTitle},
    {"Description", GetUpdateDescription},
    {"Release Notes", GetUpdateReleaseNotes},
    {"Categories", FullCategories},
    {"Severity Rating", GetUpdateSeverity},
    {"Published Date (UTC)", GetPublishedDate},
    {"Download Size", GetDownloadSize},
    {"Deployment Action", GetDeploymentAction},
    {"Type", GetUpdateType},
    {"Driver Information", DriverInformation},
    {"Attributes", GetUpdateAttributes},
    {"Information URLs", GetUpdateInfoUrls},
    {"Support URL", GetUpdateSupportUrl},
    {"KB Article IDs", KBArticles},
    {"Update ID", GetUpdateId},
    {"Revision", GetUpdateRevision},
    {"Handler ID", GetUpdateHandlerId},
    {"Security Bulletin IDs", GetSecurityBulletins},
    {"CVE IDs", GetCveIds},
    {"Bundled Contents", GetBundledTitles},
};

TTextSettings ValueText() {
  return Look::Text(TTextSettings(), Look::DefaultFontSize, Look::TextColor, Qt::AlignLeading,
                    Qt::AlignTop);
}

// The width a caption needs on one line.
qreal OneLineWidth(const TText* aCaption) {
  return qCeil(QFontMetricsF(aCaption->font()).horizontalAdvance(aCaption->text()));
}

// The download addresses; none when there are none or the agent fails to give them.
QStringList DownloadUrls(const std::shared_ptr<IUpdate>& aUpdate) {
  QStringList lUrls;
  try {
    if (GetDownloadUrls(aUpdate, lUrls))
      return lUrls;
  } catch (const EOleSysError& lError) {
    TellReadFailure(lError);
  }
  return {};
}

// The height of a plain text box's content: its lines with the document's margins, and the
// box's own frame around them.
qreal ContentHeight(QPlainTextEdit* aMemo) {
  aMemo->ensurePolished();
  const QTextDocument* lDocument = aMemo->document();
  const qreal lFrame = aMemo->height() - aMemo->contentsRect().height();
  return lDocument->blockCount() * aMemo->fontMetrics().lineSpacing() +
         2 * lDocument->documentMargin() + lFrame;
}

} // namespace

TFramePanelInformation::TFramePanelInformation(QWidget* aParent) : QWidget(aParent) {
  resize(DesignSize);
  VertScrollBox = Place<QScrollArea>(this, "VertScrollBox", alClient, {}, {2, 8, 2, 8});
  SetStyleLookup(VertScrollBox, QStringLiteral("vertscrollbox_style"));
  VertScrollBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  VertScrollBox->setWidgetResizable(true);
  FContent = new QWidget;
  FContent->setObjectName(QStringLiteral("VertScrollBoxContent"));
  DockLayoutOf(FContent)->setContentsMargins(6, 0, 6, 0);
  VertScrollBox->setWidget(FContent);
}

void TFramePanelInformation::Add(const std::shared_ptr<IUpdate5>& aUpdate) {
  if (!aUpdate)
    return;
  for (const TTextRow& lRow : TextRows)
    AddText(QLatin1String(lRow.Caption), Read([&] { return lRow.Value(aUpdate); }));
  AddList(QStringLiteral("Download Contents"), DownloadUrls(aUpdate));
}

TRectangle* TFramePanelInformation::AddRow(const QString& aCaption) {
  const bool lFirst = DockLayoutOf(FContent)->count() == 0;
  auto* lRow = Place<QWidget>(FContent, "Row", alTop, {0, 50}, {0, lFirst ? 0 : RowGap, 0, 0});
  auto* lCaption = Place<TWrappedText>(lRow, "Caption", alLeft, {}, {0, CaptionTop, 8, 0});
  lCaption->SetTextSettings(Look::Text(lCaption->TextSettings(), Look::PanelFontSize,
                                       Look::TextColor, Qt::AlignTrailing, Qt::AlignTop));
  lCaption->setText(aCaption);
  lCaption->SetOnFitted([this, lRow](qreal) { FitRow(lRow); });
  FitCaptionColumn();
  auto* lBox = Place<TRectangle>(lRow, "RectangleValue", alClient);
  lBox->SetFill(ValueColor);
  lBox->SetStroke(ValueBorderColor);
  lBox->SetStrokeEnabled(true);
  lBox->SetRadius(4);
  // At the very edge, so that a list docked at the top of the box stays left of it.
  auto* lCopyColumn = Place<QWidget>(lBox, "LayoutCopy", alMostRight, {CopyColumnWidth, 0});
  auto* lCopy = Place<TIcon_>(lCopyColumn, "IconCopy", alTop, {0, 24});
  lCopy->SetIconData(LoadIconPath(icon_copy));
  lCopy->SetIconMargins({4, 4, 4, 4});
  lCopy->SetColor(Look::IconColor);
  lCopy->SetOnClick(CopyValue);
  FitContent();
  return lBox;
}

void TFramePanelInformation::AddText(const QString& aCaption, const QString& aValue) {
  if (aValue.isEmpty())
    return;
  TRectangle* lBox = AddRow(aCaption);
  auto* lValue = Place<TSelectableText>(lBox, "TextValue", alClient, {}, ValueMargins);
  lValue->SetTextSettings(ValueText());
  lValue->SetText(aValue);
  QWidget* lRow = lBox->parentWidget();
  lValue->SetOnFitted([this, lRow](qreal) { FitRow(lRow); });
}

void TFramePanelInformation::AddList(const QString& aCaption, const QStringList& aList) {
  if (aList.isEmpty())
    return;
  TRectangle* lBox = AddRow(aCaption);
  auto* lValue = Place<QPlainTextEdit>(lBox, "MemoValue", alTop, {}, ValueMargins);
  SetStyleLookup(lValue, QStringLiteral("memo_style"));
  lValue->setReadOnly(true);
  lValue->setTextInteractionFlags(Qt::TextSelectableByMouse);
  lValue->setLineWrapMode(QPlainTextEdit::NoWrap);
  lValue->setCornerWidget(new QWidget(lValue));
  lValue->setPlainText(aList.join(QLatin1Char('\n')));
  KeepScrollBarMargins(lValue);
  TDock::Of(lValue)->SetHeight(ListValueHeight(ContentHeight(lValue)));
  FitRow(lBox->parentWidget());
}

qreal TFramePanelInformation::ListValueHeight(qreal aContentHeight) {
  if (aContentHeight < ListContentAbove)
    return ListLeast;
  if (aContentHeight > ListContentBelow)
    return ListMost;
  return aContentHeight + ListContentPadding;
}

void TFramePanelInformation::FitRow(QWidget* aRow) {
  qreal lValue = 0;
  if (const auto* lText = aRow->findChild<TSelectableText*>(QStringLiteral("TextValue")))
    lValue = lText->FittedHeight();
  else if (auto* lList = aRow->findChild<QPlainTextEdit*>(QStringLiteral("MemoValue")))
    lValue = TDock::Of(lList)->Height();
  const qreal lBox = ValueMargins.top() + lValue + ValueMargins.bottom();
  const qreal lCaption =
      CaptionTop + aRow->findChild<TWrappedText*>(QStringLiteral("Caption"))->FittedHeight();
  TDock::Of(aRow)->SetHeight(qMax(lBox, lCaption));
  FitContent();
}

void TFramePanelInformation::FitCaptionColumn() {
  const QList<TWrappedText*> lCaptions =
      FContent->findChildren<TWrappedText*>(QStringLiteral("Caption"));
  qreal lWidth = 0;
  for (const TWrappedText* lCaption : lCaptions)
    lWidth = qMax(lWidth, OneLineWidth(lCaption));
  for (TWrappedText* lCaption : lCaptions)
    TDock::Of(lCaption)->SetWidth(lWidth);
}

void TFramePanelInformation::FitContent() {
  FContent->setMinimumHeight(DockLayoutOf(FContent)->sizeHint().height());
  // The box lays out its content anew only when asked: its content's minimum changed.
  QEvent lRequest(QEvent::LayoutRequest);
  QCoreApplication::sendEvent(VertScrollBox, &lRequest);
}

// The value is the first text in the row's value box that isn't empty; the copy icon sits in the
// box too, in a column of its own.
void TFramePanelInformation::CopyValue(QObject* aSender) {
  QObject* lBox = aSender;
  while (lBox && !qobject_cast<TRectangle*>(lBox))
    lBox = lBox->parent();
  if (!lBox)
    return;
  for (QObject* lChild : lBox->children()) {
    QString lText;
    if (const auto* lValue = qobject_cast<TSelectableText*>(lChild))
      lText = lValue->Text();
    else if (const auto* lMemo = qobject_cast<QPlainTextEdit*>(lChild))
      lText = lMemo->toPlainText();
    if (!lText.isEmpty()) {
      DesktopServices::SetClipboardText(lText);
      return;
    }
  }
}
