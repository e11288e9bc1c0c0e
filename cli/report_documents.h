#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QStringList>
#include <vector>

// A result document of corvalle-cli (schema_version 1) read back for the fleet report, with the
// keys the report reads checked.
struct TResultDocument {
  QString File;
  QJsonObject Json;
  QString Host;
  QString Verb;
  QDateTime Started;
  QDateTime Finished;

  // A run of install that changed or could change the machine: what a host's state comes from.
  bool IsInstallation() const;
};

// A file the report could not use, and why, in one line.
struct TRefusedDocument {
  QString File;
  QString Reason;
};

struct TReadDocuments {
  std::vector<TResultDocument> Documents;
  std::vector<TRefusedDocument> Refused;
};

// aPaths: result files, and folders whose *.json files are read (by name). A path that is
// missing, a file that is no result document of schema_version 1, or one that lacks a key the
// report reads is refused; the others are read.
TReadDocuments ReadResultDocuments(const QStringList& aPaths);
