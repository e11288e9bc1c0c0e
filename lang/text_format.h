#pragma once

// The one formatter of the program's texts. It understands "%s" (a text), "%d" (a whole number
// in decimal), "%.8x" (the low 32 bits of a whole number as eight upper-case hexadecimal digits,
// so a failure HRESULT shows as 8024200D) and "%%". A format fits its arguments when its
// placeholders take them one by one, each of the right kind, and none is left over; any other
// "%" sequence does not fit. Formatting never reads an argument that isn't there.

#include <QString>

#include <array>
#include <concepts>
#include <optional>
#include <span>
#include <variant>

class TFormatArgument {
public:
  template <std::integral TNumber>
  requires(!std::same_as<TNumber, bool>) TFormatArgument(TNumber aNumber)
      : FValue(qint64(aNumber)) {}
  TFormatArgument(const QString& aText) : FValue(aText) {}

  const qint64* Number() const { return std::get_if<qint64>(&FValue); }
  const QString* Text() const { return std::get_if<QString>(&FValue); }

private:
  std::variant<qint64, QString> FValue;
};

// The formatted text, or nothing when aFormat does not fit aArguments.
std::optional<QString> TryFormatArguments(const QString& aFormat,
                                          std::span<const TFormatArgument> aArguments);

template <class... TArgs>
std::optional<QString> TryFormat(const QString& aFormat, const TArgs&... aArgs) {
  const std::array<TFormatArgument, sizeof...(TArgs)> lArguments{TFormatArgument(aArgs)...};
  return TryFormatArguments(aFormat, lArguments);
}

// For the program's own formats, which always fit; should one not, its text shows as written
// rather than anything being read that isn't there.
template <class... TArgs> QString Format(const QString& aFormat, const TArgs&... aArgs) {
  return TryFormat(aFormat, aArgs...).value_or(aFormat);
}
