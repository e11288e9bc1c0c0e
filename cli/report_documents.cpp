// The result documents a fleet's runs left, read back. A document is checked for the keys the
// report reads and their types only: the tool of another version may add keys, and a report
// should still show what it can.

#include "cli/report_documents.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <utility>

namespace {

// The only schema_version this reader accepts; any other value, lower or higher, refuses the
// document.
constexpr int ReadSchemaVersion = 1;

// The keys the report reads, with the JSON type each must have.
const std::vector<std::pair<const char*, QJsonValue::Type>>& RequiredKeys() {
  // Types are checked exactly: a count must be a JSON number, so a count written as a string
  // refuses the document.
  static const std::vector<std::pair<const char*, QJsonValue::Type>> sKeys{
      {"tool_version", QJsonValue::String},
      {"host", QJsonValue::String},
      {"started", QJsonValue::String},
      {"finished", QJsonValue::String},
      {"exit_code", QJsonValue::Double},
      {"failed", QJsonValue::Bool},
      {"check_mode", QJsonValue::Bool},
      {"reboot_required", QJsonValue::Bool},
      {"installed_update_count", QJsonValue::Double},
      {"failed_update_count", QJsonValue::Double},
      {"remaining_update_count", QJsonValue::Double},
      {"updates", QJsonValue::Object},
      {"filtered_updates", QJsonValue::Object},
      {"errors", QJsonValue::Array}};
  return sKeys;
}

// Why aJson is no document the report can use; empty when it is one.
QString Problem(const QJsonObject& aJson) {
  // Checks run in a fixed order and the first problem found is the one reported: the schema
  // version, then each required key in list order, then the host, the times and the verb.
  const QJsonValue lVersion = aJson.value("schema_version");
  if (!lVersion.isDouble())
    return QStringLiteral("no schema_version: not a result of corvalle-cli");
  if (lVersion.toInt() != ReadSchemaVersion)
    return QStringLiteral("schema_version %1, this report reads %2")
        .arg(lVersion.toVariant().toString())
        .arg(ReadSchemaVersion);
  for (const auto& [lKey, lType] : RequiredKeys())
    if (aJson.value(QLatin1String(lKey)).type() != lType)
      return QStringLiteral("the key \"%1\" is missing or of another type")
          .arg(QLatin1String(lKey));
  if (aJson.value("host").toString().isEmpty())
    return QStringLiteral("the host name is empty");
  for (const char* lKey : {"started", "finished"})
    if (!QDateTime::fromString(aJson.value(QLatin1String(lKey)).toString(), Qt::ISODate).isValid())
      return QStringLiteral("\"%1\" is no ISO 8601 time").arg(QLatin1String(lKey));
  // A missing verb reads as undefined, not null, and is refused. An explicit null passes and later
  // reads as an empty verb, so IsInstallation is false for it.
  if (!aJson.value("verb").isString() && !aJson.value("verb").isNull())
    return QStringLiteral("the key \"verb\" is missing or of another type");
  return QString();
}

void ReadFile(const QString& aPath, TReadDocuments& aInto) {
  QFile lFile(aPath);
  // Each failing file is recorded with its reason and skipped, so one bad file doesn't stop the
  // rest from being read.
  if (!lFile.open(QIODevice::ReadOnly)) {
    aInto.Refused.push_back({aPath, QStringLiteral("can't be read: ") + lFile.errorString()});
    return;
  }
  QJsonParseError lError{};
  const QJsonDocument lDocument = QJsonDocument::fromJson(lFile.readAll(), &lError);
  if (lError.error != QJsonParseError::NoError) {
    aInto.Refused.push_back(
        {aPath,
         QStringLiteral("not JSON: %1 at byte %2").arg(lError.errorString()).arg(lError.offset)});
    return;
  }
  const QJsonObject lJson = lDocument.object();
  // A JSON array or other non-object top level is refused before Problem sees it.
  if (const QString lProblem =
          lDocument.isObject() ? Problem(lJson) : QStringLiteral("not an object");
      !lProblem.isEmpty()) {
    aInto.Refused.push_back({aPath, lProblem});
    return;
  }
  // Both times are converted to UTC, so sorting and display compare them on one clock.
  aInto.Documents.push_back(
      {aPath, lJson, lJson.value("host").toString(), lJson.value("verb").toString(),
       QDateTime::fromString(lJson.value("started").toString(), Qt::ISODate).toUTC(),
       QDateTime::fromString(lJson.value("finished").toString(), Qt::ISODate).toUTC()});
}

} // namespace

bool TResultDocument::IsInstallation() const {
  // Only an install run outside check mode counts; verb and check_mode come from the document as
  // read.
  return Verb == QLatin1String("install") && !Json.value("check_mode").toBool();
}

TReadDocuments ReadResultDocuments(const QStringList& aPaths) {
  TReadDocuments lRead;
  for (const QString& lPath : aPaths) {
    const QFileInfo lInfo(lPath);
    // Anything that isn't a folder, a missing path included, goes to ReadFile, which refuses it if
    // it can't be opened.
    if (!lInfo.isDir()) {
      ReadFile(lPath, lRead);
      continue;
    }
    const QDir lFolder(lPath);
    // Only files named *.json directly in the folder are read, in name order; subfolders are not
    // searched.
    for (const QString& lName :
         lFolder.entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name))
      ReadFile(lFolder.filePath(lName), lRead);
  }
  return lRead;
}
