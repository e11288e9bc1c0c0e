// install_progress_10k: with the 10,000 updates of a search listed in the window, how long the
// program takes to handle one progress report of an installation job that names a new current
// update (the engine's step: the update's log line, its row found and shown as installing, the
// finished one's result).

#include "benchmark.h"
#include "listed_updates.h"

#include "app/form_main.h"
#include "app/program_units.h"
#include "platform/sim/simulated_platform.h"
#include "sim/machine.h"
#include "ui/lists/item_templates.h"
#include "ui/lists/list_box.h"
#include "ui/lists/update_and_history_rows.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <vector>

namespace {

// The installation runs through this many of the downloaded updates.
constexpr int InstalledCount = 41;
constexpr int WaitLimitMs = 120000;

QJsonObject Profile() {
  QJsonObject lProfile = ListedUpdatesProfile(10000);
  lProfile.insert("timing", QJsonObject{{"searchSeconds", 0}, {"installSecondsPerUpdate", 0.05}});
  return lProfile;
}

void WaitUntilIdle(const TFormMain& aForm) {
  QElapsedTimer lTimer;
  lTimer.start();
  do {
    QCoreApplication::processEvents();
    QThread::msleep(1);
    if (lTimer.elapsed() > WaitLimitMs)
      throw std::runtime_error("the window did not finish its work");
  } while (!aForm.LayoutStatus->isHidden());
}

// Answers the ids of the ticked rows, as the window reads them.
TUpdateIds TickDownloadedRows(TFormMain& aForm, TListBox* aList) {
  TUpdateIds lTicked;
  for (int i = 0; i < aList->Count() && int(lTicked.size()) < InstalledCount; ++i) {
    TListBoxItem* lRow = aList->ItemByIndex(i);
    if (lRow->StyleLookup() != item_update_style)
      continue;
    if (!aForm.Engine().Update({lRow->TagString()})->IsDownloaded())
      continue;
    lRow->SetIsChecked(true);
    lTicked.push_back({lRow->TagString()});
  }
  return lTicked;
}

// The start of the event that is being delivered: each report of the agent comes as one call
// event, which runs the engine's step and the window's showing of it.
class TEventStart : public QObject {
public:
  std::chrono::steady_clock::time_point Time;

protected:
  bool eventFilter(QObject*, QEvent* aEvent) override {
    if (aEvent->type() == QEvent::MetaCall)
      Time = std::chrono::steady_clock::now();
    return false;
  }
};

// The handling of installation progress, timed each time the job has moved on to another
// update: from the report's event to the end of the engine's handling of it, the window's
// included. The timing slot is connected after the engine's, so it runs last.
std::vector<double> TimeNewUpdateReports(TFormMain& aForm, const TUpdateIds& aIds) {
  std::vector<double> lTimes;
  TEventStart lStart;
  qApp->installEventFilter(&lStart);
  int lLastIndex = -1;
  const QMetaObject::Connection lTiming = QObject::connect(
      &aForm.Engine().Agent(), &TWindowsUpdate::InstallationProgressChanged,
      [&](const auto& aJob, auto) {
        const auto lEnd = std::chrono::steady_clock::now();
        const std::shared_ptr<IInstallationProgress> lProgress = aJob->GetProgress();
        const int lIndex = lProgress ? lProgress->CurrentUpdateIndex() : lLastIndex;
        if (lIndex != lLastIndex)
          lTimes.push_back(std::chrono::duration<double, std::milli>(lEnd - lStart.Time).count());
        lLastIndex = lIndex;
      });
  aForm.Engine().Install(aIds);
  WaitUntilIdle(aForm);
  QObject::disconnect(lTiming);
  qApp->removeEventFilter(&lStart);
  return lTimes;
}

double Median(std::vector<double> aValues) {
  if (aValues.empty())
    throw std::runtime_error("the installation reported no progress");
  std::nth_element(aValues.begin(), aValues.begin() + aValues.size() / 2, aValues.end());
  return aValues[aValues.size() / 2];
}

} // namespace

double InstallProgress10kMs() {
  QTemporaryDir lFolder;
  if (!lFolder.isValid())
    throw std::runtime_error("no temporary folder");
  const QString lPreviousFolder = QDir::currentPath();
  QDir::setCurrent(lFolder.path());
  SetPlatform(std::make_unique<TSimulatedPlatform>(
      sim::TMachine::Create(lFolder.filePath("machine"), Profile())));
  std::vector<double> lTimes;
  {
    TFormMain lForm({QStringLiteral("corvalle")});
    lForm.show();
    lForm.Engine().Search();
    WaitUntilIdle(lForm);
    lTimes = TimeNewUpdateReports(lForm, TickDownloadedRows(lForm, lForm.ListBoxWindowsUpdate));
  }
  FinalizeUnits();
  SetPlatform(nullptr);
  QDir::setCurrent(lPreviousFolder);
  std::fprintf(stderr, "install_progress_10k: %zu reports of a new current update\n",
               lTimes.size());
  return Median(lTimes);
}
