#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>

// What a server answered to a transfer: its status line and its header fields as they came.
struct THttpResponse {
  int StatusCode = 0;
  QString StatusText;
  QList<QPair<QByteArray, QByteArray>> Headers;

  // The value of the first field of that name (names ignore case); empty when there is none.
  QString HeaderValue(const QString& aName) const;
  // Last-Modified as an HTTP date in UTC; invalid when absent, not a date, or more than a day
  // ahead of this machine's clock.
  QDateTime LastModified() const;
  // Content-Length; -1 when absent or not a byte count.
  qint64 ContentLength() const;
};

// An HTTP date in any of the three forms HTTP allows (IMF-fixdate, RFC 850, asctime), always in
// UTC; an invalid QDateTime when the text is none of them.
QDateTime ParseHttpDate(const QString& aText);
