#include "web_address.h"

#include "lang/language_table.h"
#include "lang/text_keys.h"
#include "list_rows.h"
#include "ui/controls/desktop_services.h"

#include <QUrl>

namespace {

bool IsWebAddress(const QUrl& aUrl) {
  const bool lWeb = aUrl.scheme().compare(QLatin1String("http"), Qt::CaseInsensitive) == 0 ||
                    aUrl.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
  return aUrl.isValid() && lWeb && !aUrl.host().isEmpty();
}

} // namespace

void OpenWebAddress(const QString& aAddress) {
  if (IsWebAddress(QUrl(aAddress, QUrl::StrictMode)) && DesktopServices::OpenAddress(aAddress))
    return;
  if (IListHost* lHost = ListHost())
    lHost->AddLogLine(TLanguage::FormatLangValue(txt_Log_CouldNotOpen, aAddress));
}
