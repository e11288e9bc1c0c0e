/*
 * Tests TLanguage's text tables: the built-in English and Russian tables, the language taken from
 * the locale, language files read from the languages folder with their encodings, line breaks and
 * limits, the fall-back to English when a translation's placeholders do not fit its arguments, and
 * the export of the default table as a template with a backup. TLanguage keeps its tables
 * globally, so init finalizes it, sets US English and makes an emptied temporary folder the
 * current directory, where relative language paths resolve. Initialize reads the file of the
 * default locale's language, so a test writes its file before StartAs.
 */
#include "format_arguments.h"
#include "lang/language_table.h"
#include "lang/text_keys.h"

#include <QDir>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

namespace {

// Encodes without a byte order mark; the tests add marks as needed.
QByteArray Utf16LE(const QString& aText) {
  QStringEncoder lEncoder(QStringConverter::Utf16LE);
  return lEncoder.encode(aText);
}

QByteArray Utf16BE(const QString& aText) {
  QStringEncoder lEncoder(QStringConverter::Utf16BE);
  return lEncoder.encode(aText);
}

const QByteArray MarkUtf8("\xEF\xBB\xBF");
const QByteArray MarkUtf16LE("\xFF\xFE");
const QByteArray MarkUtf16BE("\xFE\xFF");

// On failure the checks return from this helper only; the test still records the failure.
void WriteFile(const QString& aPath, const QByteArray& aBytes) {
  QFile lFile(aPath);
  QVERIFY(lFile.open(QIODevice::WriteOnly));
  QCOMPARE(lFile.write(aBytes), aBytes.size());
}

QByteArray ReadFile(const QString& aPath) {
  QFile lFile(aPath);
  // A file that is missing or cannot be read gives an empty array.
  return lFile.open(QIODevice::ReadOnly) ? lFile.readAll() : QByteArray();
}

// The lines of a written language file, after checking its mark and its final line break.
QStringList WrittenLines(const QString& aPath) {
  const QByteArray lBytes = ReadFile(aPath);
  // A written file must start with the UTF-16 LE mark and end with CR LF; any other gives no
  // lines.
  if (!lBytes.startsWith(MarkUtf16LE) || !lBytes.endsWith(Utf16LE("\r\n")))
    return {};
  QStringDecoder lDecoder(QStringConverter::Utf16LE);
  // mid(2) skips the two bytes of the mark; the split leaves an empty piece after the last CR LF,
  // which removeLast drops.
  QStringList lLines = QString(lDecoder.decode(lBytes.mid(2))).split(QStringLiteral("\r\n"));
  lLines.removeLast();
  return lLines;
}

bool RunningAsRoot() {
  // An effective user ID of 0 ignores file permissions, so the tests that rely on them skip.
  return geteuid() == 0;
}

} // namespace

// Each test starts with empty tables, an English user and an empty current directory of its own.
class TestLanguage : public QObject {
  Q_OBJECT

  QTemporaryDir FFolder;
  // The working directory before the tests, restored when they end.
  QString FPreviousFolder;

  // Resolves aName against the current directory, the test's temporary folder.
  static QString Folder(const QString& aName) { return QDir::current().absoluteFilePath(aName); }

  static void StartAs(QLocale::Language aLanguage) {
    QLocale::setDefault(QLocale(aLanguage));
    // Initialize takes the user's language from the default locale just set.
    TLanguage::Initialize();
  }

  static void WriteLanguageFile(const QString& aName, const QByteArray& aBytes) {
    // The languages folder is made if it does not exist.
    QVERIFY(QDir::current().mkpath(folder_languages));
    WriteFile(Folder(folder_languages + "/" + aName), aBytes);
  }

  // The keys of the default table, in its order, as an export writes them.
  static QStringList DefaultKeys() {
    const QString lPath = Folder("keys.lng");
    // SaveDefault writes the default table to a file in the current folder; if it fails, no keys
    // are returned.
    if (!TLanguage::SaveDefault(lPath))
      return {};
    QStringList lKeys;
    for (const QString& lLine : WrittenLines(lPath))
      if (lLine != "=")
        lKeys << lLine.section('=', 0, 0);
    return lKeys;
  }

private slots:
  void initTestCase() { FPreviousFolder = QDir::currentPath(); }

  void init() {
    TLanguage::Finalize();
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // The folder is removed with its contents and made again, so each test starts with it empty.
    QDir(FFolder.path()).removeRecursively();
    QVERIFY(QDir().mkpath(FFolder.path()));
    QVERIFY(QDir::setCurrent(FFolder.path()));
  }

  void cleanupTestCase() {
    QDir::setCurrent(FPreviousFolder);
    TLanguage::Finalize();
  }

  void BuiltInTablesHoldEveryKey() {
    StartAs(QLocale::English);
    QCOMPARE(TLanguage::LangCode(), "en");
    const QStringList lKeys = DefaultKeys();
    // 141 keys, and as many distinct ones as keys, so none repeats.
    QCOMPARE(lKeys.size(), 141);
    QCOMPARE(QSet<QString>(lKeys.begin(), lKeys.end()).size(), lKeys.size());
    QStringList lEmptyInEnglish, lEmptyInRussian, lSameInBoth;
    for (const QString& lKey : lKeys) {
      TLanguage::SetLangCode("en");
      const QString lEnglish = TLanguage::GetLangValue(lKey);
      TLanguage::SetLangCode("RU"); // codes match without regard to case
      const QString lRussian = TLanguage::GetLangValue(lKey);
      if (lEnglish.isEmpty())
        lEmptyInEnglish << lKey;
      if (lRussian.isEmpty())
        lEmptyInRussian << lKey;
      if (lRussian == lEnglish)
        lSameInBoth << lKey;
    }
    // Only txt_Creator is empty, and in both tables.
    QCOMPARE(lEmptyInEnglish, QStringList{txt_Creator});
    QCOMPARE(lEmptyInRussian, QStringList{txt_Creator});
    // A key missing from the Russian table would answer in English and show up here.
    QCOMPARE(lSameInBoth,
             QStringList({txt_Creator, txt_Button_WindowsUpdate, txt_Checkbox_MicrosoftUpdate}));
    // The loop left the code at RU, so the Russian text answers.
    QCOMPARE(TLanguage::GetLangValue(txt_Hint_Unhide), "Убрать обновления из скрытых");
  }

  void UserLanguageFromTheLocale_data() {
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("code");
    QTest::newRow("Russian") << QLocale(QLocale::Russian, QLocale::Russia) << "ru";
    QTest::newRow("German in Austria") << QLocale(QLocale::German, QLocale::Austria) << "de";
    QTest::newRow("English") << QLocale(QLocale::English, QLocale::UnitedKingdom) << "en";
    QTest::newRow("C locale") << QLocale::c() << "en";
    // A locale without a two-letter language code, like the C locale, gives English.
    QTest::newRow("no two-letter code") << QLocale(QLocale::Hawaiian) << "en";
  }

  void UserLanguageFromTheLocale() {
    QFETCH(QLocale, locale);
    QFETCH(QString, code);
    QCOMPARE(TLanguage::LanguageCodeOf(locale), code);
  }

  void LanguageFileReplacesTheBuiltInTable() {
    // Only the first '=' splits; spaces around a key keep it from matching; an empty value stays
    // empty; a line without '=' is ignored; a repeated key in another case does not replace the
    // first.
    WriteLanguageFile("ru.lng", MarkUtf16LE + Utf16LE("txt_Checkbox_SelectAll=Всё = всё\r\n"
                                                      "txt_Prompt_Filter = Найти\r\n"
                                                      "txt_Hint_Cancel=\r\n"
                                                      "a line without its sign\r\n"
                                                      "TXT_CHECKBOX_SELECTALL=second\r\n"
                                                      "txt_Creator=Translated by N. N.\r\n"));
    StartAs(QLocale::Russian);
    QCOMPARE(TLanguage::LangCode(), "ru");
    QCOMPARE(TLanguage::GetLangValue(txt_Checkbox_SelectAll), "Всё = всё");
    QCOMPARE(TLanguage::GetLangValue("TXT_checkbox_SELECTALL"), "Всё = всё");
    // The key written with spaces does not match, so the English text answers.
    QCOMPARE(TLanguage::GetLangValue(txt_Prompt_Filter), "Find in list");
    QCOMPARE(TLanguage::GetLangValue(txt_Hint_Cancel), "");
    // The file replaces the whole table: a key missing from it answers in English, not with the
    // built-in Russian.
    QCOMPARE(TLanguage::GetLangValue(txt_Button_Hidden), "Hidden"); // not the built-in Russian
    QCOMPARE(TLanguage::GetLangValue(txt_Creator), "Translated by N. N.");
    // An unknown key gives an empty string.
    QCOMPARE(TLanguage::GetLangValue("txt_NoSuchKey"), "");
  }

  void NoLanguageFileKeepsTheBuiltInTable() {
    StartAs(QLocale::Russian);
    QCOMPARE(TLanguage::GetLangValue(txt_Button_Hidden), "Скрытые");
    // The built-in table also matches keys without regard to case.
    QCOMPARE(TLanguage::GetLangValue(txt_SearchProcess.toUpper()), "Поиск обновлений...");
  }

  void EncodingsAndLineBreaks_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    const QString lLine = QStringLiteral("txt_Prompt_Filter=Найти");
    const QString lLines = QStringLiteral("a=1\r\n") + lLine + QStringLiteral("\r\nb=2\r\n");
    // Rows that read the file give the Russian text; UTF-8 is read only with its mark, UTF-16 LE
    // with or without one, and LF, lone CR and a missing last break all end lines.
    QTest::newRow("UTF-8 with its mark") << MarkUtf8 + lLines.toUtf8() << "Найти";
    QTest::newRow("UTF-16 LE with its mark") << MarkUtf16LE + Utf16LE(lLines) << "Найти";
    QTest::newRow("UTF-16 BE with its mark") << MarkUtf16BE + Utf16BE(lLines) << "Найти";
    QTest::newRow("UTF-16 LE without a mark") << Utf16LE(lLines) << "Найти";
    QTest::newRow("UTF-8 without its mark") << lLines.toUtf8() << "Find in list";
    QTest::newRow("LF") << Utf16LE("a=1\n" + lLine + "\nb=2") << "Найти";
    QTest::newRow("lone CR") << Utf16LE("a=1\r" + lLine + "\rb=2") << "Найти";
    QTest::newRow("last line without a break") << Utf16LE("a=1\r\n" + lLine) << "Найти";
  }

  void EncodingsAndLineBreaks() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    StartAs(QLocale::English);
    WriteLanguageFile("xx.lng", bytes);
    // AddLanguage loads the file under the code of its name, xx, and SetLangCode switches to it.
    QVERIFY(TLanguage::AddLanguage(Folder("languages/xx.lng")));
    TLanguage::SetLangCode("xx");
    QCOMPARE(TLanguage::GetLangValue(txt_Prompt_Filter), text);
  }

  // A language file that is not one is not loaded; its code answers from the default table.
  void BadLanguageFilesAreNotLoaded_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("loaded");
    const QByteArray lLine = Utf16LE("txt_Prompt_Filter=Найти\r\n");
    const qsizetype lMiB = 1024 * 1024;
    // The filler brings the file to exactly 1 MiB: the line is 25 characters, 50 bytes, so
    // (1048576 - 2 - 50) / 2 = 524262 characters, 1048524 bytes, and 2 + 50 + 1048524 = 1048576.
    const QByteArray lFiller = Utf16LE(QString((lMiB - 2 - lLine.size()) / 2, u'x'));
    // The start of an executable: NULs, and no mark.
    const QByteArray lGarbage("\x7F"
                              "ELF\x02\x01\x01\0\0\0\0\0\0\0\0\0\x03\0>\0",
                              20);
    QTest::newRow("binary garbage") << lGarbage + Utf16LE("\r\n") + lLine << false;
    // One byte more than whole UTF-16 characters.
    QTest::newRow("odd length") << MarkUtf16LE + lLine + 'x' << false;
    QTest::newRow("lone surrogate")
        << MarkUtf16LE + lLine + Utf16LE(QString(QChar(0xD800))) << false;
    QTest::newRow("broken UTF-8") << MarkUtf8 + "txt_Prompt_Filter=\xC3\x28" << false;
    QTest::newRow("exactly 1 MiB") << MarkUtf16LE + lLine + lFiller << true;
    // One more UTF-16 character, two bytes, goes over the limit.
    QTest::newRow("over 1 MiB") << MarkUtf16LE + lLine + lFiller + Utf16LE("y") << false;
    // The bytes are not used: the test makes a folder at the file's path.
    QTest::newRow("a folder in its place") << QByteArray() << false;
    QTest::newRow("no right to read") << lLine << false;
  }

  void BadLanguageFilesAreNotLoaded() {
    QFETCH(QByteArray, bytes);
    QFETCH(bool, loaded);
    const QString lPath = Folder("languages/ru.lng");
    // The data tag picks the two rows that need more than a written file.
    if (QTest::currentDataTag() == QLatin1String("a folder in its place")) {
      QVERIFY(QDir().mkpath(lPath));
    } else {
      WriteLanguageFile("ru.lng", bytes);
      if (QTest::currentDataTag() == QLatin1String("no right to read")) {
        if (RunningAsRoot())
          QSKIP("the superuser reads any file");
        // The owner may only write, so an ordinary user cannot read the file.
        QVERIFY(QFile::setPermissions(lPath, QFileDevice::WriteOwner));
      }
    }
    StartAs(QLocale::Russian);
    QCOMPARE(TLanguage::GetLangValue(txt_Prompt_Filter), loaded ? "Найти" : "Find in list");
    // Loaded or not, the built-in Russian is not used: a file replaces the table and a bad one
    // leaves its code on the default table.
    QCOMPARE(TLanguage::GetLangValue(txt_Button_Hidden), "Hidden");
  }

  void TranslationsThatDoNotFitFallBackToEnglish_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariantList>("arguments");
    QTest::addColumn<QString>("text");
    QTest::newRow("fits") << txt_DownloadProcessItem << QVariantList{"KB1"} << "Скачивание «KB1»";
    QTest::newRow("wrong kind") << txt_VersionWUA << QVariantList{7, 6}
                                << "Windows Update Agent version: 7.6";
    QTest::newRow("swapped") << txt_SearchProcessWarning << QVariantList{int(0x8024402C), "m"}
                             << "Warning: 0x8024402C m";
    QTest::newRow("placeholder dropped")
        << txt_OperationResult_FailedErrorCode << QVariantList{int(0x8024200D)}
        << "Failed with error code: 0x8024200D";
    QTest::newRow("placeholder added")
        << txt_FileNotFound << QVariantList{"a.exe"} << "File not found: a.exe";
    QTest::newRow("stray percent")
        << txt_InstallationProcessItem << QVariantList{"KB2"} << "Installing \"KB2\"...";
    QTest::newRow("empty translation")
        << txt_UninstallationProcessItem << QVariantList{"KB3"} << "Uninstalling \"KB3\"...";
    QTest::newRow("no text anywhere") << "txt_NoSuchKey" << QVariantList{1} << "";
  }

  void TranslationsThatDoNotFitFallBackToEnglish() {
    QFETCH(QString, key);
    QFETCH(QVariantList, arguments);
    QFETCH(QString, text);
    // Each translation fails its row in one way: one %s for two numbers, arguments in the other
    // order, no placeholder, two %s for one argument, a lone percent, and an empty text.
    WriteLanguageFile("ru.lng", Utf16LE("txt_DownloadProcessItem=Скачивание «%s»\r\n"
                                        "txt_VersionWUA=Версия %s\r\n"
                                        "txt_SearchProcessWarning=%s 0x%.8x\r\n"
                                        "txt_OperationResult_FailedErrorCode=Код ошибки\r\n"
                                        "txt_FileNotFound=%s: %s\r\n"
                                        "txt_InstallationProcessItem=100% \"%s\"\r\n"
                                        "txt_UninstallationProcessItem=\r\n"));
    StartAs(QLocale::Russian);
    // The variant list becomes the typed arguments the formatter takes.
    const std::vector<TFormatArgument> lArguments = FormatArguments(arguments);
    QCOMPARE(TLanguage::FormatLangValueArguments(key, lArguments), text);
  }

  void ExportWritesTheTemplateAndKeepsABackup() {
    StartAs(QLocale::Russian);
    QString lPath;
    // ExportDefault sets lPath to the current language's file in the languages folder.
    QVERIFY(TLanguage::ExportDefault(lPath));
    QCOMPARE(lPath, Folder("languages/ru.lng"));
    const QStringList lLines = WrittenLines(lPath);
    // 152 lines, 11 of them "=", leave 141 keys, as many as the default table has.
    QCOMPARE(lLines.size(), 152);
    QCOMPARE(lLines.count("="), 11);
    // txt_Creator comes first with an empty value for the translator to fill.
    QCOMPARE(lLines.first(), "txt_Creator=");
    QCOMPARE(lLines.at(1), "=");
    // The first keys keep their lines, so that older language files still line up; newer keys
    // follow them.
    QCOMPARE(lLines.at(75), "txt_UninstallationProcessItem=Uninstalling \"%s\"...");
    QCOMPARE(lLines.last(), "txt_Hint_ClosePanel=Close");

    // The second export moves the file aside, replacing an older backup.
    WriteFile(lPath, "edited");
    WriteFile(lPath + ".bak", "older");
    QVERIFY(TLanguage::ExportDefault(lPath));
    QCOMPARE(ReadFile(lPath + ".bak"), "edited");
    QCOMPARE(WrittenLines(lPath), lLines);

    // Next start, the template replaces the built-in Russian texts.
    TLanguage::Finalize();
    StartAs(QLocale::Russian);
    // The exported English template is now the Russian file, so its English texts answer.
    QCOMPARE(TLanguage::GetLangValue(txt_Button_Hidden), "Hidden");
  }

  void ExportThatCannotWriteSaysSo_data() {
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("readOnly");
    // Each row puts something in the export's way: a file named like the folder, a folder at the
    // file's place, a folder at the backup's place, or a folder without the right to write.
    QTest::newRow("a file where the folder should be") << ""
                                                       << "languages" << false;
    QTest::newRow("a folder where the file should be") << "languages/ru.lng/x"
                                                       << "" << false;
    QTest::newRow("a folder where the backup should be") << "languages/ru.lng.bak/x"
                                                         << "languages/ru.lng" << false;
    QTest::newRow("no right to write in the folder") << "languages"
                                                     << "languages/ru.lng" << true;
  }

  void ExportThatCannotWriteSaysSo() {
    QFETCH(QString, folder);
    QFETCH(QString, file);
    QFETCH(bool, readOnly);
    // The superuser ignores the folder's permissions, so that row would not fail.
    if (readOnly && RunningAsRoot())
      QSKIP("the superuser writes anywhere");
    StartAs(QLocale::Russian);
    if (!folder.isEmpty())
      QVERIFY(QDir().mkpath(Folder(folder)));
    if (!file.isEmpty())
      WriteFile(Folder(file), "kept");
    // The permissions are kept to be restored, so the temporary folder can be removed later.
    const QFileDevice::Permissions lWritable = QFile::permissions(Folder(folder_languages));
    if (readOnly)
      QVERIFY(
          QFile::setPermissions(Folder(folder), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    QString lPath;
    const bool lWritten = TLanguage::ExportDefault(lPath);
    if (readOnly)
      QFile::setPermissions(Folder(folder), lWritable);
    QVERIFY(!lWritten);
    // The path is set even when the export fails, so it can be reported.
    QCOMPARE(lPath, Folder("languages/ru.lng"));
    // Where a language file was in place, the failed export leaves its content untouched.
    if (file.endsWith(".lng"))
      QCOMPARE(ReadFile(Folder(file)), "kept"); // the file is not lost
  }
};

// QTEST_GUILESS_MAIN runs the tests with a non-GUI application object.
QTEST_GUILESS_MAIN(TestLanguage)
#include "test_language.moc"
