// The log's menu: copy what is selected, select all of it, or save it as a UTF-8 text file of
// the user's choice.

#include "form_main.h"

#include "lang/language_table.h"
#include "lang/project_info.h"
#include "lang/text_format.h"
#include "lang/text_keys.h"

#include <QDate>
#include <QDir>
#include <QFileDialog>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QSaveFile>
#include <QStandardPaths>

namespace {

// A file named after the program and the day, in the user's documents.
QString SuggestedLogPath() {
  return QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
      .filePath(Format(QStringLiteral("%s log %s.txt"), ProjectInfo::Name,
                       QDate::currentDate().toString(Qt::ISODate)));
}

// The whole text or nothing: a file already there is replaced only once the new one is
// complete. aError receives why it failed.
bool WriteTextFile(const QString& aPath, const QString& aText, QString& aError) {
  QSaveFile lFile(aPath);
  if (lFile.open(QIODevice::WriteOnly | QIODevice::Text) && lFile.write(aText.toUtf8()) >= 0 &&
      lFile.commit())
    return true;
  aError = lFile.errorString();
  return false;
}

} // namespace

void TFormMain::MemoLogContextMenu(const QPoint& aPosition) {
  QMenu lMenu(this);
  lMenu.setObjectName(QStringLiteral("MenuLog"));
  QAction* lCopy = lMenu.addAction(Lang(txt_Menu_Copy));
  lCopy->setShortcut(QKeySequence::Copy);
  lCopy->setEnabled(MemoLog->textCursor().hasSelection());
  QAction* lSelectAll = lMenu.addAction(Lang(txt_Menu_SelectAll));
  lSelectAll->setShortcut(QKeySequence::SelectAll);
  lMenu.addSeparator();
  QAction* lSave = lMenu.addAction(Lang(txt_Menu_SaveLogAs));
  const QAction* lChosen = lMenu.exec(MemoLog->viewport()->mapToGlobal(aPosition));
  if (lChosen == lCopy)
    MemoLog->copy();
  else if (lChosen == lSelectAll)
    MemoLog->selectAll();
  else if (lChosen == lSave)
    SaveLogAs();
}

// A failed write says why and where; the log itself is only read.
void TFormMain::SaveLogAs() {
  QFileDialog lDialog(this, Lang(txt_Title_SaveLog), SuggestedLogPath(), Lang(txt_Filter_LogFiles));
  lDialog.setAcceptMode(QFileDialog::AcceptSave);
  lDialog.setDefaultSuffix(QStringLiteral("txt"));
  if (lDialog.exec() != QDialog::Accepted || lDialog.selectedFiles().isEmpty())
    return;
  const QString lPath = lDialog.selectedFiles().constFirst();
  QString lError;
  if (WriteTextFile(lPath, MemoLog->toPlainText(), lError))
    return;
  QMessageBox lMessage(
      QMessageBox::Warning, windowTitle(),
      TLanguage::FormatLangValue(txt_SaveLogFailed, QDir::toNativeSeparators(lPath), lError),
      QMessageBox::Ok, this);
  // The path is the user's own text: shown as it is, whatever characters it holds.
  lMessage.setTextFormat(Qt::PlainText);
  lMessage.exec();
}
