#include "command_line.h"

namespace {

bool IsBlank(QChar aChar) {
  return aChar == QLatin1Char(' ') || aChar == QLatin1Char('\t');
}

} // namespace

QStringList SplitArguments(const QString& aText) {
  QStringList lArguments;
  QString lCurrent;
  bool lInQuotes = false;
  bool lHasArgument = false;
  for (qsizetype i = 0; i < aText.size(); ++i) {
    const QChar lChar = aText.at(i);
    if (lChar == QLatin1Char('\\')) {
      qsizetype lCount = 0;
      while (i < aText.size() && aText.at(i) == QLatin1Char('\\')) {
        ++lCount;
        ++i;
      }
      if (i < aText.size() && aText.at(i) == QLatin1Char('"')) {
        lCurrent += QString(lCount / 2, QLatin1Char('\\'));
        if (lCount % 2 == 1)
          lCurrent += QLatin1Char('"');
        else
          lInQuotes = !lInQuotes;
      } else {
        lCurrent += QString(lCount, QLatin1Char('\\'));
        --i;
      }
      lHasArgument = true;
    } else if (lChar == QLatin1Char('"')) {
      lInQuotes = !lInQuotes;
      lHasArgument = true;
    } else if (IsBlank(lChar) && !lInQuotes) {
      if (lHasArgument)
        lArguments << lCurrent;
      lCurrent.clear();
      lHasArgument = false;
    } else {
      lCurrent += lChar;
      lHasArgument = true;
    }
  }
  if (lHasArgument)
    lArguments << lCurrent;
  return lArguments;
}

TCommandLine ParseCommandLine(const QString& aCommandLine,
                              const std::function<bool(const QString&)>& aIsFile) {
  const QString lLine = aCommandLine.trimmed();
  TCommandLine lResult;
  qsizetype lEnd = 0;
  if (lLine.startsWith(QLatin1Char('"'))) {
    const qsizetype lClose = lLine.indexOf(QLatin1Char('"'), 1);
    lEnd = lClose < 0 ? lLine.size() : lClose + 1;
    lResult.Program = lLine.mid(1, (lClose < 0 ? lLine.size() : lClose) - 1);
  } else {
    qsizetype lFirstWord = -1;
    lEnd = -1;
    for (qsizetype i = 0; i <= lLine.size() && lEnd < 0; ++i) {
      if (i < lLine.size() && !IsBlank(lLine.at(i)))
        continue;
      if (lFirstWord < 0)
        lFirstWord = i;
      if (aIsFile(lLine.left(i)))
        lEnd = i;
    }
    if (lEnd < 0)
      lEnd = lFirstWord;
    lResult.Program = lLine.left(lEnd);
  }
  lResult.ArgumentText = lLine.mid(lEnd).trimmed();
  lResult.Arguments = SplitArguments(lResult.ArgumentText);
  return lResult;
}
