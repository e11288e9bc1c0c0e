// The log: the engine's lines, each with its time; a result that comes later is appended to its
// step's line.

#include "form_main.h"

#include "lang/text_format.h"
#include "ui/controls/scroll_bar_margins.h"

#include <QEvent>
#include <QLocale>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>

namespace {

// The user's long time format without its time zone, which the system's long time format of
// Windows doesn't show either.
QString LogTimeFormat(const QLocale& aLocale) {
  const QString lFormat = aLocale.timeFormat(QLocale::LongFormat);
  QString lResult;
  bool lQuoted = false;
  for (const QChar lChar : lFormat) {
    if (lChar == QLatin1Char('\''))
      lQuoted = !lQuoted;
    if (lQuoted || lChar != QLatin1Char('t'))
      lResult += lChar;
  }
  return lResult.simplified();
}

} // namespace

int TFormMain::AddLogLine(const QString& aMessage) {
  return FEngine.Log().Add(aMessage);
}

// A line's text may hold line breaks: each engine line keeps the number of its last block, where
// its results are appended.
void TFormMain::ShowLogLine(int aIndex) {
  const TLogLine& lLine = FEngine.Log().Lines()[size_t(aIndex)];
  const QLocale lLocale;
  MemoLog->appendPlainText(Format(QStringLiteral("[%s]: %s"),
                                  lLocale.toString(lLine.Time.time(), LogTimeFormat(lLocale)),
                                  lLine.Text));
  // The view shows the new line from its start.
  QTextCursor lCursor = MemoLog->textCursor();
  lCursor.movePosition(QTextCursor::End);
  MemoLog->setTextCursor(lCursor);
  lCursor.movePosition(QTextCursor::StartOfBlock);
  MemoLog->setTextCursor(lCursor);
  FLogBlocks.push_back(MemoLog->document()->blockCount() - 1);
}

void TFormMain::ShowLogAppend(int aIndex, const QString& aText) {
  const QTextBlock lBlock = MemoLog->document()->findBlockByNumber(FLogBlocks[size_t(aIndex)]);
  if (!lBlock.isValid())
    return;
  QTextCursor lCursor(lBlock);
  lCursor.movePosition(QTextCursor::EndOfBlock);
  lCursor.insertText(QLatin1Char(' ') + aText);
}

// The scroll bars keep clear of the log's rounded corner and of each other.
void TFormMain::MemoLogChangeTracking() {
  ApplyScrollBarMargins(MemoLog);
}

// The log's size, or one of its scroll bars shown or hidden.
bool TFormMain::ChangesLogLayout(const QObject* aWatched, const QEvent* aEvent) const {
  const QEvent::Type lType = aEvent->type();
  if (aWatched == MemoLog)
    return lType == QEvent::Resize;
  return (aWatched == MemoLog->verticalScrollBar() || aWatched == MemoLog->horizontalScrollBar()) &&
         (lType == QEvent::Show || lType == QEvent::Hide);
}
