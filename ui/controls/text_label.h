#pragma once

#include <QColor>
#include <QFont>
#include <QLabel>

// How a text label writes its text. A value type, so that one label's settings can be copied
// into another's.
struct TTextSettings {
  Q_GADGET
  Q_PROPERTY(QFont Font MEMBER Font)
  Q_PROPERTY(QColor FontColor MEMBER FontColor)
  Q_PROPERTY(Qt::Alignment HorzAlign MEMBER HorzAlign)
  Q_PROPERTY(Qt::Alignment VertAlign MEMBER VertAlign)
  Q_PROPERTY(bool WordWrap MEMBER WordWrap)

public:
  QFont Font;
  QColor FontColor = Qt::black;
  Qt::Alignment HorzAlign = Qt::AlignHCenter;
  Qt::Alignment VertAlign = Qt::AlignVCenter;
  bool WordWrap = false;

  bool operator==(const TTextSettings&) const = default;
};

// A text label whose look is one TTextSettings value.
class TText : public QLabel {
  Q_OBJECT

public:
  explicit TText(QWidget* aParent);

  const TTextSettings& TextSettings() const { return FTextSettings; }
  void SetTextSettings(const TTextSettings& aSettings);
  // The width the text needs, so that a label can be sized to fit it.
  qreal FittingWidth() const;

private:
  TTextSettings FTextSettings;
};
