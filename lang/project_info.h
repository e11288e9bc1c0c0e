#pragma once

#include "lang/project_version.h"

#include <QString>

// The program's name and version, and this project's own pages, in one place. The project has
// no site yet, so the pages stand under a reserved example domain until it has.
namespace ProjectInfo {

inline const QString Name = QStringLiteral(CORVALLE_PROJECT_NAME);
inline const QString Version = QStringLiteral(CORVALLE_PROJECT_VERSION);

inline const QString HomePage = QStringLiteral("https://corvalle.example.org/");
inline const QString DonatePatreon = QStringLiteral("https://corvalle.example.org/donate/patreon");
inline const QString DonatePayPalUSD =
    QStringLiteral("https://corvalle.example.org/donate/paypal-usd");
inline const QString DonatePayPalEUR =
    QStringLiteral("https://corvalle.example.org/donate/paypal-eur");
inline const QString DonateYooMoneyRUB =
    QStringLiteral("https://corvalle.example.org/donate/yoomoney-rub");

} // namespace ProjectInfo
