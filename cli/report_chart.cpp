/*
 * Draws a horizontal bar chart as inline SVG text. BarChartSvg writes the outer element with its
 * title and description, finds the largest value, and has Bar draw each row at a fixed height,
 * scaled against that maximum.
 */
#include "cli/report_chart.h"

#include <algorithm>

namespace {

constexpr int ChartWidth = 560;
constexpr int LabelWidth = 250;
constexpr int ValueWidth = 48;
constexpr int BarHeight = 20;
constexpr int RowHeight = 28;
// A label longer than this is cut, its whole text kept in the bar's tooltip.
constexpr int LabelCharacters = 30;

// A label over 30 characters keeps its first 29 and gains an ellipsis, so 35 characters become 30.
QString Cut(const QString& aLabel) {
  return aLabel.size() <= LabelCharacters ? aLabel
                                          : aLabel.left(LabelCharacters - 1) + QChar(0x2026);
}

QString Bar(const TChartBar& aBar, int aRow, int aMaximum) {
  const int lTop = aRow * RowHeight;
  const int lSpace = ChartWidth - LabelWidth - ValueWidth;
  // The bar space is 560 - 250 - 48 = 262 units. A value of 3 against a maximum of 7 gets 3 * 262
  // / 7 = 112. A zero maximum gives every bar width 0 instead of dividing by it, and any nonzero
  // value is later drawn at least 2 wide.
  const int lWidth = aMaximum > 0 ? aBar.Value * lSpace / aMaximum : 0;
  const auto lNumber = [](int aValue) { return QString::number(aValue); };
  // One pass of arg(), so that a label holding "%1" stays as it is.
  return QStringLiteral("<g><title>%1: %2</title>"
                        "<text x=\"%3\" y=\"%4\" text-anchor=\"end\">%5</text>"
                        "<rect class=\"%6\" x=\"%7\" y=\"%8\" width=\"%9\" height=\"%10\"/>"
                        "<text x=\"%11\" y=\"%4\">%2</text></g>\n")
      .arg(aBar.Label.toHtmlEscaped(), lNumber(aBar.Value), lNumber(LabelWidth - 8),
           lNumber(lTop + BarHeight / 2 + 5), Cut(aBar.Label).toHtmlEscaped(),
           aBar.ColourClass.toHtmlEscaped(), lNumber(LabelWidth), lNumber(lTop),
           lNumber(std::max(lWidth, aBar.Value > 0 ? 2 : 0)), lNumber(BarHeight),
           lNumber(LabelWidth + lWidth + 6));
}

} // namespace

QString BarChartSvg(const QString& aId, const QString& aTitle, const QString& aDescription,
                    const std::vector<TChartBar>& aBars) {
  int lMaximum = 0;
  for (const TChartBar& lBar : aBars)
    lMaximum = std::max(lMaximum, lBar.Value);
  const QString lId = aId.toHtmlEscaped();
  QString lSvg =
      QStringLiteral("<svg class=\"chart\" role=\"img\" viewBox=\"0 0 %1 %2\" "
                     "aria-labelledby=\"%3-title %3-desc\">\n"
                     "<title id=\"%3-title\">%4</title>\n<desc id=\"%3-desc\">%5</desc>\n")
          .arg(QString::number(ChartWidth), QString::number(int(aBars.size()) * RowHeight), lId,
               aTitle.toHtmlEscaped(), aDescription.toHtmlEscaped());
  for (size_t i = 0; i < aBars.size(); ++i)
    lSvg += Bar(aBars[i], int(i), lMaximum);
  return lSvg + QStringLiteral("</svg>\n");
}
