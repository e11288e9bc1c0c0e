#include "icon_loader.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QStringDecoder>

namespace {

const QString IconFolder = QStringLiteral(":/icons");

QString IconResourcePath(const QString& aName) {
  QDirIterator lIcons(IconFolder, QDir::Files);
  while (lIcons.hasNext()) {
    lIcons.next();
    if (lIcons.fileName().compare(aName, Qt::CaseInsensitive) == 0)
      return lIcons.filePath();
  }
  throw EIconNotFound(aName);
}

// The document as text: a byte-order mark chooses UTF-8 or UTF-16 and is dropped; without one
// the bytes are in the system's code page.
QString DecodeDocument(const QByteArray& aDocument) {
  QStringDecoder lDecoder(
      QStringConverter::encodingForData(aDocument).value_or(QStringConverter::System));
  return lDecoder.decode(aDocument);
}

// Line breaks of any kind become CR LF after every line, as in a text read line by line.
QString NormalizeLineBreaks(const QString& aText) {
  static const QRegularExpression sLineBreak(QStringLiteral("\r\n|\r|\n"));
  QStringList lLines = aText.split(sLineBreak);
  if (lLines.size() > 1 && lLines.last().isEmpty())
    lLines.removeLast();
  return lLines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

} // namespace

QString ExtractIconPath(const QByteArray& aDocument) {
  static const QString sMarker = QStringLiteral("<path d=\"");
  const QString lText = NormalizeLineBreaks(DecodeDocument(aDocument));
  const qsizetype lStart = lText.indexOf(sMarker);
  if (lStart < 0)
    return QString();
  const qsizetype lDataStart = lStart + sMarker.size();
  const qsizetype lEnd = lText.indexOf(QLatin1Char('"'), lDataStart);
  return lEnd < 0 ? QString() : lText.mid(lDataStart, lEnd - lDataStart);
}

QString LoadIconPath(const QString& aName) {
  QFile lFile(IconResourcePath(aName));
  if (!lFile.open(QIODevice::ReadOnly))
    throw EIconNotFound(aName);
  return ExtractIconPath(lFile.readAll());
}
