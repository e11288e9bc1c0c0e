#pragma once

#include "control.h"

class TBlurEffect;
class TFloatAnimation;
class TGlowEffect;
class TPath;

// A single-colour vector icon. It glows under the mouse when it has a click handler and is drawn
// blurred while disabled.
class TIcon_ : public TControl {
  Q_OBJECT
  Q_PROPERTY(QColor Color READ Color WRITE SetColor)
  Q_PROPERTY(QString IconData READ IconData WRITE SetIconData)
  Q_PROPERTY(QMarginsF IconMargins READ IconMargins WRITE SetIconMargins)

public:
  Q_INVOKABLE explicit TIcon_(QWidget* aParent = nullptr);

  QColor Color() const { return FColor; }
  void SetColor(const QColor& aColor);
  QString IconData() const { return FIconData; }
  void SetIconData(const QString& aIconData);
  // The icon area is the control less these margins.
  QMarginsF IconMargins() const;
  void SetIconMargins(const QMarginsF& aMargins);

  // Fades the glow from where it is to aOpacity.
  void GlowTo(qreal aOpacity);

protected:
  void DoMouseEnter() override;
  void DoMouseLeave() override;
  void EnabledChanged() override;

private:
  // The path in the icon's colour, faint while the icon is disabled.
  void ShowColor();

  QWidget* FLayout;
  TPath* FPath;
  TGlowEffect* FGlowEffect;
  TBlurEffect* FBlurEffect;
  TFloatAnimation* FFloatAnimation;
  QColor FColor = QColor::fromRgba(0xFF000000);
  QString FIconData;
};
