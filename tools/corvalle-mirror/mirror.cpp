#include "mirror.h"

#include <httplib.h>

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <algorithm>
#include <chrono>

namespace {

constexpr qint64 FullSpeedPiece = 64 * 1024;
constexpr std::chrono::milliseconds ThrottleStep(50);

std::string HttpDate(const QDateTime& aTime) {
  return QLocale::c()
      .toString(aTime.toUTC(), QStringLiteral("ddd, dd MMM yyyy hh:mm:ss 'GMT'"))
      .toStdString();
}

// What Windows would read as a separator, a drive or a stream is refused too.
bool IsPlainName(const QString& aPart) {
  return !aPart.isEmpty() && aPart != "." && aPart != ".." && !aPart.contains('\\') &&
         !aPart.contains(':') && !aPart.contains(QChar(0));
}

} // namespace

TMirror::TMirror(const QString& aFolder, qint64 aBytesPerSecond)
    : FRoot(QFileInfo(aFolder).canonicalFilePath()), FBytesPerSecond(aBytesPerSecond) {
  // HEAD requests reach this handler too; the library leaves their body out.
  FServer.Server().Get(".*", [this](const httplib::Request& aRequest,
                                    httplib::Response& aResponse) { Answer(aRequest, aResponse); });
}

std::pair<int, QString> TMirror::Resolve(const QString& aPath) const {
  if (FRoot.isEmpty())
    return {404, {}};
  if (!aPath.startsWith('/'))
    return {403, {}};
  const QString lRelative = aPath.mid(1);
  const QStringList lParts = lRelative.split('/');
  if (!std::all_of(lParts.cbegin(), lParts.cend(), IsPlainName))
    return {403, {}};
  const QFileInfo lFile(FRoot + '/' + lRelative);
  const QString lCanonical = lFile.canonicalFilePath();
  if (lCanonical.isEmpty() || !lFile.isFile())
    return {404, {}};
  // A link inside the folder must not lead out of it.
  if (!lCanonical.startsWith(FRoot + '/'))
    return {403, {}};
  return {200, lCanonical};
}

void TMirror::Answer(const httplib::Request& aRequest, httplib::Response& aResponse) {
  const auto [lStatus, lFilePath] = Resolve(QString::fromStdString(aRequest.path));
  auto lFile = std::make_shared<QFile>(lFilePath);
  if (lStatus != 200 || !lFile->open(QIODevice::ReadOnly)) {
    aResponse.status = lStatus != 200 ? lStatus : 404;
    return;
  }
  aResponse.set_header("Last-Modified", HttpDate(QFileInfo(*lFile).lastModified()));
  const qint64 lSize = lFile->size();
  if (lSize == 0) {
    aResponse.set_content("", "application/octet-stream");
    return;
  }
  aResponse.set_content_provider(
      size_t(lSize), "application/octet-stream",
      [this, lFile](size_t aOffset, size_t aLength, httplib::DataSink& aSink) {
        return SendPiece(*lFile, aOffset, aLength, aSink);
      });
}

// One piece of the body per call; at a byte rate, about a step's worth followed by the pause
// that keeps to the rate. A file that shrank under us ends the response short. (A stopping
// server asks for no further piece.)
bool TMirror::SendPiece(QFile& aFile, size_t aOffset, size_t aLength, httplib::DataSink& aSink) {
  const qint64 lPiece = FBytesPerSecond > 0
                            ? std::max<qint64>(1, FBytesPerSecond * ThrottleStep.count() / 1000)
                            : FullSpeedPiece;
  if (!aFile.seek(qint64(aOffset)))
    return false;
  const QByteArray lData = aFile.read(std::min(lPiece, qint64(aLength)));
  if (lData.isEmpty() || !aSink.write(lData.constData(), size_t(lData.size())))
    return false;
  if (FBytesPerSecond > 0)
    std::this_thread::sleep_for(std::chrono::milliseconds(lData.size() * 1000 / FBytesPerSecond));
  return true;
}
