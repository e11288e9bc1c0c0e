#pragma once

#include <QString>

// The id of update number aNumber of the test profiles (tests/data/*.json), which number their
// updates in the id's first eight digits.
inline QString UpdateId(int aNumber) {
  return QStringLiteral("%1-0000-4000-8000-000000000000").arg(aNumber, 8, 10, QLatin1Char('0'));
}
