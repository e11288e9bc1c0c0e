#pragma once

#include <QDateTime>
#include <QObject>
#include <vector>

// One line of the log: when its step began, its text with the results appended later, and what
// it concerns.
struct TLogLine {
  QDateTime Time;
  QString Text;
  // The update the line is about; empty for none.
  QString UpdateId;
  // The code of the failure it tells (an HRESULT or a program's exit code), or of the last result
  // appended to it; 0 for none or success.
  quint32 Code = 0;
};

// The log of every step: a step writes a line, its result is appended to that line later. Lines
// are never removed, so an index stays valid.
class TEngineLog : public QObject {
  Q_OBJECT

public:
  using QObject::QObject;

  // Answers the line's index.
  int Add(const QString& aText, const QString& aUpdateId = QString(), quint32 aCode = 0);
  // Appends " aText"; an index that is no line changes nothing.
  void Append(int aIndex, const QString& aText, quint32 aCode = 0);
  const std::vector<TLogLine>& Lines() const { return FLines; }
  int LastIndex() const { return int(FLines.size()) - 1; }

signals:
  void LineAdded(int aIndex);
  void LineAppended(int aIndex, const QString& aText);

private:
  std::vector<TLogLine> FLines;
};
