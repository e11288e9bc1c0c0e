#pragma once

#include "machine_fixture.h"

#include <QJsonArray>
#include <QMap>
#include <QString>

// The id of update number aNumber of the test profiles (tests/data/*.json), which number their
// updates in the id's first eight digits.
inline QString UpdateId(int aNumber) {
  return QStringLiteral("%1-0000-4000-8000-000000000000").arg(aNumber, 8, 10, QLatin1Char('0'));
}

// The change to tests/data/window.json that changes the fields of these updates, by number (1 to
// 4 are to install, 5 is installed, 6 hidden), with aMore laid over the rest of the profile.
inline QJsonObject WithUpdates(const QMap<int, QJsonObject>& aChanges,
                               const QJsonObject& aMore = {}) {
  QJsonArray lUpdates = TMachineFixture::ReadData("window.json").value("updates").toArray();
  for (int i = 0; i < lUpdates.size(); ++i) {
    const int lNumber = lUpdates[i].toObject().value("id").toString().left(8).toInt();
    if (aChanges.contains(lNumber))
      lUpdates[i] = TMachineFixture::Merge(lUpdates[i].toObject(), aChanges[lNumber]);
  }
  return TMachineFixture::Merge({{"updates", lUpdates}}, aMore);
}

// The change to tests/data/window.json that leaves nothing to install: updates 1 to 4 are
// installed already.
inline QJsonObject NothingToInstall() {
  QMap<int, QJsonObject> lInstalled;
  for (const int lUpdate : {1, 2, 3, 4})
    lInstalled[lUpdate] = {{"installed", true}};
  return WithUpdates(lInstalled);
}
