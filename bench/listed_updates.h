#pragma once

#include <QJsonObject>

// A machine whose Windows Update list holds aCount updates in 40 categories: none installed or
// hidden, every tenth one downloaded already. No search delay.
QJsonObject ListedUpdatesProfile(int aCount);
