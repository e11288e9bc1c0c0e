#include "machine_fixture.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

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

TMachineFixture::TMachineFixture(const QJsonObject& aChanges, const QString& aProfileName) {
  const QJsonObject lProfile = Merge(ReadData(aProfileName), aChanges);
  std::shared_ptr<sim::TMachine> lMachine = sim::TMachine::Create(Folder(), lProfile);
  auto lPlatform = std::make_unique<TSimulatedPlatform>(lMachine);
  lPlatform->SetRestartHandler([this] { ++FRestartCount; });
  FPlatform = lPlatform.get();
  SetPlatform(std::move(lPlatform));
}

QString TMachineFixture::Folder() const {
  return QDir(FTemporary.path()).filePath(QStringLiteral("machine"));
}
