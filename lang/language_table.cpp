#include "language_table.h"

#include "built_in_texts.h"
#include "language_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>

namespace {

struct TLanguageTable {
  QString Code;
  QStringList Lines;
};

QString GLangCode;
QStringList GDefaultTable;
QList<TLanguageTable> GLanguages;
// The texts looked up since the tables or the code last changed: a list's rows ask for the same
// few texts thousands of times, and a table is searched line by line.
QHash<QString, QString> GLookedUp;
QMutex GLookedUpLock;

void ForgetLookedUp() {
  const QMutexLocker lLock(&GLookedUpLock);
  GLookedUp.clear();
}

// The value of the first line whose key is aIndex: a line's key is all of it before its first
// "=", its value all after.
std::optional<QString> FindValue(const QStringList& aLines, const QString& aIndex) {
  for (const QString& lLine : aLines) {
    const qsizetype lEquals = lLine.indexOf(QLatin1Char('='));
    if (lEquals >= 0 && QStringView(lLine).left(lEquals).compare(aIndex, Qt::CaseInsensitive) == 0)
      return lLine.mid(lEquals + 1);
  }
  return std::nullopt;
}

TLanguageTable* FindTable(const QString& aCode) {
  for (TLanguageTable& lTable : GLanguages)
    if (lTable.Code.compare(aCode, Qt::CaseInsensitive) == 0)
      return &lTable;
  return nullptr;
}

QString DefaultValue(const QString& aIndex) {
  return FindValue(GDefaultTable, aIndex).value_or(QString());
}

QString LookUp(const QString& aIndex) {
  if (const TLanguageTable* lTable = FindTable(GLangCode))
    if (const std::optional<QString> lValue = FindValue(lTable->Lines, aIndex))
      return *lValue;
  return DefaultValue(aIndex);
}

// languages/<code>.lng in the current directory.
QString LanguageFilePath() {
  const QDir lFolder(QDir::current().absoluteFilePath(folder_languages));
  return lFolder.filePath(Format("%s.lng", GLangCode));
}

// Moves an existing file aside as <file>.bak, replacing an older backup. A folder in the file's
// place is not moved: it would take the backup's name and the write would still fail.
bool BackUp(const QString& aFilePath) {
  const QFileInfo lFile(aFilePath);
  if (!lFile.exists())
    return true;
  if (lFile.isDir())
    return false;
  const QString lBackup = aFilePath + QStringLiteral(".bak");
  if (QFileInfo::exists(lBackup) && !QFile::remove(lBackup))
    return false;
  return QFile::rename(aFilePath, lBackup);
}

} // namespace

QString TLanguage::LangCode() {
  return GLangCode;
}

void TLanguage::SetLangCode(const QString& aCode) {
  GLangCode = aCode;
  ForgetLookedUp();
}

void TLanguage::AddPair(const QString& aIndex, const QString& aValue) {
  ForgetLookedUp();
  const QString lLine = aIndex + QLatin1Char('=') + aValue;
  if (GLangCode.isEmpty()) {
    GDefaultTable << lLine;
    return;
  }
  TLanguageTable* lTable = FindTable(GLangCode);
  if (!lTable) {
    GLanguages.append({GLangCode, {}});
    lTable = &GLanguages.last();
  }
  lTable->Lines << lLine;
}

bool TLanguage::AddLanguage(const QString& aFilePath) {
  ForgetLookedUp();
  const QString lCode = QFileInfo(aFilePath).completeBaseName();
  // The file's table replaces the whole table of its code: keys it lacks come from the default
  // table, not from the replaced one.
  GLanguages.removeIf([&](const TLanguageTable& aTable) {
    return aTable.Code.compare(lCode, Qt::CaseInsensitive) == 0;
  });
  const std::optional<QStringList> lLines = TLanguageFile::Read(aFilePath);
  GLanguages.append({lCode, lLines.value_or(QStringList())});
  return lLines.has_value();
}

bool TLanguage::SaveDefault(const QString& aFilePath) {
  return TLanguageFile::Write(aFilePath, GDefaultTable);
}

QString TLanguage::GetLangValue(const QString& aIndex) {
  const QMutexLocker lLock(&GLookedUpLock);
  auto lFound = GLookedUp.constFind(aIndex);
  if (lFound == GLookedUp.cend())
    lFound = GLookedUp.insert(aIndex, LookUp(aIndex));
  return *lFound;
}

QString TLanguage::FormatLangValueArguments(const QString& aIndex,
                                            std::span<const TFormatArgument> aArguments) {
  if (const std::optional<QString> lText = TryFormatArguments(GetLangValue(aIndex), aArguments))
    return *lText;
  // Nothing checks a translation's placeholders when it is loaded, so a wrong one is caught here.
  const QString lEnglish = DefaultValue(aIndex);
  return TryFormatArguments(lEnglish, aArguments).value_or(lEnglish);
}

QString TLanguage::LanguageCodeOf(const QLocale& aLocale) {
  const QString lCode = QLocale::languageToCode(aLocale.language(), QLocale::ISO639Part1);
  return lCode.size() == 2 ? lCode : QStringLiteral("en");
}

void TLanguage::Initialize() {
  AddDefaultTexts();
  AddRussianTexts();
  SetLangCode(LanguageCodeOf(QLocale()));
  const QString lFilePath = LanguageFilePath();
  if (QFileInfo::exists(lFilePath))
    AddLanguage(lFilePath);
}

bool TLanguage::ExportDefault(QString& aFilePath) {
  aFilePath = LanguageFilePath();
  return QDir().mkpath(QFileInfo(aFilePath).path()) && BackUp(aFilePath) && SaveDefault(aFilePath);
}

void TLanguage::Finalize() {
  ForgetLookedUp();
  GLangCode.clear();
  GDefaultTable.clear();
  GLanguages.clear();
}
