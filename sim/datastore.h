#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <mutex>

struct sqlite3;
struct sqlite3_stmt;

namespace sim {

// One prepared SQLite statement. Bind the parameters (1-based), then Step() through the rows.
class TStatement {
public:
  TStatement(sqlite3* aDatabase, const char* aSql);
  ~TStatement();
  TStatement(const TStatement&) = delete;
  TStatement& operator=(const TStatement&) = delete;

  TStatement& Bind(int aIndex, const QString& aText);
  TStatement& Bind(int aIndex, qint64 aNumber);
  TStatement& Bind(int aIndex, const QByteArray& aBlob);
  // True while a row is ready; throws EMachineError on failure.
  bool Step();
  // Runs the statement to its end.
  void Run();

  QString Text(int aColumn) const;
  qint64 Integer(int aColumn) const;
  QByteArray Blob(int aColumn) const;

private:
  void Check(int aCode) const;

  sqlite3* FDatabase;
  sqlite3_stmt* FStatement = nullptr;
};

// The machine's datastore: one SQLite file whose schema version lives in user_version. Every
// change runs as one transaction, so a process killed in the middle of it leaves the machine as
// it was before or after the change. The datastore is shared by the program's threads: one
// access at a time, nested accesses join the outer transaction.
class TDatastore {
public:
  static constexpr int SchemaVersion = 3;

  // Opens (or creates) the datastore; one of an older schema is brought up to this one. Throws
  // EMachineError naming the file when it can't be opened, isn't a datastore, or comes from a
  // newer schema.
  explicit TDatastore(const QString& aFilePath);
  ~TDatastore();
  TDatastore(const TDatastore&) = delete;
  TDatastore& operator=(const TDatastore&) = delete;

  const QString& FilePath() const { return FFilePath; }
  // True while the file holds no machine: its tables are made with the first change, which is
  // to bring its whole content.
  bool IsNew() const { return FIsNew; }

  // Runs aWork inside one transaction: a write transaction for Change, a read for Read. A throw
  // from aWork rolls the whole change back and is passed on.
  void Change(const std::function<void()>& aWork);
  void Read(const std::function<void()>& aWork) const;

  // For use inside Change or Read.
  TStatement Prepare(const char* aSql) const { return TStatement(FDatabase, aSql); }
  void Execute(const char* aSql) const;

private:
  void Transact(const char* aBegin, const std::function<void()>& aWork) const;
  int StoredVersion() const;
  void RequireNoTables() const;
  void UpgradeSchema() const;

  QString FFilePath;
  sqlite3* FDatabase = nullptr;
  bool FIsNew = false;
  mutable std::recursive_mutex FMutex;
  mutable int FDepth = 0;
};

} // namespace sim
