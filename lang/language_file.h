#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// Language files on disk: UTF-16 text, one table line per line. Reading honours the byte-order
// marks of UTF-8, UTF-16 LE and UTF-16 BE and takes a file without one as UTF-16 LE; writing
// always gives FF FE, UTF-16 LE and CR LF after every line.
class TLanguageFile {
public:
  TLanguageFile() = delete;

  // Files larger than this are not language files; reading stops there.
  static constexpr qint64 MaxSize = 1024 * 1024;

  // The file's lines, split at CR LF, LF or a lone CR; nothing when the file can't be read, is
  // larger than MaxSize, or isn't text in its encoding (broken sequences, control characters).
  static std::optional<QStringList> Read(const QString& aFilePath);
  // Writes the lines, replacing the file whole or leaving it as it was.
  static bool Write(const QString& aFilePath, const QStringList& aLines);
};
