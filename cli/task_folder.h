#pragma once

#include <QDir>
#include <QString>

class TCliRun;
struct TCliResult;

// The folder a scheduled task's run shares with the command line that started it, one per run
// in a private folder of the program's data: what the run prints on stdout and on stderr, its
// result (written last, so that it also says the run is over), and the caller's request to stop.
class TTaskFolder {
public:
  explicit TTaskFolder(const QString& aPath) : FDir(aPath) {}

  QString Path() const { return FDir.path(); }
  QString OutputFile() const { return FDir.filePath(QStringLiteral("output")); }
  QString ProgressFile() const { return FDir.filePath(QStringLiteral("progress")); }
  QString ResultFile() const { return FDir.filePath(QStringLiteral("result.json")); }
  QString StopFile() const { return FDir.filePath(QStringLiteral("stop")); }
  QString OwnerLockFile() const { return FDir.filePath(QStringLiteral("owner.lock")); }

  // The task's side. What the run prints goes into the folder from now on.
  bool TakeOutput() const;
  // aRun is interrupted, as by Ctrl+C, once the caller asks it to stop.
  void StopOnRequest(TCliRun& aRun) const;
  // The run's result as its JSON document; the end of the run for the caller.
  void WriteResult(const TCliResult& aResult) const;

private:
  QDir FDir;
};
