// list_build: the Windows Update list of 10,000 updates in 40 categories, and of 100,000, as a
// search's result fills it: how long building it takes, how much faster that is than giving
// every row a widget tree of its own (10,000 only), how long one filter keystroke takes on it,
// and the process's memory with it.

#include "benchmark.h"
#include "listed_updates.h"
#include "process_memory.h"

#include "engine/agent_facade.h"
#include "lang/built_in_texts.h"
#include "platform/sim/simulated_platform.h"
#include "sim/machine.h"
#include "ui/lists/list_box.h"
#include "ui/lists/list_item_view.h"
#include "ui/lists/list_rows.h"
#include "ui/lists/update_and_history_rows.h"

#include <QApplication>
#include <QEventLoop>
#include <QListWidget>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <limits>
#include <map>
#include <stdexcept>

namespace {

constexpr QSize ListSize(940, 700);
// Our build and the filter are short enough to run a few times, and the fastest run counts: it is
// the one least disturbed by whatever else the machine does. The baseline runs once.
constexpr int Runs = 5;
// Widgets post events as they are made, and every event posted is compared with all those still
// waiting; the baseline lets them be handled every so many rows rather than pile up.
constexpr int BaselineRowsPerTurn = 100;
// A widget tree for every one of more rows than this would take minutes and gigabytes.
constexpr int BaselineLimit = 10000;

template <class TWork> double Milliseconds(TWork aWork) {
  const auto lStart = std::chrono::steady_clock::now();
  aWork();
  // Until the list is ready to paint: what the build posted has been handled.
  QCoreApplication::processEvents();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - lStart)
      .count();
}

std::shared_ptr<IUpdateCollection> SearchedUpdates(TWindowsUpdate& aFacade) {
  QEventLoop lLoop;
  QObject::connect(&aFacade, &TWindowsUpdate::SearchCompleted, &lLoop, &QEventLoop::quit);
  if (aFacade.InitializeAPI(QStringLiteral("Corvalle")) != 0 || aFacade.SearchUpdates() != 0)
    throw std::runtime_error("the simulated agent did not search");
  lLoop.exec();
  return aFacade.GetUpdateCollection(uctWindowsUpdate);
}

// The same rows in the same order, each with a widget tree of its own, in a list that lays out
// every one. The rows are put in order first, as ours are: inserting rows with widgets in the
// middle of a list view would make the baseline slower than it need be.
void BuildBaseline(QListWidget& aList, const std::shared_ptr<IUpdateCollection>& aUpdates,
                   std::vector<std::unique_ptr<TListBoxItem>>& aRows) {
  std::vector<std::vector<std::unique_ptr<TListBoxItem>>> lGroups;
  QHash<QString, size_t> lIndexes;
  for (int i = 0; i < aUpdates->Count(); ++i) {
    const std::shared_ptr<IUpdate> lUpdate = aUpdates->Item(i);
    const QString lGroupId = GetGroupId(lUpdate);
    if (!lIndexes.contains(lGroupId)) {
      lIndexes.insert(lGroupId, lGroups.size());
      lGroups.emplace_back().push_back(NewUpdateGroupHeader(lGroupId, GetGroupTitle(lUpdate)));
    }
    std::vector<std::unique_ptr<TListBoxItem>>& lGroup = lGroups[lIndexes.value(lGroupId)];
    lGroup.insert(lGroup.begin() + 1, NewUpdateRow(lUpdate, lGroupId));
  }
  for (auto& lGroup : lGroups) {
    for (std::unique_ptr<TListBoxItem>& lRow : lGroup) {
      if (aRows.size() % BaselineRowsPerTurn == 0)
        QCoreApplication::sendPostedEvents();
      auto* lEntry = new QListWidgetItem(&aList);
      lEntry->setSizeHint(QSize(ListSize.width(), int(lRow->Height())));
      auto* lView = new TListItemView(lRow->StyleLookup(), nullptr);
      lView->Bind(lRow.get());
      aList.setItemWidget(lEntry, lView);
      aRows.push_back(std::move(lRow));
    }
  }
}

// Types the texts into the filter in turn, as many times as a build runs; each text's fastest
// time counts, and the slowest of those is the answer.
double SlowestKeystrokeMs(TListBox& aList, const std::vector<const char*>& aTyping) {
  std::vector<double> lKeystrokes(aTyping.size(), std::numeric_limits<double>::max());
  for (int i = 0; i < Runs; ++i) {
    for (size_t lKey = 0; lKey < aTyping.size(); ++lKey)
      lKeystrokes[lKey] =
          std::min(lKeystrokes[lKey],
                   Milliseconds([&] { ApplyFilter(&aList, QLatin1String(aTyping[lKey])); }));
  }
  return *std::max_element(lKeystrokes.begin(), lKeystrokes.end());
}

double BaselineMs(const std::shared_ptr<IUpdateCollection>& aUpdates) {
  QListWidget lBaseline;
  lBaseline.resize(ListSize);
  lBaseline.show();
  std::vector<std::unique_ptr<TListBoxItem>> lRows;
  return Milliseconds([&] { BuildBaseline(lBaseline, aUpdates, lRows); });
}

struct TListRun {
  double BuildMs = 0;
  double BaselineMs = 0;
  double KeystrokeMs = 0;
  double NarrowingMs = 0;
  double ResidentMb = 0;
  // The process before the list is built.
  double EmptyMb = 0;
  double BytesPerRow = 0;
};

TListRun RunOnce(int aCount) {
  QTemporaryDir lFolder;
  if (!lFolder.isValid())
    throw std::runtime_error("no temporary folder");
  AddDefaultTexts();
  SetPlatform(std::make_unique<TSimulatedPlatform>(
      sim::TMachine::Create(lFolder.filePath("machine"), ListedUpdatesProfile(aCount))));
  ProcessMemory::RestartPeak();
  TListRun lRun;
  lRun.EmptyMb = ProcessMemory::PeakResidentMb();
  {
    TWindowsUpdate lFacade;
    const std::shared_ptr<IUpdateCollection> lUpdates = SearchedUpdates(lFacade);
    TListBox lList;
    lList.resize(ListSize);
    lList.show();
    // What a build adds to the heap is the list's own once the agent's updates have given their
    // values a first time (the simulated agent reads an update's values when first asked).
    BuildUpdateList(&lList, lUpdates);
    BuildUpdateList(&lList, nullptr);
    QCoreApplication::processEvents();
    const double lHeapBefore = ProcessMemory::HeapBytesInUse();
    BuildUpdateList(&lList, lUpdates);
    QCoreApplication::processEvents();
    lRun.BytesPerRow =
        (ProcessMemory::HeapBytesInUse() - lHeapBefore) / double(GetUpdateCount(&lList));
    // Each build starts from an empty list, as the first after start-up does.
    lRun.BuildMs = std::numeric_limits<double>::max();
    for (int i = 0; i < Runs; ++i) {
      BuildUpdateList(&lList, nullptr);
      lRun.BuildMs =
          std::min(lRun.BuildMs, Milliseconds([&] { BuildUpdateList(&lList, lUpdates); }));
    }
    lRun.ResidentMb = ProcessMemory::PeakResidentMb();
    std::fprintf(stderr, "list_build: %d rows, %d of them updates, %.1f MiB before the list\n",
                 lList.Count(), GetUpdateCount(&lList), lRun.EmptyMb);

    // Typing "kb50" letter by letter and clearing it again, which every row matches: the
    // slowest keystroke counts.
    lRun.KeystrokeMs = SlowestKeystrokeMs(lList, {"k", "kb", "kb5", "kb50", ""});
    // "kb5001" leaves 1,000 rows of the "kb500" ones, and clearing it shows them all again: the
    // rows in view change, and are drawn again.
    ApplyFilter(&lList, QStringLiteral("kb500"));
    lRun.NarrowingMs = SlowestKeystrokeMs(lList, {"kb5001", ""});
    if (aCount <= BaselineLimit)
      lRun.BaselineMs = BaselineMs(lUpdates);
  }
  SetPlatform(nullptr);
  return lRun;
}

// The lines of a size all come from the same run: it runs once, whichever line asks first.
const TListRun& ListRun(int aCount) {
  static std::map<int, TListRun> sRuns;
  if (!sRuns.count(aCount))
    sRuns[aCount] = RunOnce(aCount);
  return sRuns[aCount];
}

constexpr int Small = 10000;
constexpr int Large = 100000;

} // namespace

double ListBuild10kMs() {
  return ListRun(Small).BuildMs;
}

double ListBuild10kRatio() {
  return ListRun(Small).BaselineMs / ListRun(Small).BuildMs;
}

double FilterKeystroke10kMs() {
  return ListRun(Small).KeystrokeMs;
}

double FilterNarrowing10kMs() {
  return ListRun(Small).NarrowingMs;
}

double List10kRssMb() {
  return ListRun(Small).ResidentMb;
}

double ListBytesPerRow() {
  return ListRun(Small).BytesPerRow;
}

double ListEmptyRssMb() {
  return ListRun(Small).EmptyMb;
}

double ListBuild100kMs() {
  return ListRun(Large).BuildMs;
}

double FilterKeystroke100kMs() {
  return ListRun(Large).KeystrokeMs;
}

double FilterNarrowing100kMs() {
  return ListRun(Large).NarrowingMs;
}

double List100kRssMb() {
  return ListRun(Large).ResidentMb;
}
