#pragma once

#include <QDesktopServices>
#include <QObject>
#include <QStringList>
#include <QUrl>

// Takes the addresses that would go to the browser or any other handler of these schemes.
class TAddressCatcher : public QObject {
  Q_OBJECT

public:
  TAddressCatcher() {
    for (const QString& lScheme : Schemes())
      QDesktopServices::setUrlHandler(lScheme, this, "Open");
  }
  ~TAddressCatcher() override {
    for (const QString& lScheme : Schemes())
      QDesktopServices::unsetUrlHandler(lScheme);
  }

  QStringList Opened;

public slots:
  void Open(const QUrl& aUrl) { Opened.append(aUrl.toString()); }

private:
  static QStringList Schemes() { return {"http", "https", "file", "ftp", "mailto"}; }
};
