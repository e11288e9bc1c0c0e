#pragma once

#include "text_format.h"

#include <QLocale>
#include <QString>

// The folder of the language files, in the current directory.
inline const QString folder_languages = QStringLiteral("languages");

// The program's one language table: a default table of English texts, a list of tables by
// language code (the built-in "ru", and at most one read from a language file), and the current
// language code. A table is a list of lines "key=value" in the order they were added; the first
// line whose key matches (letter case aside) counts. All of it is program-level state, filled
// once at start-up and only read afterwards; the class is never instantiated.
class TLanguage {
public:
  TLanguage() = delete;

  // The current language code; empty means the default table.
  static QString LangCode();
  static void SetLangCode(const QString& aCode);

  // Appends the line aIndex=aValue to the current language's table (the default table when the
  // code is empty); never replaces a line.
  static void AddPair(const QString& aIndex, const QString& aValue);
  // Replaces the table of the code named by the file's name (ru.lng: "ru") with the file's lines.
  // A file that can't be read, isn't text in its encoding or is larger than 1 MiB leaves that
  // code with an empty table, so the default table answers; the result tells whether it loaded.
  static bool AddLanguage(const QString& aFilePath);
  // Writes the default table as a language file: FF FE, UTF-16 LE, CR LF after every line.
  static bool SaveDefault(const QString& aFilePath);

  // The current language's text of aIndex, else the default table's, else empty.
  static QString GetLangValue(const QString& aIndex);
  // The text of aIndex formatted with the arguments. A translation whose placeholders don't fit
  // them gives way to the English text.
  template <class... TArgs>
  static QString FormatLangValue(const QString& aIndex, const TArgs&... aArgs) {
    const std::array<TFormatArgument, sizeof...(TArgs)> lArguments{TFormatArgument(aArgs)...};
    return FormatLangValueArguments(aIndex, lArguments);
  }
  static QString FormatLangValueArguments(const QString& aIndex,
                                          std::span<const TFormatArgument> aArguments);

  // The language of aLocale as a two-letter ISO 639-1 code; "en" when it has none.
  static QString LanguageCodeOf(const QLocale& aLocale);
  // Start-up: fills the built-in tables, takes the user's language from the default locale and
  // loads the file languages/<code>.lng of the current directory when there is one.
  static void Initialize();
  // Writes the default table to languages/<code>.lng of the current directory as a template for
  // translators, keeping a file already there as <code>.lng.bak. aFilePath receives the full
  // path written (or that could not be written); the result tells whether it was.
  static bool ExportDefault(QString& aFilePath);
  // Empties every table and the code, as at program start.
  static void Finalize();
};

// TLanguage::GetLangValue, for the files that look up many texts.
inline QString Lang(const QString& aIndex) {
  return TLanguage::GetLangValue(aIndex);
}
