#pragma once

#include <QString>
#include <vector>

// A cell of the report page's tables: markup made by the page's writer (every text in it escaped
// already), with the value it sorts by when that is not its text.
struct THtmlCell {
  QString Html;
  QString SortKey;
  bool Number = false;
  // The element's id, for a value a reader or a test looks up.
  QString Id;
};

// A text shown as text, never as markup.
THtmlCell TextCell(const QString& aText);
THtmlCell NumberCell(int aValue, const QString& aId = QString());

struct THtmlColumn {
  QString Heading;
  bool Number = false;
};

// A table with headings a click sorts by (the page's script), its caption telling what it holds
// and in which order.
QString SortableTable(const QString& aCaption, const std::vector<THtmlColumn>& aColumns,
                      const std::vector<std::vector<THtmlCell>>& aRows);
