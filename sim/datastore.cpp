#include "datastore.h"

#include "machine_error.h"

#include <iterator>
#include <sqlite3.h>

namespace sim {

namespace {

// What each schema version adds to the one before it: step i takes a datastore from version i to
// i + 1. A datastore of an older version gets the steps it lacks when it is opened.
const char* const SchemaSteps[] = {R"sql(
CREATE TABLE facts(
  section TEXT PRIMARY KEY,
  document TEXT NOT NULL);
CREATE TABLE services(
  ordinal INTEGER PRIMARY KEY AUTOINCREMENT,
  id TEXT NOT NULL UNIQUE,
  document TEXT NOT NULL);
CREATE TABLE updates(
  ordinal INTEGER PRIMARY KEY AUTOINCREMENT,
  id TEXT NOT NULL UNIQUE,
  revision INTEGER NOT NULL,
  type INTEGER NOT NULL,
  deployment_action INTEGER NOT NULL,
  browse_only INTEGER NOT NULL,
  auto_select INTEGER NOT NULL,
  superseded INTEGER NOT NULL,
  services TEXT NOT NULL,
  category_ids TEXT NOT NULL,
  title TEXT NOT NULL,
  document TEXT NOT NULL);
CREATE TABLE update_state(
  id TEXT PRIMARY KEY REFERENCES updates(id) ON DELETE CASCADE,
  installed INTEGER NOT NULL,
  hidden INTEGER NOT NULL,
  downloaded INTEGER NOT NULL,
  eula_accepted INTEGER NOT NULL,
  download_again_once INTEGER NOT NULL,
  reboot_required INTEGER NOT NULL DEFAULT 0);
CREATE TABLE history(
  ordinal INTEGER PRIMARY KEY AUTOINCREMENT,
  date TEXT NOT NULL,
  document TEXT NOT NULL);
CREATE TABLE registry_keys(
  path_key TEXT PRIMARY KEY,
  path TEXT NOT NULL);
CREATE TABLE registry_values(
  ordinal INTEGER PRIMARY KEY AUTOINCREMENT,
  key_path_key TEXT NOT NULL REFERENCES registry_keys(path_key) ON DELETE CASCADE,
  name_key TEXT NOT NULL,
  name TEXT NOT NULL,
  type INTEGER NOT NULL,
  data BLOB NOT NULL,
  UNIQUE(key_path_key, name_key));
)sql",
                                   R"sql(
CREATE TABLE installation_claim(
  machine INTEGER PRIMARY KEY CHECK (machine = 1),
  process_id INTEGER NOT NULL,
  job TEXT NOT NULL);
)sql",
                                   R"sql(
CREATE TABLE scheduled_tasks(
  name TEXT PRIMARY KEY,
  program TEXT NOT NULL,
  arguments TEXT NOT NULL,
  working_folder TEXT NOT NULL,
  state TEXT NOT NULL,
  last_result INTEGER,
  process_id INTEGER);
)sql"};
static_assert(std::size(SchemaSteps) == TDatastore::SchemaVersion);

} // namespace

TStatement::TStatement(sqlite3* aDatabase, const char* aSql) : FDatabase(aDatabase) {
  Check(sqlite3_prepare_v2(FDatabase, aSql, -1, &FStatement, nullptr));
}

TStatement::~TStatement() {
  sqlite3_finalize(FStatement);
}

void TStatement::Check(int aCode) const {
  if (aCode != SQLITE_OK && aCode != SQLITE_ROW && aCode != SQLITE_DONE)
    throw EMachineError(
        QStringLiteral("%1: %2").arg(QString::fromUtf8(sqlite3_db_filename(FDatabase, "main")),
                                     QString::fromUtf8(sqlite3_errmsg(FDatabase))));
}

TStatement& TStatement::Bind(int aIndex, const QString& aText) {
  const QByteArray lUtf8 = aText.toUtf8();
  Check(sqlite3_bind_text(FStatement, aIndex, lUtf8.constData(), int(lUtf8.size()),
                          SQLITE_TRANSIENT));
  return *this;
}

TStatement& TStatement::Bind(int aIndex, qint64 aNumber) {
  Check(sqlite3_bind_int64(FStatement, aIndex, aNumber));
  return *this;
}

TStatement& TStatement::Bind(int aIndex, const QByteArray& aBlob) {
  // An empty blob must still be a blob, not NULL.
  Check(sqlite3_bind_blob(FStatement, aIndex, aBlob.isEmpty() ? "" : aBlob.constData(),
                          int(aBlob.size()), SQLITE_TRANSIENT));
  return *this;
}

bool TStatement::Step() {
  const int lCode = sqlite3_step(FStatement);
  Check(lCode);
  return lCode == SQLITE_ROW;
}

void TStatement::Run() {
  while (Step()) {
  }
}

QString TStatement::Text(int aColumn) const {
  return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(FStatement, aColumn)),
                           sqlite3_column_bytes(FStatement, aColumn));
}

qint64 TStatement::Integer(int aColumn) const {
  return sqlite3_column_int64(FStatement, aColumn);
}

QByteArray TStatement::Blob(int aColumn) const {
  const void* lData = sqlite3_column_blob(FStatement, aColumn);
  return QByteArray(static_cast<const char*>(lData), sqlite3_column_bytes(FStatement, aColumn));
}

TDatastore::TDatastore(const QString& aFilePath) : FFilePath(aFilePath) {
  const int lOpened =
      sqlite3_open_v2(aFilePath.toUtf8().constData(), &FDatabase,
                      SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr);
  if (lOpened != SQLITE_OK) {
    const QString lWhy = FDatabase ? QString::fromUtf8(sqlite3_errmsg(FDatabase)) : QString();
    sqlite3_close(FDatabase);
    throw EMachineError(QStringLiteral("%1: can't be opened: %2").arg(aFilePath, lWhy));
  }
  try {
    sqlite3_busy_timeout(FDatabase, 10000);
    Execute("PRAGMA foreign_keys = ON");
    Execute("PRAGMA journal_mode = WAL");
    Execute("PRAGMA synchronous = NORMAL");
    int lStored = 0;
    Read([&] {
      lStored = StoredVersion();
      if (lStored > SchemaVersion)
        throw EMachineError(
            QStringLiteral("%1: the datastore has schema version %2, newer than this program's %3; "
                           "it was left as it is")
                .arg(FFilePath)
                .arg(lStored)
                .arg(SchemaVersion));
      if (lStored == 0)
        RequireNoTables();
    });
    FIsNew = lStored == 0;
    if (!FIsNew && lStored < SchemaVersion)
      Transact("BEGIN IMMEDIATE", [this] { UpgradeSchema(); });
  } catch (const EMachineError& lError) {
    sqlite3_close(FDatabase);
    const QString lMessage = lError.Message();
    throw EMachineError(
        lMessage.startsWith(FFilePath)
            ? lMessage
            : QStringLiteral("%1: is not a machine datastore: %2").arg(FFilePath, lMessage));
  }
}

TDatastore::~TDatastore() {
  sqlite3_close(FDatabase);
}

int TDatastore::StoredVersion() const {
  TStatement lVersion = Prepare("PRAGMA user_version");
  lVersion.Step();
  return int(lVersion.Integer(0));
}

void TDatastore::RequireNoTables() const {
  TStatement lTables = Prepare("SELECT count(*) FROM sqlite_master");
  lTables.Step();
  if (lTables.Integer(0) != 0)
    throw EMachineError(QStringLiteral("%1: holds tables but no schema version").arg(FFilePath));
}

// Adds the steps the stored version lacks: all of them to a new file. Another process may have
// done so since this one looked; nothing is made twice.
void TDatastore::UpgradeSchema() const {
  const int lStored = StoredVersion();
  if (lStored >= SchemaVersion)
    return;
  if (lStored == 0)
    RequireNoTables();
  for (int lStep = lStored; lStep < SchemaVersion; ++lStep)
    Execute(SchemaSteps[lStep]);
  Execute(QStringLiteral("PRAGMA user_version = %1").arg(SchemaVersion).toUtf8().constData());
}

void TDatastore::Execute(const char* aSql) const {
  char* lError = nullptr;
  if (sqlite3_exec(FDatabase, aSql, nullptr, nullptr, &lError) != SQLITE_OK) {
    const QString lMessage = QString::fromUtf8(lError ? lError : sqlite3_errmsg(FDatabase));
    sqlite3_free(lError);
    throw EMachineError(QStringLiteral("%1: %2").arg(FFilePath, lMessage));
  }
}

void TDatastore::Transact(const char* aBegin, const std::function<void()>& aWork) const {
  std::lock_guard lLock(FMutex);
  if (FDepth > 0) {
    aWork();
    return;
  }
  Execute(aBegin);
  ++FDepth;
  try {
    aWork();
    --FDepth;
    Execute("COMMIT");
  } catch (...) {
    FDepth = 0;
    sqlite3_exec(FDatabase, "ROLLBACK", nullptr, nullptr, nullptr);
    throw;
  }
}

void TDatastore::Change(const std::function<void()>& aWork) {
  std::lock_guard lLock(FMutex);
  // A new file gets its tables in the same transaction as its first content, so that a process
  // killed in between leaves a file without a machine rather than a machine without content.
  const bool lFirst = FIsNew && FDepth == 0;
  Transact("BEGIN IMMEDIATE", [&] {
    if (lFirst)
      UpgradeSchema();
    aWork();
  });
  if (lFirst)
    FIsNew = false;
}

void TDatastore::Read(const std::function<void()>& aWork) const {
  Transact("BEGIN", aWork);
}

} // namespace sim
