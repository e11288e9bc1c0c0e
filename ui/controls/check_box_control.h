#pragma once

#include "control.h"
#include "text_label.h"

class TIcon_;

// A check box drawn with two icons, as wide as its content. Clicking it changes nothing by itself:
// the click handler sets Checked.
class TCheckBox_ : public TControl {
  Q_OBJECT
  Q_PROPERTY(bool Checked READ Checked WRITE SetChecked)
  Q_PROPERTY(QColor ColorChecked READ ColorChecked WRITE SetColorChecked)
  Q_PROPERTY(QColor ColorUnchecked READ ColorUnchecked WRITE SetColorUnchecked)
  Q_PROPERTY(QString IconChecked READ IconChecked WRITE SetIconChecked)
  Q_PROPERTY(QString IconUnchecked READ IconUnchecked WRITE SetIconUnchecked)
  Q_PROPERTY(QMarginsF IconMargins READ IconMargins WRITE SetIconMargins)
  Q_PROPERTY(QString Text READ Text WRITE SetText)
  Q_PROPERTY(TTextSettings TextSettings READ TextSettings WRITE SetTextSettings)

public:
  Q_INVOKABLE explicit TCheckBox_(QWidget* aParent = nullptr);

  bool Checked() const { return FChecked; }
  void SetChecked(bool aChecked);
  QColor ColorChecked() const { return FColorChecked; }
  void SetColorChecked(const QColor& aColor);
  QColor ColorUnchecked() const { return FColorUnchecked; }
  void SetColorUnchecked(const QColor& aColor);
  QString IconChecked() const { return FIconChecked; }
  void SetIconChecked(const QString& aIconData);
  QString IconUnchecked() const { return FIconUnchecked; }
  void SetIconUnchecked(const QString& aIconData);
  QMarginsF IconMargins() const;
  void SetIconMargins(const QMarginsF& aMargins);
  QString Text() const;
  void SetText(const QString& aText);
  TTextSettings TextSettings() const;
  void SetTextSettings(const TTextSettings& aSettings);

protected:
  void DoMouseEnter() override;
  void DoMouseLeave() override;
  void EnabledChanged() override;
  void resizeEvent(QResizeEvent* aEvent) override;

private:
  void ShowState();
  void FitWidth();

  TIcon_* FIcon;
  TText* FText;
  bool FChecked = false;
  QString FIconChecked;
  QString FIconUnchecked;
  QColor FColorChecked = QColor::fromRgba(0xFF000000);
  QColor FColorUnchecked = QColor::fromRgba(0xFF000000);
};
