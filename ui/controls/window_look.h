#pragma once

#include "ui/controls/text_label.h"

#include <QColor>

// The window's colours and text sizes, shared by its side panels (in device-independent pixels).
namespace Look {

inline const QColor WindowColor = QColor::fromRgba(0xFFF3F3F3);
inline const QColor SelectedColor = QColor::fromRgba(0xFFEAEAEA);
inline const QColor BorderColor = QColor::fromRgba(0xFFC1C1C1);
inline const QColor IconColor = QColor::fromRgba(0xFF484848);
inline const QColor TextColor = QColor::fromRgba(0xFF1B1B1B);
inline const QColor CountColor = QColor::fromRgba(0xFF5F5F5F);
inline const QColor LinkColor = QColor::fromRgba(0xFF003E92);
inline const QColor AccentColor = QColor::fromRgba(0xFF0067C0);
inline const QColor ProgressBorderColor = QColor::fromRgba(0xFF868686);

constexpr int ButtonFontSize = 13;
constexpr int CheckBoxFontSize = 12;
constexpr int PlainFontSize = 10;
// Texts whose size the window doesn't choose.
constexpr int DefaultFontSize = 12;
constexpr int PanelFontSize = 14;

inline TTextSettings Text(TTextSettings aSettings, int aPixelSize, const QColor& aColor,
                          Qt::Alignment aHorzAlign, Qt::Alignment aVertAlign = Qt::AlignVCenter) {
  aSettings.Font.setPixelSize(aPixelSize);
  aSettings.FontColor = aColor;
  aSettings.HorzAlign = aHorzAlign;
  aSettings.VertAlign = aVertAlign;
  aSettings.WordWrap = false;
  return aSettings;
}

// A one-line text that is cut with "…" where its place ends, and shows whole as its tip.
inline TTextSettings Elided(TTextSettings aSettings) {
  aSettings.Trimming = Qt::ElideRight;
  return aSettings;
}

} // namespace Look
