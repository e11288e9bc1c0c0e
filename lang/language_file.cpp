#include "language_file.h"

#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>

namespace {

struct TByteOrderMark {
  QByteArrayView Bytes;
  QStringConverter::Encoding Encoding;
};

constexpr QByteArrayView Utf16LEMark("\xFF\xFE");
constexpr TByteOrderMark ByteOrderMarks[] = {{"\xEF\xBB\xBF", QStringConverter::Utf8},
                                             {Utf16LEMark, QStringConverter::Utf16LE},
                                             {"\xFE\xFF", QStringConverter::Utf16BE}};

const QLatin1StringView LineBreak("\r\n");

std::optional<QByteArray> ReadBytes(const QString& aFilePath) {
  QFile lFile(aFilePath);
  if (!lFile.open(QIODevice::ReadOnly))
    return std::nullopt;
  // One byte more than allowed tells a file that is too large without reading all of it.
  QByteArray lBytes = lFile.read(TLanguageFile::MaxSize + 1);
  if (lFile.error() != QFileDevice::NoError || lBytes.size() > TLanguageFile::MaxSize)
    return std::nullopt;
  return lBytes;
}

// A language file holds lines of printable text; anything else (a NUL, a lone surrogate) means
// it was never one, whatever its encoding let it decode to.
bool IsText(QStringView aText) {
  for (qsizetype i = 0; i < aText.size(); ++i) {
    const QChar lChar = aText[i];
    if (lChar.isHighSurrogate() && i + 1 < aText.size() && aText[i + 1].isLowSurrogate())
      ++i;
    else if (lChar.isSurrogate() ||
             (lChar.unicode() < 0x20 && lChar != u'\t' && lChar != u'\r' && lChar != u'\n'))
      return false;
  }
  return true;
}

std::optional<QString> Decode(QByteArrayView aBytes) {
  QStringConverter::Encoding lEncoding = QStringConverter::Utf16LE;
  for (const TByteOrderMark& lMark : ByteOrderMarks)
    if (aBytes.startsWith(lMark.Bytes)) {
      lEncoding = lMark.Encoding;
      aBytes = aBytes.sliced(lMark.Bytes.size());
      break;
    }
  // The decoder would keep a last odd byte for more data that never comes.
  if (lEncoding != QStringConverter::Utf8 && aBytes.size() % 2 != 0)
    return std::nullopt;
  QStringDecoder lDecoder(lEncoding, QStringConverter::Flag::Stateless);
  const QString lText = lDecoder.decode(aBytes);
  if (lDecoder.hasError() || !IsText(lText))
    return std::nullopt;
  return lText;
}

QStringList SplitLines(const QString& aText) {
  static const QRegularExpression lLineBreak(QStringLiteral("\r\n|\r|\n"));
  QStringList lLines = aText.split(lLineBreak);
  // A break ends the line before it; it does not begin another.
  if (lLines.last().isEmpty())
    lLines.removeLast();
  return lLines;
}

} // namespace

std::optional<QStringList> TLanguageFile::Read(const QString& aFilePath) {
  const std::optional<QByteArray> lBytes = ReadBytes(aFilePath);
  if (!lBytes)
    return std::nullopt;
  const std::optional<QString> lText = Decode(*lBytes);
  if (!lText)
    return std::nullopt;
  return SplitLines(*lText);
}

bool TLanguageFile::Write(const QString& aFilePath, const QStringList& aLines) {
  QString lText;
  for (const QString& lLine : aLines)
    lText += lLine + LineBreak;
  QStringEncoder lEncoder(QStringConverter::Utf16LE);
  const QByteArray lBytes = Utf16LEMark.toByteArray() + QByteArray(lEncoder.encode(lText));
  QSaveFile lFile(aFilePath);
  return lFile.open(QIODevice::WriteOnly) && lFile.write(lBytes) == lBytes.size() && lFile.commit();
}
