#include "progress_bar_control.h"

#include "control_parts.h"
#include "float_animation.h"
#include "shapes.h"

namespace {

constexpr int ProgressGrowMs = 300;
constexpr int BusySlideMs = 800;

} // namespace

TProgressBar_::TProgressBar_(QWidget* aParent) : TControl(aParent) {
  auto* lLayout = new TDockLayout(this);
  FRectangleBorder = AddPart(lLayout, new TRectangle(this), "RectangleBorder", alContents);
  FRectangleBorder->SetStrokeEnabled(true);
  FRectangleBorder->SetRadius(2);
  FRectangleProgress = AddPart(lLayout, new TRectangle(this), "RectangleProgress", alLeft);
  TDock::Of(FRectangleProgress)->SetWidth(0);
  FRectangleProgress->SetRadius(2);
  FRectangleProgress->stackUnder(FRectangleBorder);
  FFloatAnimationBusy =
      Named(new TFloatAnimation(TDock::Of(FRectangleProgress), "X", BusySlideMs, this),
            "FloatAnimationBusy");
  FFloatAnimationBusy->SetEasing(QEasingCurve::InOutExpo);
  FFloatAnimationBusy->LoopBackAndForth();
  FFloatAnimationProgress =
      Named(new TFloatAnimation(TDock::Of(FRectangleProgress), "Width", ProgressGrowMs, this),
            "FloatAnimationProgress");
  FFloatAnimationProgress->SetEasing(QEasingCurve::InOutExpo);
  SetColorBorder(FColorBorder);
  SetColorProgress(FColorProgress);
  SetSize(QSizeF(120, 32));
}

void TProgressBar_::SetColorBorder(const QColor& aColor) {
  FColorBorder = aColor;
  FRectangleBorder->SetStroke(aColor);
}

void TProgressBar_::SetColorProgress(const QColor& aColor) {
  FColorProgress = aColor;
  FRectangleProgress->SetFill(aColor);
}

void TProgressBar_::SetStyle(TProgressBarStyle aStyle) {
  if (aStyle == FProgressBarStyle)
    return;
  FValue = 0;
  FProgressBarStyle = aStyle;
  if (aStyle == pbsBusy)
    StartBusy();
  else
    EmptyBar();
}

// The block, a quarter of the width and the full height, slides from the left end to the right
// end and back until the style or the size changes.
void TProgressBar_::StartBusy() {
  FFloatAnimationProgress->Stop();
  FFloatAnimationBusy->Stop();
  TDock* lBar = TDock::Of(FRectangleProgress);
  const qreal lBlockWidth = width() / 4.0;
  lBar->SetBounds(QRectF(0, 0, lBlockWidth, height()));
  lBar->SetAlign(alNone);
  FFloatAnimationBusy->SetStopValue(width() - lBlockWidth);
  FFloatAnimationBusy->Start();
}

void TProgressBar_::EmptyBar() {
  FFloatAnimationBusy->Stop();
  FFloatAnimationProgress->Stop();
  TDock* lBar = TDock::Of(FRectangleProgress);
  lBar->SetAlign(alLeft);
  lBar->SetWidth(0);
}

void TProgressBar_::SetValue(int aValue) {
  if (aValue == FValue)
    return;
  if (aValue == ResetValue)
    FProgressBarStyle == pbsBusy ? StartBusy() : EmptyBar();
  if (FProgressBarStyle == pbsBusy)
    return;
  FValue = qBound(0, aValue, 100);
  FFloatAnimationProgress->SetStopValue(width() * FValue / 100.0);
  if (!FFloatAnimationProgress->Running())
    FFloatAnimationProgress->Start();
}

void TProgressBar_::resizeEvent(QResizeEvent* aEvent) {
  TControl::resizeEvent(aEvent);
  if (FProgressBarStyle == pbsBusy) {
    StartBusy();
    return;
  }
  FFloatAnimationProgress->Stop();
  TDock::Of(FRectangleProgress)->SetWidth(width() * FValue / 100.0);
}
