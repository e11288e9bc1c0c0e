#include "http_response.h"

#include <QRegularExpression>

namespace {

const QStringList MonthNames = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
const QString MonthPattern = QStringLiteral("(?<month>") + MonthNames.join('|') + ')';
const QString TimePattern = QStringLiteral(R"((?<hour>\d{2}):(?<minute>\d{2}):(?<second>\d{2}))");
const QString DayNamePattern = QStringLiteral("(?:Mon|Tue|Wed|Thu|Fri|Sat|Sun)");

const QRegularExpression
    ImfFixdate(QStringLiteral(R"(^%1, (?<day>\d{2}) %2 (?<year>\d{4}) %3 GMT$)")
                   .arg(DayNamePattern, MonthPattern, TimePattern));
const QRegularExpression Rfc850Date(
    QStringLiteral(
        R"(^(?:Monday|Tuesday|Wednesday|Thursday|Friday|Saturday|Sunday), (?<day>\d{2})-%1-(?<year>\d{2}) %2 GMT$)")
        .arg(MonthPattern, TimePattern));
const QRegularExpression AsctimeDate(QStringLiteral(R"(^%1 %2 (?<day>[ \d]\d) %3 (?<year>\d{4})$)")
                                         .arg(DayNamePattern, MonthPattern, TimePattern));

// A two-digit year is the one with those digits nearest to now, at most 50 years ahead; a
// date read from an old server must not land a century off.
int FullYear(int aTwoDigits) {
  const int lThisYear = QDateTime::currentDateTimeUtc().date().year();
  const int lYear = lThisYear / 100 * 100 + aTwoDigits;
  if (lYear > lThisYear + 50)
    return lYear - 100;
  if (lYear <= lThisYear - 50)
    return lYear + 100;
  return lYear;
}

QDateTime DateOf(const QRegularExpressionMatch& aMatch) {
  const QString lYearText = aMatch.captured(u"year");
  const int lYear = lYearText.size() == 2 ? FullYear(lYearText.toInt()) : lYearText.toInt();
  const QDate lDate(lYear, int(MonthNames.indexOf(aMatch.captured(u"month"))) + 1,
                    aMatch.captured(u"day").trimmed().toInt());
  const QTime lTime(aMatch.captured(u"hour").toInt(), aMatch.captured(u"minute").toInt(),
                    aMatch.captured(u"second").toInt());
  if (!lDate.isValid() || !lTime.isValid())
    return {};
  return QDateTime(lDate, lTime, Qt::UTC);
}

} // namespace

QDateTime ParseHttpDate(const QString& aText) {
  const QString lText = aText.trimmed();
  for (const QRegularExpression* lForm : {&ImfFixdate, &Rfc850Date, &AsctimeDate}) {
    const QRegularExpressionMatch lMatch = lForm->match(lText);
    if (lMatch.hasMatch())
      return DateOf(lMatch);
  }
  return {};
}

QString THttpResponse::HeaderValue(const QString& aName) const {
  const QByteArray lName = aName.toLatin1();
  for (const QPair<QByteArray, QByteArray>& lHeader : Headers)
    if (lHeader.first.compare(lName, Qt::CaseInsensitive) == 0)
      return QString::fromLatin1(lHeader.second);
  return {};
}

// A time from the future is a server's clock or its file gone wrong. Taken as it stands it would
// make the local copy newer than anything the server sends later (a file system may even store
// it as some other year), so it counts as unknown; a day covers clocks that are merely off.
QDateTime THttpResponse::LastModified() const {
  const QDateTime lTime = ParseHttpDate(HeaderValue("Last-Modified"));
  return lTime <= QDateTime::currentDateTimeUtc().addDays(1) ? lTime : QDateTime();
}

qint64 THttpResponse::ContentLength() const {
  static const QRegularExpression lDigits(QStringLiteral(R"(^\d{1,18}$)"));
  const QString lValue = HeaderValue("Content-Length").trimmed();
  return lDigits.match(lValue).hasMatch() ? lValue.toLongLong() : -1;
}
