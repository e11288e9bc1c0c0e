#include "engine_fixture.h"

#include "engine/program_folders.h"
#include "engine/worker_task.h"
#include "lang/language_table.h"

#include <QDir>
#include <QJsonArray>
#include <QLocale>
#include <QTest>

namespace {

QString StateName(TEngineState aState) {
  switch (aState) {
  case esIdle:
    return QStringLiteral("idle");
  case esSearching:
    return QStringLiteral("searching");
  case esDownloading:
    return QStringLiteral("downloading");
  case esInstalling:
    return QStringLiteral("installing");
  case esUninstalling:
    return QStringLiteral("uninstalling");
  }
  return QString();
}

QString ListsName(TListsContent aContent) {
  switch (aContent) {
  case lcNotSearched:
    return QStringLiteral("lists not searched");
  case lcSearching:
    return QStringLiteral("lists searching");
  case lcSearchFailed:
    return QStringLiteral("lists failed");
  case lcSearchResult:
    return QStringLiteral("lists result");
  }
  return QString();
}

QString ListName(TUpdateCollectionType aList) {
  switch (aList) {
  case uctWindowsUpdate:
    return QStringLiteral("Windows Update");
  case uctInstalled:
    return QStringLiteral("Installed");
  case uctHidden:
    return QStringLiteral("Hidden");
  }
  return QString();
}

const QStringList StateNames{"idle",        "idle while work runs", "searching",
                             "downloading", "installing",           "uninstalling"};

} // namespace

QStringList TEngineEvents::Only(const QStringList& aKinds, int aFrom) const {
  QStringList lNames;
  for (const QString& lName : Names.mid(aFrom))
    if (aKinds.contains(lName))
      lNames << lName;
  return lNames;
}

QStringList TEngineEvents::States(int aFrom) const {
  return Only(StateNames, aFrom);
}

TEngineFixture::TEngineFixture(const QJsonObject& aChanges, const QString& aProfileName)
    : FPreviousFolder(QDir::currentPath()), FMachine(aChanges, aProfileName) {
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  QDir::setCurrent(FFolder.path());
  TLanguage::Initialize();
  FEngine = std::make_unique<TUpdateEngine>();
  Record();
  FEngine->Agent().OfflineCataloguePath =
      QDir(QDir::current().filePath(folder_offline)).filePath(file_offline_catalogue);
  FStarted = FEngine->Start();
}

TEngineFixture::~TEngineFixture() {
  FEngine.reset();
  TWorkerTask::WaitForAll();
  TLanguage::Finalize();
  QDir::setCurrent(FPreviousFolder);
}

void TEngineFixture::Record() {
  TUpdateEngine* lEngine = FEngine.get();
  const auto lName = [this](const QString& aName) {
    return [this, aName] { Events.Names << aName; };
  };
  QObject::connect(lEngine, &TUpdateEngine::StateChanged, [this](TEngineState aState) {
    Events.Names << (aState == esIdle && WorkRuns() ? QStringLiteral("idle while work runs")
                                                    : StateName(aState));
  });
  QObject::connect(lEngine, &TUpdateEngine::ListsChanged,
                   [this](TListsContent aContent) { Events.Names << ListsName(aContent); });
  QObject::connect(
      lEngine, &TUpdateEngine::UpdateChanged,
      [this](const TUpdateProgress& aProgress) { Events.Updates.push_back(aProgress); });
  QObject::connect(lEngine, &TUpdateEngine::ProgressChanged,
                   [this](const TJobProgress& aProgress) { Events.Progress.push_back(aProgress); });
  QObject::connect(lEngine, &TUpdateEngine::UpdateMoved,
                   [this](const auto&, TUpdateCollectionType, TUpdateCollectionType aTo) {
                     Events.Names << QStringLiteral("moved to ") + ListName(aTo);
                   });
  QObject::connect(lEngine, &TUpdateEngine::FileOffered, [this](const TOfferedFile& aFile) {
    Events.Names << QStringLiteral("file offered");
    Events.Files.push_back(aFile);
  });
  QObject::connect(lEngine, &TUpdateEngine::HistoryChanged, [this] { ++Events.HistoryChanges; });
  QObject::connect(lEngine, &TUpdateEngine::ServicesChanged, lName("services"));
  QObject::connect(lEngine, &TUpdateEngine::RestartQuestionAsked,
                   [this](TRestartQuestion aQuestion) {
                     Events.Names << (aQuestion == rqSearchAfterDecline
                                          ? QStringLiteral("restart asked")
                                          : QStringLiteral("restart asked, idle after decline"));
                   });
  QObject::connect(lEngine, &TUpdateEngine::RestartPostponed, lName("restart postponed"));
  QObject::connect(lEngine, &TUpdateEngine::TaskEnded, lName("task ended"));
}

bool TEngineFixture::WorkRuns() const {
  return FEngine->IsTaskRunning() || FEngine->Agent().IsJobRunning() ||
         FEngine->Downloader().IsBusy();
}

QStringList TEngineFixture::LogTexts(int aFrom) const {
  QStringList lTexts;
  const std::vector<TLogLine>& lLines = FEngine->Log().Lines();
  for (size_t i = size_t(aFrom); i < lLines.size(); ++i)
    lTexts << lLines[i].Text;
  return lTexts;
}

bool TEngineFixture::WaitUntil(const std::function<bool()>& aCondition) const {
  return QTest::qWaitFor(aCondition, WaitLimit);
}

bool TEngineFixture::WaitForIdle() const {
  return WaitUntil([this] { return !FEngine->IsBusy() && !FEngine->IsTaskRunning(); });
}

bool TEngineFixture::WaitForRestartQuestion(int aCount) const {
  return WaitUntil([this, aCount] {
    return Events.Names.filter(QStringLiteral("restart asked")).size() >= aCount;
  });
}

bool TEngineFixture::Search() {
  FEngine->Search();
  return WaitForIdle() && FEngine->ListsContent() == lcSearchResult;
}

QStringList TEngineFixture::StoredIds(const QString& aFlag) {
  QStringList lIds;
  for (const QJsonValue lUpdate : FMachine.Machine().State().value("updates").toArray())
    if (lUpdate[aFlag].toBool())
      lIds << lUpdate["id"].toString();
  return lIds;
}

QStringList TEngineFixture::HistoryIds() {
  QStringList lIds;
  for (const QJsonValue lEntry : FMachine.Machine().State().value("history").toArray())
    lIds << lEntry["updateId"].toString();
  return lIds;
}

bool TEngineFixture::RestartPending() {
  return FMachine.Machine().FactField("agent", "rebootRequired").toBool();
}
