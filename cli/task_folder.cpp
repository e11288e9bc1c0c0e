/*
 * Handles a scheduled run's side of the task folder. TakeOutput sends stdout and stderr into the
 * folder's files, StopOnRequest polls for the stop file on the run's event loop, and WriteResult
 * flushes the streams and then writes result.json in one replace.
 */
#include "cli/task_folder.h"

#include "cli/cli_result.h"
#include "cli/cli_run.h"

#include <QFile>
#include <QJsonDocument>
#include <QSaveFile>
#include <QTimer>
#include <cstdio>

namespace {

// How often the task's run looks for the caller's request to stop.
constexpr int StopCheckMs = 250;

bool Redirect(std::FILE* aStream, const QString& aFilePath) {
  return std::freopen(QFile::encodeName(aFilePath).constData(), "w", aStream) != nullptr;
}

} // namespace

bool TTaskFolder::TakeOutput() const {
  if (!Redirect(stdout, OutputFile()) || !Redirect(stderr, ProgressFile()))
    return false;
  // stderr is made unbuffered so each progress line reaches the file at once for the caller to
  // read.
  std::setvbuf(stderr, nullptr, _IONBF, 0);
  return true;
}

void TTaskFolder::StopOnRequest(TCliRun& aRun) const {
  auto* lTimer = new QTimer(&aRun);
  // The timer is a child of the run, so it is deleted with it. It stops at the first sighting of
  // the stop file, so Interrupt is called once.
  QObject::connect(lTimer, &QTimer::timeout, &aRun, [lStopFile = StopFile(), lTimer, &aRun] {
    if (!QFile::exists(lStopFile))
      return;
    lTimer->stop();
    aRun.Interrupt();
  });
  lTimer->start(StopCheckMs);
}

void TTaskFolder::WriteResult(const TCliResult& aResult) const {
  std::fflush(stdout);
  std::fflush(stderr);
  // QSaveFile writes a temporary file and puts it in place on commit, so a reader never sees a
  // half-written result. The flushes above make output and progress complete before it appears. If
  // open fails, no result is written.
  QSaveFile lFile(ResultFile());
  if (lFile.open(QIODevice::WriteOnly)) {
    lFile.write(QJsonDocument(ResultToJson(aResult)).toJson());
    lFile.commit();
  }
}
