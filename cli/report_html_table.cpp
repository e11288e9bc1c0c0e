/*
 * Turns rows of prepared cells into the markup of a table the page's script can sort. TextCell and
 * NumberCell make the cells, CellHtml writes each cell with its attributes, and SortableTable
 * writes the caption, a button per heading, and the rows.
 */
#include "cli/report_html_table.h"

// The text is escaped once here, and CellHtml puts Html in as it stands, so a cell not made here
// must be escaped by its maker.
THtmlCell TextCell(const QString& aText) {
  return {aText.toHtmlEscaped()};
}

// A number cell has no sort key; the script reads its text and, since it parses as a number,
// compares it numerically.
THtmlCell NumberCell(int aValue, const QString& aId) {
  return {QString::number(aValue), QString(), true, aId};
}

namespace {

// Attributes are added only when set. SortKey and Id are escaped because they sit inside
// double-quoted attributes.
QString CellHtml(const THtmlCell& aCell) {
  QString lAttributes;
  if (aCell.Number)
    lAttributes += QStringLiteral(" class=\"number\"");
  if (!aCell.SortKey.isEmpty())
    lAttributes += QStringLiteral(" data-sort=\"") + aCell.SortKey.toHtmlEscaped() + '"';
  if (!aCell.Id.isEmpty())
    lAttributes += QStringLiteral(" id=\"") + aCell.Id.toHtmlEscaped() + '"';
  return QStringLiteral("<td") + lAttributes + '>' + aCell.Html + QStringLiteral("</td>");
}

} // namespace

// Rows aren't checked against the column count; each row writes one td per cell it holds.
QString SortableTable(const QString& aCaption, const std::vector<THtmlColumn>& aColumns,
                      const std::vector<std::vector<THtmlCell>>& aRows) {
  QString lHtml = QStringLiteral("<table class=\"sortable\">\n<caption>") +
                  aCaption.toHtmlEscaped() + QStringLiteral("</caption>\n<thead><tr>");
  for (const THtmlColumn& lColumn : aColumns)
    lHtml += QStringLiteral("<th scope=\"col\"%1><button type=\"button\">")
                 .arg(lColumn.Number ? QStringLiteral(" class=\"number\"") : QString()) +
             lColumn.Heading.toHtmlEscaped() + QStringLiteral("</button></th>");
  lHtml += QStringLiteral("</tr></thead>\n<tbody>\n");
  for (const std::vector<THtmlCell>& lRow : aRows) {
    lHtml += QStringLiteral("<tr>");
    for (const THtmlCell& lCell : lRow)
      lHtml += CellHtml(lCell);
    lHtml += QStringLiteral("</tr>\n");
  }
  return lHtml + QStringLiteral("</tbody>\n</table>\n");
}
