#pragma once

#include <QString>

// This project's own pages, in one place. The project has no site yet, so they stand under a
// reserved example domain until it has.
namespace ProjectAddresses {

inline const QString HomePage = QStringLiteral("https://corvalle.example.org/");
inline const QString DonatePatreon = QStringLiteral("https://corvalle.example.org/donate/patreon");
inline const QString DonatePayPalUSD =
    QStringLiteral("https://corvalle.example.org/donate/paypal-usd");
inline const QString DonatePayPalEUR =
    QStringLiteral("https://corvalle.example.org/donate/paypal-eur");
inline const QString DonateYooMoneyRUB =
    QStringLiteral("https://corvalle.example.org/donate/yoomoney-rub");

} // namespace ProjectAddresses
