#include "frame_panel_donate.h"

#include "lang/language_table.h"
#include "lang/project_info.h"
#include "ui/controls/dock_layout.h"
#include "ui/controls/link_text.h"
#include "ui/controls/window_look.h"
#include "ui/controls/wrapped_text.h"
#include "ui/lists/web_address.h"

namespace {

TTextSettings PanelText(const TText* aText, Qt::Alignment aHorzAlign) {
  return Look::Text(aText->TextSettings(), Look::PanelFontSize, Look::TextColor, aHorzAlign);
}

TLinkText* DonateLink(QWidget* aParent, const char* aName, TAlignLayout aAlign,
                      const QString& aText, const QString& aAddress) {
  auto* lLink = Place<TLinkText>(aParent, aName, aAlign, {158, 33});
  TTextSettings lSettings =
      Look::Text(lLink->TextSettings(), Look::PanelFontSize, Look::LinkColor, Qt::AlignHCenter);
  lSettings.Font.setUnderline(true);
  lLink->SetTextSettings(lSettings);
  lLink->SetGlow(Look::LinkColor, 0.4, 0.2);
  lLink->setText(aText);
  lLink->SetOnClick([aAddress](QObject*) { OpenWebAddress(aAddress); });
  return lLink;
}

} // namespace

TFramePanelDonate::TFramePanelDonate(QWidget* aParent) : QWidget(aParent) {
  resize(DesignSize);
  const bool lRussian = TLanguage::LangCode() == QLatin1String("ru");
  TextMessage = Place<TWrappedText>(this, "TextMessage", alMostTop, {}, {8, 20, 8, 0});
  TextMessage->SetTextSettings(PanelText(TextMessage, Qt::AlignLeading));
  TextMessage->setText(
      lRussian ? QStringLiteral("%1 абсолютно бесплатный\nЕсли вам понравилась эта утилита, то вы "
                                "можете сделать пожертвование за мои труды")
                     .arg(ProjectInfo::Name)
               : QStringLiteral("%1 is absolutely free\nIf you like this tool, then you can make a "
                                "donation for my work")
                     .arg(ProjectInfo::Name));
  TextThanks = Place<TText>(this, "TextThanks", alBottom, {}, {8, 0, 8, 20});
  TextThanks->SetTextSettings(PanelText(TextThanks, Qt::AlignTrailing));
  TextThanks->setText(lRussian ? QStringLiteral("Спасибо за поддержку!")
                               : QStringLiteral("Thanks for support!"));
  TDock::Of(TextThanks)->SetHeight(TextThanks->sizeHint().height());

  LayoutDonateLinks = Place<QWidget>(this, "LayoutDonateLinks", alCenter, {158, 132});
  TextPatreon = DonateLink(LayoutDonateLinks, "TextPatreon", alMostTop, QStringLiteral("Patreon"),
                           ProjectInfo::DonatePatreon);
  TextPayPalUSD = DonateLink(LayoutDonateLinks, "TextPayPalUSD", alTop,
                             QStringLiteral("PayPal USD"), ProjectInfo::DonatePayPalUSD);
  TextPayPalEUR = DonateLink(LayoutDonateLinks, "TextPayPalEUR", alTop,
                             QStringLiteral("PayPal EUR"), ProjectInfo::DonatePayPalEUR);
  TextYooMoneyRUB = DonateLink(LayoutDonateLinks, "TextYooMoneyRUB", alTop,
                               QStringLiteral("YooMoney RUB"), ProjectInfo::DonateYooMoneyRUB);
}
