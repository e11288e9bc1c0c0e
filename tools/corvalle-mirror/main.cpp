// corvalle-mirror: serves a folder over HTTP on loopback, in place of the update download server,
// while the program runs against a simulated machine.
#include "mirror.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>
#include <csignal>
#include <cstdio>
#include <optional>
#include <pthread.h>

namespace {

const char* const Usage =
    "usage: corvalle-mirror DIR [--port N] [--bytes-per-second N]\n"
    "  serves the files of DIR on 127.0.0.1 and prints the port on the first line;\n"
    "  --port 0 (the default) takes any free port, --bytes-per-second 0 (the default)\n"
    "  sends at full speed\n";

constexpr qint64 MaximumRate = qint64(1) << 40;

struct TOptions {
  QString Folder;
  int Port = 0;
  qint64 BytesPerSecond = 0;
};

// A number as the command line gives it: digits only, at most aMaximum.
std::optional<qint64> Number(const QString& aText, qint64 aMaximum) {
  static const QRegularExpression lDigits(QStringLiteral("^[0-9]{1,18}$"));
  if (!lDigits.match(aText).hasMatch() || aText.toLongLong() > aMaximum)
    return std::nullopt;
  return aText.toLongLong();
}

std::optional<TOptions> ParseOptions(const QStringList& aArguments) {
  if (aArguments.size() % 2 == 0 || aArguments[0].startsWith("--"))
    return std::nullopt;
  TOptions lOptions{aArguments[0]};
  for (qsizetype i = 1; i < aArguments.size(); i += 2) {
    const bool lIsPort = aArguments[i] == "--port";
    if (!lIsPort && aArguments[i] != "--bytes-per-second")
      return std::nullopt;
    const std::optional<qint64> lValue = Number(aArguments[i + 1], lIsPort ? 65535 : MaximumRate);
    if (!lValue)
      return std::nullopt;
    if (lIsPort)
      lOptions.Port = int(*lValue);
    else
      lOptions.BytesPerSecond = *lValue;
  }
  return lOptions;
}

} // namespace

int main(int argc, char* argv[]) {
  QStringList lArguments;
  for (int i = 1; i < argc; ++i)
    lArguments << QString::fromLocal8Bit(argv[i]);
  const std::optional<TOptions> lOptions = ParseOptions(lArguments);
  if (!lOptions) {
    std::fputs(Usage, stderr);
    return 2;
  }
  if (!QFileInfo(lOptions->Folder).isDir()) {
    std::fprintf(stderr, "corvalle-mirror: %s is not a folder\n", qPrintable(lOptions->Folder));
    return 1;
  }

  // SIGINT and SIGTERM are blocked before any thread starts, so that all of the server's threads
  // inherit the block and only sigwait below takes them.
  sigset_t lStopSignals;
  sigemptyset(&lStopSignals);
  sigaddset(&lStopSignals, SIGINT);
  sigaddset(&lStopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &lStopSignals, nullptr);

  TMirror lMirror(lOptions->Folder, lOptions->BytesPerSecond);
  const int lPort = lMirror.Start(lOptions->Port);
  if (lPort < 0) {
    std::fprintf(stderr, "corvalle-mirror: cannot listen on 127.0.0.1:%d\n", lOptions->Port);
    return 1;
  }
  std::printf("%d\n", lPort);
  std::fflush(stdout);
  std::fprintf(stderr, "corvalle-mirror: serving %s at http://127.0.0.1:%d\n",
               qPrintable(lOptions->Folder), lPort);

  int lSignal = 0;
  sigwait(&lStopSignals, &lSignal);
  lMirror.Stop();
  std::fprintf(stderr, "corvalle-mirror: stopped\n");
  return 0;
}
