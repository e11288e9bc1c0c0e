#pragma once

// Paths between the program's form and Windows', whichever system this is compiled for (QDir's
// native separators are the build system's).

#include <QString>

inline QString WindowsPath(const QString& aPath) {
  return QString(aPath).replace(QLatin1Char('/'), QLatin1Char('\\'));
}

inline QString QtPath(const QString& aPath) {
  return QString(aPath).replace(QLatin1Char('\\'), QLatin1Char('/'));
}
