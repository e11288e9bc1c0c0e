#pragma once

#include "lang/text_format.h"

#include <QVariantList>

#include <vector>

// Formatter arguments from a test table's column: texts stay texts, anything else is a number.
inline std::vector<TFormatArgument> FormatArguments(const QVariantList& aValues) {
  std::vector<TFormatArgument> lArguments;
  for (const QVariant& lValue : aValues)
    if (lValue.typeId() == QMetaType::QString)
      lArguments.emplace_back(lValue.toString());
    else
      lArguments.emplace_back(lValue.toLongLong());
  return lArguments;
}
