#include "machine_fixture.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <sqlite3.h>

QJsonObject TMachineFixture::Fault(const QString& aCall, const QString& aHResult) {
  return {{"faults", QJsonArray{QJsonObject{{"call", aCall}, {"hresult", aHResult}}}}};
}

QJsonObject TMachineFixture::ReadData(const QString& aName) {
  QFile lFile(QDir(QStringLiteral(CORVALLE_TEST_DATA)).filePath(aName));
  if (!lFile.open(QIODevice::ReadOnly))
    qFatal("test data %s is missing", qPrintable(aName));
  return QJsonDocument::fromJson(lFile.readAll()).object();
}

QJsonObject TMachineFixture::Merge(QJsonObject aBase, const QJsonObject& aChanges) {
  for (auto lIt = aChanges.begin(); lIt != aChanges.end(); ++lIt) {
    const QJsonValue lOld = aBase.value(lIt.key());
    if (lOld.isObject() && lIt.value().isObject())
      aBase.insert(lIt.key(), Merge(lOld.toObject(), lIt.value().toObject()));
    else
      aBase.insert(lIt.key(), lIt.value());
  }
  return aBase;
}

TFolderWork TMachineFixture::DamageTable(const QString& aTable) {
  return [aTable](const QString& aFolder) {
    const QString lFilePath = QDir(aFolder).filePath(sim::TMachine::DatastoreFileName);
    sqlite3* lDatabase = nullptr;
    sqlite3_open(lFilePath.toUtf8().constData(), &lDatabase);
    sqlite3_stmt* lQuery = nullptr;
    sqlite3_prepare_v2(lDatabase,
                       "SELECT rootpage, (SELECT page_size FROM pragma_page_size) "
                       "FROM sqlite_master WHERE tbl_name = ?1 AND rootpage > 0",
                       -1, &lQuery, nullptr);
    const QByteArray lTable = aTable.toUtf8();
    sqlite3_bind_text(lQuery, 1, lTable.constData(), int(lTable.size()), SQLITE_TRANSIENT);
    QList<QPair<qint64, qint64>> lPages; // page number and size
    while (sqlite3_step(lQuery) == SQLITE_ROW)
      lPages << qMakePair(sqlite3_column_int64(lQuery, 0), sqlite3_column_int64(lQuery, 1));
    sqlite3_finalize(lQuery);
    sqlite3_close(lDatabase);
    QFile lFile(lFilePath);
    bool lDamaged = !lPages.isEmpty() && lFile.open(QIODevice::ReadWrite);
    for (const auto& [lPage, lSize] : lPages)
      lDamaged = lDamaged && lFile.seek((lPage - 1) * lSize) &&
                 lFile.write(QByteArray(lSize, '\0')) == lSize;
    if (!lDamaged)
      qFatal("the table %s of %s can't be damaged", qPrintable(aTable), qPrintable(lFilePath));
  };
}

TMachineFixture::TMachineFixture(const QJsonObject& aChanges, const QString& aProfileName,
                                 const TFolderWork& aBeforeOpen) {
  const QJsonObject lProfile = Merge(ReadData(aProfileName), aChanges);
  std::shared_ptr<sim::TMachine> lMachine = sim::TMachine::Create(Folder(), lProfile);
  if (aBeforeOpen) {
    lMachine.reset();
    aBeforeOpen(Folder());
    lMachine = sim::TMachine::Open(Folder());
  }
  auto lPlatform = std::make_unique<TSimulatedPlatform>(lMachine);
  lPlatform->SetRestartHandler([this] { ++FRestartCount; });
  FPlatform = lPlatform.get();
  SetPlatform(std::move(lPlatform));
}

QString TMachineFixture::Folder() const {
  return QDir(FTemporary.path()).filePath(QStringLiteral("machine"));
}
