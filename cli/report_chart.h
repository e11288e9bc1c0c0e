#pragma once

#include <QString>
#include <vector>

struct TChartBar {
  QString Label;
  int Value = 0;
  // The class that gives the bar its colour in the page's style.
  QString ColourClass;
};

// A horizontal bar chart as inline SVG, an image for assistive technology named by aTitle and
// described by aDescription; each bar carries its label and value as text, so that colour is
// never all that tells them apart. Every text is escaped.
QString BarChartSvg(const QString& aId, const QString& aTitle, const QString& aDescription,
                    const std::vector<TChartBar>& aBars);
