#pragma once

#include "control.h"

class TFloatAnimation;
class TRectangle;

// A bar that grows smoothly to a percentage or, in its busy style, shows a block sliding to and
// fro.
class TProgressBar_ : public TControl {
  Q_OBJECT
  Q_PROPERTY(QColor ColorBorder READ ColorBorder WRITE SetColorBorder)
  Q_PROPERTY(QColor ColorProgress READ ColorProgress WRITE SetColorProgress)
  Q_PROPERTY(TProgressBarStyle Style READ Style WRITE SetStyle)
  Q_PROPERTY(int Value READ Value WRITE SetValue)

public:
  // A percentage, or work without a known end.
  enum TProgressBarStyle { pbsProgress, pbsBusy };
  Q_ENUM(TProgressBarStyle)

  // Written as a value, it starts the bar afresh.
  static constexpr int ResetValue = -1;

  Q_INVOKABLE explicit TProgressBar_(QWidget* aParent = nullptr);

  QColor ColorBorder() const { return FColorBorder; }
  void SetColorBorder(const QColor& aColor);
  QColor ColorProgress() const { return FColorProgress; }
  void SetColorProgress(const QColor& aColor);
  TProgressBarStyle Style() const { return FProgressBarStyle; }
  void SetStyle(TProgressBarStyle aStyle);
  int Value() const { return FValue; }
  void SetValue(int aValue);

protected:
  void resizeEvent(QResizeEvent* aEvent) override;

private:
  void StartBusy();
  void EmptyBar();

  TRectangle* FRectangleBorder;
  TRectangle* FRectangleProgress;
  TFloatAnimation* FFloatAnimationBusy;
  TFloatAnimation* FFloatAnimationProgress;
  QColor FColorBorder = QColor::fromRgba(0xFF000000);
  QColor FColorProgress = QColor::fromRgba(0xFF32CD32);
  TProgressBarStyle FProgressBarStyle = pbsProgress;
  int FValue = 0;
};

using TProgressBarStyle = TProgressBar_::TProgressBarStyle;
using enum TProgressBar_::TProgressBarStyle;
