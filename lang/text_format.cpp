#include "text_format.h"

namespace {

enum TFormatPlaceholder { fpPercent, fpText, fpDecimal, fpHex, fpUnknown };

struct TPlaceholderSpelling {
  QStringView Text;
  TFormatPlaceholder Placeholder;
};

constexpr TPlaceholderSpelling PlaceholderSpellings[] = {
    {u"%%", fpPercent}, {u"%s", fpText}, {u"%d", fpDecimal}, {u"%.8x", fpHex}};

// The placeholder that starts aRest (which starts with "%") and its length.
TPlaceholderSpelling ReadPlaceholder(QStringView aRest) {
  for (const TPlaceholderSpelling& lSpelling : PlaceholderSpellings)
    if (aRest.startsWith(lSpelling.Text))
      return lSpelling;
  return {aRest.left(1), fpUnknown};
}

// What a placeholder writes for its argument; nothing when the argument is of the wrong kind.
std::optional<QString> ArgumentText(TFormatPlaceholder aPlaceholder,
                                    const TFormatArgument& aArgument) {
  if (aPlaceholder == fpText) {
    if (const QString* lText = aArgument.Text())
      return *lText;
  } else if (const qint64* lNumber = aArgument.Number()) {
    if (aPlaceholder == fpDecimal)
      return QString::number(*lNumber);
    return QStringLiteral("%1").arg(quint32(*lNumber), 8, 16, QLatin1Char('0')).toUpper();
  }
  return std::nullopt;
}

} // namespace

std::optional<QString> TryFormatArguments(const QString& aFormat,
                                          std::span<const TFormatArgument> aArguments) {
  QString lResult;
  size_t lNext = 0;
  qsizetype lPosition = 0;
  while (lPosition < aFormat.size()) {
    const qsizetype lPercent = aFormat.indexOf(QLatin1Char('%'), lPosition);
    if (lPercent < 0) {
      lResult += QStringView(aFormat).mid(lPosition);
      break;
    }
    lResult += QStringView(aFormat).mid(lPosition, lPercent - lPosition);
    const TPlaceholderSpelling lSpelling = ReadPlaceholder(QStringView(aFormat).mid(lPercent));
    lPosition = lPercent + lSpelling.Text.size();
    if (lSpelling.Placeholder == fpPercent) {
      lResult += QLatin1Char('%');
      continue;
    }
    if (lSpelling.Placeholder == fpUnknown || lNext == aArguments.size())
      return std::nullopt;
    const std::optional<QString> lText = ArgumentText(lSpelling.Placeholder, aArguments[lNext++]);
    if (!lText)
      return std::nullopt;
    lResult += *lText;
  }
  if (lNext != aArguments.size())
    return std::nullopt;
  return lResult;
}
