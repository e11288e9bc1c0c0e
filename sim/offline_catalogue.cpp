#include "offline_catalogue.h"

#include "json_schema.h"
#include "machine.h"
#include "machine_error.h"
#include "system_errors.h"

#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSaveFile>

namespace sim {

namespace {

// The first line names the format and its version; a reader knows only this one.
const QByteArray FirstLine = QByteArrayLiteral("CORVALLE-OFFLINE-CATALOGUE 1");

const TObjectRule& CatalogueRule() {
  static const TObjectRule lRule = [] {
    auto lUpdate = std::make_shared<TObjectRule>();
    lUpdate->Fields = {Field("id", fkGuid).Required(),
                       Field("revision", fkWhole).Range(1, 2147483647).Required(),
                       Field("title", fkText).NotEmpty().Required()};
    TObjectRule lCatalogue;
    lCatalogue.Fields = {Field("created", fkTime).Required(),
                         ListField("updates", ObjectField(QString(), lUpdate)).Required()};
    return lCatalogue;
  }();
  return lRule;
}

// The entries of the machine's updates that the offline catalogue holds, in catalogue order.
QJsonArray OfflineEntries(TMachine& aMachine) {
  QJsonArray lEntries;
  TDatastore& lStore = aMachine.Store();
  lStore.Read([&] {
    TStatement lQuery = lStore.Prepare("SELECT document FROM updates ORDER BY ordinal");
    while (lQuery.Step()) {
      const QJsonObject lUpdate = QJsonDocument::fromJson(lQuery.Text(0).toUtf8()).object();
      if (lUpdate.value("offlineCatalogue").toBool())
        lEntries.append(QJsonObject{{"id", lUpdate.value("id")},
                                    {"revision", lUpdate.value("revision")},
                                    {"title", lUpdate.value("title")}});
    }
  });
  return lEntries;
}

[[noreturn]] void RefuseScanFile() {
  throw EOleSysError(WU_E_OL_INVALID_SCANFILE);
}

// The checked catalogue object; anything else in the file makes it no catalogue at all, the
// way the agent treats a damaged scan package. A first line ending in CR LF is accepted, as a
// copy made on Windows may have it.
QJsonObject ParseCatalogue(const QByteArray& aContent) {
  const qsizetype lLineEnd = aContent.indexOf('\n');
  const QByteArray lFirstLine = aContent.left(lLineEnd);
  if (lLineEnd < 0 || (lFirstLine != FirstLine && lFirstLine != FirstLine + '\r'))
    RefuseScanFile();
  QJsonParseError lError;
  const QJsonDocument lDocument = QJsonDocument::fromJson(aContent.mid(lLineEnd + 1), &lError);
  if (lError.error != QJsonParseError::NoError || !lDocument.isObject())
    RefuseScanFile();
  try {
    return NormalizeObject(lDocument.object(), CatalogueRule());
  } catch (const EMachineError&) {
    RefuseScanFile();
  }
}

} // namespace

void TOfflineCatalogue::Write(TMachine& aMachine, const QString& aFilePath) {
  const QJsonObject lCatalogue{{"created", QDateTime::currentDateTimeUtc().toString(Qt::ISODate)},
                               {"updates", OfflineEntries(aMachine)}};
  QSaveFile lFile(aFilePath);
  if (!lFile.open(QIODevice::WriteOnly) || lFile.write(FirstLine + '\n') < 0 ||
      lFile.write(QJsonDocument(lCatalogue).toJson()) < 0 || !lFile.commit())
    throw EMachineError(
        QStringLiteral("%1: can't be written: %2").arg(aFilePath, lFile.errorString()));
}

QSet<QString> TOfflineCatalogue::Read(const QString& aFilePath) {
  QFile lFile(aFilePath);
  if (!lFile.exists())
    throw EOleSysError(HRESULT(HRESULT_FILE_NOT_FOUND));
  if (!lFile.open(QIODevice::ReadOnly))
    throw EOleSysError(HRESULT(HRESULT_ACCESS_DENIED));
  QSet<QString> lIds;
  for (const QJsonValue& lEntry : ParseCatalogue(lFile.readAll()).value("updates").toArray())
    lIds.insert(lEntry.toObject().value("id").toString());
  return lIds;
}

} // namespace sim
