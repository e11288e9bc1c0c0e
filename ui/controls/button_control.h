#pragma once

#include "control.h"
#include "text_label.h"

class TFloatAnimation;
class TGlowEffect;
class TIcon_;
class TLine;
class TRectangle;

// A navigation button: a selection bar, an icon, a caption and an optional counter.
class TButton_ : public TControl {
  Q_OBJECT
  Q_PROPERTY(bool BorderEnabled READ BorderEnabled WRITE SetBorderEnabled)
  Q_PROPERTY(bool CountEnabled READ CountEnabled WRITE SetCountEnabled)
  Q_PROPERTY(QColor ColorBackground READ ColorBackground WRITE SetColorBackground)
  Q_PROPERTY(
      QColor ColorBackgroundSelected READ ColorBackgroundSelected WRITE SetColorBackgroundSelected)
  Q_PROPERTY(QColor ColorBorder READ ColorBorder WRITE SetColorBorder)
  Q_PROPERTY(QColor ColorIcon READ ColorIcon WRITE SetColorIcon)
  Q_PROPERTY(QColor ColorIconSelector READ ColorIconSelector WRITE SetColorIconSelector)
  Q_PROPERTY(QColor ColorGlowEffect READ ColorGlowEffect WRITE SetColorGlowEffect)
  Q_PROPERTY(QString IconData READ IconData WRITE SetIconData)
  Q_PROPERTY(QString Text READ Text WRITE SetText)
  Q_PROPERTY(TTextSettings TextSettings READ TextSettings WRITE SetTextSettings)
  Q_PROPERTY(QString TextCount READ TextCount WRITE SetTextCount)
  Q_PROPERTY(TTextSettings TextCountSettings READ TextCountSettings WRITE SetTextCountSettings)
  Q_PROPERTY(bool Selected READ Selected WRITE SetSelected)

public:
  Q_INVOKABLE explicit TButton_(QWidget* aParent = nullptr);

  bool BorderEnabled() const;
  void SetBorderEnabled(bool aEnabled);
  bool CountEnabled() const;
  void SetCountEnabled(bool aEnabled);
  QColor ColorBackground() const { return FColorBackground; }
  void SetColorBackground(const QColor& aColor);
  QColor ColorBackgroundSelected() const { return FColorBackgroundSelected; }
  void SetColorBackgroundSelected(const QColor& aColor);
  QColor ColorBorder() const { return FColorBorder; }
  void SetColorBorder(const QColor& aColor);
  QColor ColorIcon() const;
  void SetColorIcon(const QColor& aColor);
  QColor ColorIconSelector() const { return FColorIconSelector; }
  void SetColorIconSelector(const QColor& aColor);
  QColor ColorGlowEffect() const { return FColorGlowEffect; }
  void SetColorGlowEffect(const QColor& aColor);
  QString IconData() const;
  void SetIconData(const QString& aIconData);
  QString Text() const;
  void SetText(const QString& aText);
  TTextSettings TextSettings() const;
  void SetTextSettings(const TTextSettings& aSettings);
  QString TextCount() const;
  void SetTextCount(const QString& aText);
  TTextSettings TextCountSettings() const;
  void SetTextCountSettings(const TTextSettings& aSettings);
  bool Selected() const { return FSelected; }
  void SetSelected(bool aSelected);

  // The button keeps its size unless its caption needs more: then it asks for the width that
  // shows the whole caption.
  QSize sizeHint() const override;

protected:
  void DoMouseEnter() override;
  void DoMouseLeave() override;
  void resizeEvent(QResizeEvent* aEvent) override;

private:
  void PaintBackground();
  void FitCount();
  // The width that shows the parts beside the caption and the whole caption.
  qreal FittingWidth() const;

  TRectangle* FRectangleBackground;
  TRectangle* FRectangleSelectedIcon;
  TIcon_* FIcon;
  TText* FText;
  TText* FTextCount;
  TLine* FLine;
  TGlowEffect* FGlowEffect;
  TFloatAnimation* FFloatAnimation;
  TFloatAnimation* FFloatAnimationSelected;
  QColor FColorBackground = QColor::fromRgba(0xFFF5F5F5);
  QColor FColorBorder = QColor::fromRgba(0xFF000000);
  QColor FColorGlowEffect = QColor::fromRgba(0xFF000000);
  QColor FColorIconSelector = QColor::fromRgba(0xFF0067C0);
  bool FSelected = false;
  QColor FColorBackgroundSelected = QColor::fromRgba(0xFFF5F5F5);
};
