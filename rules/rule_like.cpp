// The rule the list's context menu proposes for one update.

#include "rules/update_rule.h"

#include <QRegularExpression>

namespace {

// What changes from one release of the same update to the next: the KB in parentheses, a date
// such as "2026-12", and version numbers ("v5.154", "1.467.298.0", "Version 157", "Build 1.2"),
// each with the parentheses around it when it stands alone in them.
const QRegularExpression& ChangingParts() {
  static const QRegularExpression sParts(
      QStringLiteral(
          "\\(\\s*KB[0-9]+\\s*\\)"
          "|\\((?:\\s*(?:Version|Build)\\s+)?v?[0-9]+(?:\\.[0-9]+)+\\s*\\)"
          "|\\b[0-9]{4}-[0-9]{2}\\b"
          "|\\b(?:(?:Version|Build)\\s+v?[0-9]+(?:\\.[0-9]+)*|v?[0-9]+(?:\\.[0-9]+)+)\\b"),
      QRegularExpression::CaseInsensitiveOption);
  return sParts;
}

// A piece between the changing parts, without the separators left at its ends.
QString Trimmed(const QString& aPiece) {
  static const QRegularExpression sEnds(QStringLiteral("^[\\s\\-–,:]+|[\\s\\-–,:]+$"));
  return QString(aPiece).remove(sEnds);
}

} // namespace

// By title, the pieces between the changing parts must appear in that order: each is escaped, so
// that the title's own characters ("(", "+", ".") match only themselves.
TUpdateRule RuleLike(const QStringList& aKbs, const QString& aTitle) {
  TUpdateRule lRule;
  if (!aKbs.isEmpty()) {
    lRule.Kbs = aKbs;
    lRule.Name = QStringLiteral("KB") + aKbs.join(QStringLiteral(", KB"));
    return lRule;
  }
  QStringList lPieces;
  qsizetype lFrom = 0;
  const auto lTake = [&](qsizetype aTo) {
    const QString lPiece = Trimmed(aTitle.mid(lFrom, aTo - lFrom));
    if (!lPiece.isEmpty())
      lPieces << lPiece;
  };
  QRegularExpressionMatchIterator lParts = ChangingParts().globalMatch(aTitle);
  while (lParts.hasNext()) {
    const QRegularExpressionMatch lPart = lParts.next();
    lTake(lPart.capturedStart());
    lFrom = lPart.capturedEnd();
  }
  lTake(aTitle.size());
  // A title made only of changing parts is its own stem.
  if (lPieces.isEmpty())
    lPieces << aTitle.trimmed();
  QStringList lEscaped;
  for (const QString& lPiece : lPieces)
    lEscaped << QRegularExpression::escape(lPiece);
  lRule.TitlePattern = lEscaped.join(QStringLiteral(".*"));
  lRule.Name = lPieces.join(QStringLiteral(" … "));
  return lRule;
}
