// sim_search: one search of the simulated agent over a catalogue of 50,000 updates, and of
// 100,000, as the program runs it, and the memory the process needed for it.

#include "benchmark.h"
#include "process_memory.h"

#include "platform/sim/simulated_platform.h"
#include "sim/machine.h"

#include <QDate>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QUuid>
#include <chrono>
#include <cstdio>
#include <future>
#include <iterator>
#include <map>
#include <random>
#include <stdexcept>

namespace {

// The criteria the program searches with: everything it lists, in one search.
const QString ProgramCriteria = QStringLiteral(
    "(IsInstalled = 0 and IsHidden = 0) or (IsInstalled = 1 and IsHidden = 0) or (IsHidden = 1) or "
    "(DeploymentAction = *)");

// Service ids the catalogue assigns updates to; Profile declares only WindowsUpdate and
// ManagedServer, so updates whose Services() roll gives MicrosoftUpdate alone name a service the
// machine doesn't list.
const QString WindowsUpdate = QStringLiteral("9482f4b4-e343-43b6-b170-9a65bc822c77");
const QString MicrosoftUpdate = QStringLiteral("7971f918-a847-4430-9279-4a52d1efe18d");
const QString ManagedServer = QStringLiteral("3da21691-e39d-4da6-8a4b-b43877bcb1b7");

// A kind of update in the catalogue: its classification and product (the first category is the
// one the program groups by) and how often it occurs, in parts of 100, near the demo machine.
struct TUpdateKind {
  const char* ClassificationId;
  const char* Classification;
  const char* ProductId;
  const char* Product;
  // The weights across UpdateKinds sum to 100, which Kind relies on: every roll of Below(100)
  // falls inside exactly one kind's share.
  int Weight;
  // Selects AddDriver over AddSoftware and, in AddState, rules out superseded; only the first kind
  // sets it.
  bool Driver;
};

// Kind walks this array in order, so the order fixes which roll maps to which kind: rolls 0–41
// give the first kind, 42–63 the second; reordering entries changes the catalogue even with
// weights unchanged.
constexpr TUpdateKind UpdateKinds[] = {
    {"ebfc1fc5-71a4-4f7b-9aca-3b9a503104a0", "Drivers", "217f76ff-154f-4542-8362-a313c96f3dba",
     "Windows 10 and later drivers", 42, true},
    {"0fa1201d-4330-4fa8-8ae9-b877473b6441", "Security Updates",
     "48dd59b7-4ddf-4af0-b9ef-a36f45261837", "Windows 10, version 1903 and later", 22, false},
    {"cd5ffd1e-e932-4e3a-bf74-18bf0b1bbd83", "Updates", "a5f9816c-9dec-41d5-8a9b-c33ea37e3254",
     ".NET Framework", 14, false},
    {"e6cf1350-c01b-414d-a61f-263d14d133b4", "Critical Updates",
     "284a6869-e2db-4437-a627-9ef0196fe948", "Windows 10", 5, false},
    {"e0789628-ce08-4437-be74-2495b842f43b", "Definition Updates",
     "7cb48d35-f21d-4adb-a580-6089b04c5d4b", "Microsoft Defender Antivirus", 7, false},
    {"28bc880e-0592-4cbf-8f95-c79b17911d5f", "Update Rollups",
     "8c8c662b-6ef5-4fac-8253-90e71920c43a", "Office 2016", 4, false},
    {"3689bdc8-b205-4af4-8d4a-a63924c5e9d5", "Upgrades", "3b5e672e-76df-49aa-be52-66b75dd32c5f",
     "Windows 11", 3, false},
    {"b54e7d24-7add-428f-8b75-90a396fa584f", "Feature Packs",
     "95548273-4b75-497a-a05d-ccf6d1975eff", "Windows Subsystem for Linux", 3, false},
};

struct TDriverMaker {
  const char* Manufacturer;
  const char* DriverClass;
  const char* Model;
  const char* HardwareId;
};

constexpr TDriverMaker DriverMakers[] = {
    {"Intel Corporation", "Display", "Intel(R) UHD Graphics", "PCI\\VEN_8086&DEV_9B41"},
    {"Realtek Semiconductor Corp.", "MEDIA", "Realtek High Definition Audio",
     "HDAUDIO\\FUNC_01&VEN_10EC"},
    {"Intel Corporation", "Net", "Intel(R) Wi-Fi 6 AX201 160MHz", "PCI\\VEN_8086&DEV_A0F0"},
    {"Synaptics", "Mouse", "Synaptics SMBus TouchPad", "ACPI\\SYN1E57"},
    {"HP Inc.", "Firmware", "HP System Firmware", "UEFI\\RES_{8F5D2B3C}"},
    {"NVIDIA", "Display", "NVIDIA GeForce MX250", "PCI\\VEN_10DE&DEV_1D13"},
};

// One text shared by every non-driver update, so the catalogue's size grows with its length for
// each of them.
const QString Description = QStringLiteral(
    "Install this update to resolve issues in Windows. For a complete listing of the issues that "
    "are included in this update, see the associated Microsoft Knowledge Base article for more "
    "information. After you install this item, you may have to restart your computer.");

// Makes a catalogue of updates whose kinds and states mix as on a real machine. The same seed
// gives the same catalogue, so runs compare.
class TCatalogueMaker {
public:
  QJsonArray Updates(int aCount);

private:
  // Maps one generator output to 0..aLimit-1 by remainder; aLimit must be positive.
  // Chance(aPercent) then holds for rolls below aPercent, e.g. Chance(6) for rolls 0 to 5.
  int Below(int aLimit) { return int(FRandom() % quint32(aLimit)); }
  bool Chance(int aPercent) { return Below(100) < aPercent; }
  QString Guid();
  QString Time();
  const TUpdateKind& Kind();
  QJsonObject Update(int aIndex);
  void AddSoftware(QJsonObject& aUpdate, const TUpdateKind& aKind, int aIndex);
  void AddDriver(QJsonObject& aUpdate);
  void AddState(QJsonObject& aUpdate, bool aDriver);
  QJsonArray Services();
  QJsonArray Cves();

  // All randomness comes from this one fixed-seed generator, consumed in the order Update calls
  // its helpers, so adding, removing or reordering any Below, Chance or Guid call changes every
  // update generated after it. Because no draw depends on the count, a catalogue of 100,000 starts
  // with the same 50,000 updates as one of 50,000.
  std::mt19937 FRandom{20250301};
};

QJsonArray TCatalogueMaker::Updates(int aCount) {
  QJsonArray lUpdates;
  for (int lIndex = 0; lIndex < aCount; ++lIndex)
    lUpdates.append(Update(lIndex));
  return lUpdates;
}

// Each id consumes eleven draws: one full 32-bit value, two truncated to 16 bits and eight
// truncated to bytes.
QString TCatalogueMaker::Guid() {
  const auto lWord = [this] { return ushort(FRandom()); };
  const auto lByte = [this] { return uchar(FRandom()); };
  return QUuid(FRandom(), lWord(), lWord(), lByte(), lByte(), lByte(), lByte(), lByte(), lByte(),
               lByte(), lByte())
      .toString(QUuid::WithoutBraces);
}

// Picks a day 0 to 1824 days after a fixed start, always at 17:00 UTC, in the ISO form the profile
// uses.
QString TCatalogueMaker::Time() {
  return QDate(2021, 1, 1).addDays(Below(5 * 365)).toString(Qt::ISODate) +
         QStringLiteral("T17:00:00Z");
}

// Subtracts weights from one roll: for roll 70, 70-42 leaves 28, 28-22 leaves 6, and 6 is below
// 14, giving the third kind. Since the weights total 100, the loop always returns before the final
// fallback.
const TUpdateKind& TCatalogueMaker::Kind() {
  int lRoll = Below(100);
  for (const TUpdateKind& lKind : UpdateKinds) {
    if (lRoll < lKind.Weight)
      return lKind;
    lRoll -= lKind.Weight;
  }
  return UpdateKinds[0];
}

// The braced list evaluates left to right, so each update draws kind, id, time and size in that
// order, then its type-specific fields, then its state. The size is 1 to 800 mebibytes, e.g.
// Below(800) giving 99 yields 104857600 bytes.
QJsonObject TCatalogueMaker::Update(int aIndex) {
  const TUpdateKind& lKind = Kind();
  QJsonObject lUpdate{{"id", Guid()},
                      {"lastDeploymentChangeTime", Time()},
                      {"maxDownloadSize", qint64(1 + Below(800)) * 1048576},
                      {"categories", QJsonArray{QJsonObject{{"id", lKind.ClassificationId},
                                                            {"name", lKind.Classification},
                                                            {"type", "UpdateClassification"}},
                                                QJsonObject{{"id", lKind.ProductId},
                                                            {"name", lKind.Product},
                                                            {"type", "Product"}}}}};
  if (lKind.Driver)
    AddDriver(lUpdate);
  else
    AddSoftware(lUpdate, lKind, aIndex);
  AddState(lUpdate, lKind.Driver);
  return lUpdate;
}

// KB number, title and links come from aIndex rather than the generator, so update 7 always
// carries KB5000007; only security updates draw further, for severity and CVE list.
void TCatalogueMaker::AddSoftware(QJsonObject& aUpdate, const TUpdateKind& aKind, int aIndex) {
  const QString lKb = QString::number(5000000 + aIndex);
  aUpdate.insert("title",
                 QStringLiteral("%1 for %2 (KB%3)").arg(aKind.Classification, aKind.Product, lKb));
  aUpdate.insert("description", Description);
  aUpdate.insert("supportUrl", "https://support.microsoft.com/help/" + lKb);
  aUpdate.insert("moreInfoUrls", QJsonArray{"https://support.microsoft.com/help/" + lKb});
  aUpdate.insert("kbArticleIds", QJsonArray{lKb});
  aUpdate.insert("handlerId", "http://schemas.microsoft.com/msus/2002/12/UpdateHandlers/CBS");
  aUpdate.insert(
      "downloadContents",
      QJsonArray{
          "http://download.windowsupdate.com/d/msdownload/update/software/secu/windows10.0-kb" +
          lKb + "-x64.cab"});
  if (QLatin1String(aKind.Classification) == QLatin1String("Security Updates")) {
    aUpdate.insert("msrcSeverity", Chance(40) ? "Critical" : "Important");
    aUpdate.insert("cveIds", Cves());
  }
  aUpdate.insert("installationBehavior", QJsonObject{{"rebootBehavior", "canRequestReboot"}});
}

void TCatalogueMaker::AddDriver(QJsonObject& aUpdate) {
  // Uniform pick among the makers; the title then joins maker, class and a random four-part
  // version such as 12.34.567.8901, with no KB number.
  const TDriverMaker& lMaker = DriverMakers[Below(int(std::size(DriverMakers)))];
  const QString lVersion = QStringLiteral("%1.%2.%3.%4")
                               .arg(Below(40))
                               .arg(Below(100))
                               .arg(Below(1000))
                               .arg(Below(10000));
  aUpdate.insert(
      "title",
      QStringLiteral("%1 - %2 - %3").arg(lMaker.Manufacturer, lMaker.DriverClass, lVersion));
  aUpdate.insert(
      "description",
      QStringLiteral("%1 %2 driver update").arg(lMaker.Manufacturer, lMaker.DriverClass));
  aUpdate.insert("type", "driver");
  aUpdate.insert("handlerId",
                 "http://schemas.microsoft.com/msus/2002/12/UpdateHandlers/WindowsDriver");
  aUpdate.insert("browseOnly", true);
  aUpdate.insert("autoSelectOnWebSites", false);
  aUpdate.insert("driverEntries", QJsonArray{QJsonObject{{"driverClass", lMaker.DriverClass},
                                                         {"hardwareId", lMaker.HardwareId},
                                                         {"manufacturer", lMaker.Manufacturer},
                                                         {"model", lMaker.Model},
                                                         {"provider", lMaker.Manufacturer},
                                                         {"verDate", Time()}}});
  // A few drivers are offered for optional installation only.
  if (Chance(3))
    aUpdate.insert("deploymentAction", "optionalInstallation");
}

// About half installed, a few hidden, one in ten superseded: what a machine a few years old
// sees.
void TCatalogueMaker::AddState(QJsonObject& aUpdate, bool aDriver) {
  // Installed updates are always downloaded and never hidden; others are downloaded one time in
  // ten and hidden in six percent, about three percent of all updates. Short-circuiting skips
  // those draws for installed updates and the superseded draw for drivers.
  const bool lInstalled = Chance(50);
  aUpdate.insert("installed", lInstalled);
  aUpdate.insert("downloaded", lInstalled || Chance(10));
  aUpdate.insert("hidden", !lInstalled && Chance(6));
  aUpdate.insert("superseded", !aDriver && Chance(10));
  aUpdate.insert("services", Services());
}

// Most updates come from Windows Update; some also from the managed server, a few only from
// Microsoft Update (which the default search doesn't reach).
QJsonArray TCatalogueMaker::Services() {
  // One roll splits the services: 0–6 gives MicrosoftUpdate alone (7%), 7–24 both WindowsUpdate
  // and ManagedServer (18%), the remaining 75% WindowsUpdate alone.
  const int lRoll = Below(100);
  if (lRoll < 7)
    return {MicrosoftUpdate};
  if (lRoll < 25)
    return {WindowsUpdate, ManagedServer};
  return {WindowsUpdate};
}

// Three to seventeen ids per security update, each "CVE-20" plus a number from 21 to 25, then one
// from 20000 to 29999; repeats within a list are possible.
QJsonArray TCatalogueMaker::Cves() {
  QJsonArray lCves;
  const int lCount = 3 + Below(15);
  for (int lIndex = 0; lIndex < lCount; ++lIndex)
    lCves.append(QStringLiteral("CVE-20%1-%2").arg(21 + Below(5)).arg(20000 + Below(10000)));
  return lCves;
}

// Declares a default and a managed service and zero search delay, so only the search work is
// timed; each call uses a fresh generator, so equal counts yield identical profiles.
QJsonObject Profile(int aCount) {
  const QJsonArray lServices{QJsonObject{{"id", WindowsUpdate},
                                         {"name", "Windows Update"},
                                         {"setupPrefix", "wu"},
                                         {"isDefaultAUService", true}},
                             QJsonObject{{"id", ManagedServer},
                                         {"name", "Windows Server Update Service"},
                                         {"setupPrefix", "ss"},
                                         {"isManaged", true}}};
  return QJsonObject{{"formatVersion", 1},
                     {"name", QStringLiteral("Benchmark: %1 updates").arg(aCount)},
                     {"timing", QJsonObject{{"searchSeconds", 0}}},
                     {"services", lServices},
                     {"updates", TCatalogueMaker().Updates(aCount)}};
}

// Tells the waiting benchmark that the agent's thread has finished the search.
class TSearchCompletion : public ISearchCompletedCallback {
public:
  // Runs on the agent's thread and fulfils the promise; returning 0 reports success. A promise can
  // be set only once, so a second invocation would throw std::future_error.
  HRESULT Invoke(const std::shared_ptr<ISearchJob>&,
                 const std::shared_ptr<ISearchCompletedCallbackArgs>&) override {
    FDone.set_value();
    return 0;
  }
  // Blocks until Invoke; the future can be taken only once, so each TSearchCompletion supports a
  // single Wait.
  void Wait() { FDone.get_future().wait(); }

private:
  std::promise<void> FDone;
};

// Ms is the wall time of one search in milliseconds; PeakRssMb is the process peak since
// RestartPeak, read after the search.
struct TSearchRun {
  double Ms = 0;
  double PeakRssMb = 0;
};

// What the program's list building reads of every update found; the total length keeps the
// reads from being optimised away.
qsizetype ReadLikeTheList(IUpdateCollection& aUpdates) {
  qsizetype lLength = 0;
  const int lCount = aUpdates.Count();
  for (int lIndex = 0; lIndex < lCount; ++lIndex) {
    const std::shared_ptr<IUpdate> lUpdate = aUpdates.Item(lIndex);
    lLength += lUpdate->Identity()->UpdateID().size() + lUpdate->Title().size();
  }
  return lLength;
}

// Needs the platform that InstallMachine sets; throws when the created object doesn't support
// IUpdateSession3 and QueryInterface yields null.
std::shared_ptr<IUpdateSearcher3> Searcher() {
  const auto lSession =
      QueryInterface<IUpdateSession3>(Platform().CreateObject(AgentClass::UpdateSession));
  if (!lSession)
    throw std::runtime_error("the agent gave no update session");
  return lSession->CreateUpdateSearcher();
}

// Writes to stderr so stdout carries only the benchmark's name and value lines.
void Describe(IUpdateCollection& aUpdates, int aCount, qsizetype aLength) {
  std::fprintf(stderr, "sim_search: %d of %d updates found, %lld characters read\n",
               aUpdates.Count(), aCount, static_cast<long long>(aLength));
}

// One search from BeginSearch to the last title read.
TSearchRun Search(int aCount) {
  // The searcher is made before the clock starts and CleanUp and Describe run after it stops, so
  // the time covers BeginSearch, the wait, EndSearch and the reads; the peak is read while
  // everything found is still held.
  const std::shared_ptr<IUpdateSearcher3> lSearcher = Searcher();
  TSearchCompletion lCompletion;
  const auto lStart = std::chrono::steady_clock::now();
  const std::shared_ptr<ISearchJob> lJob =
      lSearcher->BeginSearch(ProgramCriteria, &lCompletion, QVariant());
  lCompletion.Wait();
  const std::shared_ptr<IUpdateCollection> lUpdates = lSearcher->EndSearch(lJob)->Updates();
  const qsizetype lLength = ReadLikeTheList(*lUpdates);
  const std::chrono::duration<double, std::milli> lSpent =
      std::chrono::steady_clock::now() - lStart;
  lJob->CleanUp();
  Describe(*lUpdates, aCount, lLength);
  return TSearchRun{lSpent.count(), ProcessMemory::PeakResidentMb()};
}

// Making a machine of this size holds its whole profile in memory several times over; the
// program never does that (it opens a machine that exists), so that memory is given back and
// the peak starts after it.
void InstallMachine(const QString& aFolder, int aCount) {
  // The platform takes the machine before the peak restarts, so the memory of building the profile
  // is trimmed and left out; when the restart fails the benchmark still runs and only warns.
  SetPlatform(
      std::make_unique<TSimulatedPlatform>(sim::TMachine::Create(aFolder, Profile(aCount))));
  if (!ProcessMemory::RestartPeak())
    std::fprintf(
        stderr, "sim_search: the memory peak can't be restarted; it includes making the machine\n");
}

TSearchRun RunOnce(int aCount) {
  QTemporaryDir lFolder;
  if (!lFolder.isValid())
    throw std::runtime_error("no temporary folder");
  InstallMachine(lFolder.filePath("machine"), aCount);
  const TSearchRun lRun = Search(aCount);
  // The machine's datastore closes before its folder goes.
  SetPlatform(nullptr);
  return lRun;
}

// The lines of a size come from the same search: it runs once, whichever line asks first.
const TSearchRun& SearchRun(int aCount) {
  // Keeps one run per size for the process's lifetime; std::map references stay valid across later
  // inserts, so the returned reference survives a search of another size.
  static std::map<int, TSearchRun> sRuns;
  if (!sRuns.count(aCount))
    sRuns[aCount] = RunOnce(aCount);
  return sRuns[aCount];
}

} // namespace

// Each exported line reads one field of the cached run, so the time and peak lines for 50,000
// share one search.
double SimSearch50kMs() {
  return SearchRun(50000).Ms;
}

double SimSearch50kPeakRssMb() {
  return SearchRun(50000).PeakRssMb;
}

double SimSearch100kMs() {
  return SearchRun(100000).Ms;
}
