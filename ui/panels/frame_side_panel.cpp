#include "frame_side_panel.h"

#include "lang/language_table.h"
#include "lang/text_keys.h"
#include "ui/accessibility/accessible_events.h"
#include "ui/controls/card_rectangle.h"
#include "ui/controls/dock_layout.h"
#include "ui/controls/float_animation.h"
#include "ui/controls/icon_control.h"
#include "ui/controls/shapes.h"
#include "ui/controls/text_label.h"
#include "ui/controls/window_look.h"

#include <QEvent>
#include <QLayout>

namespace {

const QColor PanelColor = QColor::fromRgba(0xFFF3F3F3);
const QColor PanelBorderColor = QColor::fromRgba(0xFFABABAB);
const QColor HeaderColor = QColor::fromRgba(0xFFBCD4E5);
constexpr qreal PanelRadius = 5;

TIcon_* HeaderIcon(QWidget* aHeader, const char* aName, TAlignLayout aAlign) {
  auto* lIcon = Place<TIcon_>(aHeader, aName, aAlign,
                              {TFrameSidePanel::HeaderHeight, TFrameSidePanel::HeaderHeight});
  lIcon->SetColor(Look::IconColor);
  lIcon->SetIconMargins({6, 6, 6, 6});
  return lIcon;
}

// Brings the layouts from the window down to aWidget up to date, so that aWidget has the size the
// window will show even while the window is still being made and not yet shown.
void LayOut(QWidget* aWidget) {
  if (QWidget* lParent = aWidget->parentWidget())
    LayOut(lParent);
  if (QLayout* lLayout = aWidget->layout())
    lLayout->activate();
}

// The bounds of a panel of aSize at x = aX, centred from top to bottom in a parent of aParentSize.
QRectF CentredAt(qreal aX, const QSizeF& aParentSize, const QSizeF& aSize) {
  return QRectF(QPointF(aX, aParentSize.height() / 2 - aSize.height() / 2), aSize);
}

} // namespace

TFrameSidePanel::TFrameSidePanel(QWidget* aParent) : QWidget(aParent) {
  hide();
  TDock::Of(this)->SetSize({320, 240});
  RectangleBackground = Place<TCardRectangle>(this, "RectangleBackground", alContents);
  RectangleBackground->SetFill(PanelColor);
  RectangleBackground->SetStroke(PanelBorderColor);
  RectangleBackground->SetRadius(PanelRadius);
  RectangleBackground->SetCorners(cTopLeft | cBottomLeft);
  CreateHeader();
  LayoutContent = Place<QWidget>(this, "LayoutContent", alClient);

  FloatAnimationSidePanel = new TFloatAnimation(TDock::Of(this), "X", SlideMs, this);
  FloatAnimationSidePanel->setObjectName(QStringLiteral("FloatAnimationSidePanel"));
  FloatAnimationSidePanel->SetEasing(QEasingCurve::InOutExpo);
  connect(FloatAnimationSidePanel, &QAbstractAnimation::finished, this,
          &TFrameSidePanel::SlideFinished);

  auto* lVeil = new TRectangle(this);
  lVeil->setObjectName(QStringLiteral("RectangleParentBackground"));
  lVeil->SetFill(Qt::black);
  lVeil->hide();
  lVeil->installEventFilter(this);
  FRectangleParentBackground = lVeil;
  FFloatAnimationParentBackground = new TFloatAnimation(lVeil, "Opacity", SlideMs, this);
  FFloatAnimationParentBackground->SetEasing(QEasingCurve::InOutExpo);
}

// The veil lies in the parent while the panel is shown, so it goes with the panel explicitly.
TFrameSidePanel::~TFrameSidePanel() {
  if (FRectangleParentBackground) {
    FRectangleParentBackground->removeEventFilter(this);
    delete FRectangleParentBackground;
  }
}

void TFrameSidePanel::CreateHeader() {
  LayoutHeader = Place<QWidget>(this, "LayoutHeader", alTop, {0, HeaderHeight});
  RectangleHeaderBackground =
      Place<TCardRectangle>(LayoutHeader, "RectangleHeaderBackground", alContents);
  RectangleHeaderBackground->SetFill(HeaderColor);
  RectangleHeaderBackground->SetStroke(PanelBorderColor);
  RectangleHeaderBackground->SetRadius(PanelRadius);
  RectangleHeaderBackground->SetCorners(cTopLeft);
  RectangleHeaderBackground->SetSides(TCardRectangle::sTop | TCardRectangle::sLeft |
                                      TCardRectangle::sRight);
  IconHide = HeaderIcon(LayoutHeader, "IconHide", alRight);
  IconHide->SetOnClick([this](QObject* aSender) { IconHideClick(aSender); });
  IconHide->setToolTip(TLanguage::GetLangValue(txt_Hint_ClosePanel));
  Icon = HeaderIcon(LayoutHeader, "Icon", alLeft);
  TextHeaderTitle = Place<TText>(LayoutHeader, "TextHeaderTitle", alClient, {}, {14, 0, 14, 0});
  TextHeaderTitle->SetTextSettings(Look::Text(TextHeaderTitle->TextSettings(), Look::PanelFontSize,
                                              Look::TextColor, Qt::AlignLeading));
}

void TFrameSidePanel::SetContent(QWidget* aContent) {
  FContent = aContent;
  FContentSize = aContent->size();
  aContent->setParent(LayoutContent);
  DockLayoutOf(LayoutContent)->Add(aContent, alClient);
  aContent->show();
}

QSizeF TFrameSidePanel::OwnSize(const QSizeF& aParentSize) const {
  if (FPanelSizeAlign == psaParent)
    return aParentSize * ParentShare;
  if (FContent)
    return {FContentSize.width(), HeaderHeight + FContentSize.height()};
  return TDock::Of(const_cast<TFrameSidePanel*>(this))->Bounds().size();
}

void TFrameSidePanel::ShowPanel() {
  QWidget* lParent = parentWidget();
  if (!lParent)
    return;
  LayOut(lParent);
  const QSizeF lParentSize = lParent->size();
  const QSizeF lSize = OwnSize(lParentSize);
  TDock* lDock = DockLayoutOf(lParent)->Add(this, alNone);
  lDock->SetBounds(CentredAt(lParentSize.width(), lParentSize, lSize));
  show();
  FRectangleParentBackground->setProperty("Opacity", 0.0);
  FRectangleParentBackground->setParent(lParent);
  DockLayoutOf(lParent)->Add(FRectangleParentBackground, alContents);
  FRectangleParentBackground->show();
  FRectangleParentBackground->raise();
  raise();
  lParent->layout()->activate();
  SlideTo(lParentSize.width() - lSize.width(), VeilOpacity);
}

void TFrameSidePanel::HidePanel() {
  QWidget* lParent = parentWidget();
  if (!lParent || FIsClosing)
    return;
  FIsClosing = true;
  SlideTo(lParent->width(), 0);
}

void TFrameSidePanel::SlideTo(qreal aX, qreal aVeilOpacity) {
  FFloatAnimationParentBackground->SetStopValue(aVeilOpacity);
  FFloatAnimationParentBackground->Start();
  FloatAnimationSidePanel->SetStopValue(aX);
  FloatAnimationSidePanel->Start();
}

// A panel on its way out keeps the code it was closed with.
void TFrameSidePanel::IconHideClick(QObject* aSender) {
  if (FIsClosing)
    return;
  if (qobject_cast<QWidget*>(aSender))
    FExitCode = Tag(aSender);
  HidePanel();
}

void TFrameSidePanel::SlideFinished() {
  if (!FIsClosing) {
    FIsShowed = true;
    AnnouncePanel(this);
    if (FOnShow)
      FOnShow(this);
    return;
  }
  FIsShowed = false;
  DockLayoutOf(parentWidget())->removeWidget(FRectangleParentBackground);
  FRectangleParentBackground->hide();
  FRectangleParentBackground->setParent(this);
  hide();
  if (FOnHide)
    FOnHide(this, FExitCode);
  deleteLater();
}

bool TFrameSidePanel::eventFilter(QObject* aWatched, QEvent* aEvent) {
  if (aWatched == FRectangleParentBackground && aEvent->type() == QEvent::Resize)
    RectangleParentBackgroundResized(aWatched);
  return QWidget::eventFilter(aWatched, aEvent);
}

void TFrameSidePanel::RectangleParentBackgroundResized(QObject*) {
  if (!FIsShowed)
    return;
  const QSizeF lParentSize = parentWidget()->size();
  TDock* lDock = TDock::Of(this);
  const QSizeF lSize = FPanelSizeAlign == psaParent ? OwnSize(lParentSize) : lDock->Bounds().size();
  lDock->SetBounds(CentredAt(lParentSize.width() - lSize.width(), lParentSize, lSize));
}
