/*
 * Add stamps each new line with the current time and signals its index; Append joins later text to
 * a line after a space.
 */
#include "engine_log.h"

int TEngineLog::Add(const QString& aText, const QString& aUpdateId, quint32 aCode) {
  FLines.push_back({QDateTime::currentDateTime(), aText, aUpdateId, aCode});
  const int lIndex = LastIndex();
  emit LineAdded(lIndex);
  return lIndex;
}

void TEngineLog::Append(int aIndex, const QString& aText, quint32 aCode) {
  if (aIndex < 0 || aIndex > LastIndex())
    return;
  TLogLine& lLine = FLines[size_t(aIndex)];
  lLine.Text += QLatin1Char(' ') + aText;
  // The code is replaced, so a line keeps only its last result's code.
  lLine.Code = aCode;
  emit LineAppended(aIndex, aText);
}
