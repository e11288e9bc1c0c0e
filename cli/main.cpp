// corvalle-cli: the engine's operations from a command line, for scripts, scheduled runs and
// configuration-management tools. It never asks anything and never opens a window.

#include "cli/cli_options.h"
#include "cli/cli_report.h"
#include "cli/cli_rules.h"
#include "cli/cli_run.h"
#include "cli/task_folder.h"
#include "cli/task_run.h"
#include "engine/worker_task.h"
#include "lang/language_table.h"
#include "lang/project_info.h"
#include "rules/rule_book.h"
#ifdef CORVALLE_SIMULATED_MACHINE
#include "platform/sim/simulated_platform.h"
#endif
#ifdef _WIN32
#include "platform/win32/windows_platform.h"
#endif

#include <QCoreApplication>
#include <QFile>
#include <cstdio>
#include <functional>
#include <optional>
#ifndef _WIN32
#include <QSocketNotifier>
#include <csignal>
#include <sys/ioctl.h>
#include <unistd.h>
#endif

namespace {

#ifndef _WIN32
// Ctrl+C and SIGTERM reach the event loop through a pipe, where the run cancels its job.
int InterruptPipe[2] = {-1, -1};

void OnInterrupt(int) {
  const char lByte = 1;
  [[maybe_unused]] const auto lWritten = write(InterruptPipe[1], &lByte, 1);
}

void CatchInterrupts(const std::function<void()>& aOnInterrupt, QObject& aOwner) {
  if (pipe(InterruptPipe) != 0)
    return;
  auto* lNotifier = new QSocketNotifier(InterruptPipe[0], QSocketNotifier::Read, &aOwner);
  QObject::connect(lNotifier, &QSocketNotifier::activated, &aOwner, [aOnInterrupt] {
    char lByte = 0;
    [[maybe_unused]] const auto lRead = read(InterruptPipe[0], &lByte, 1);
    aOnInterrupt();
  });
  struct sigaction lAction {};
  lAction.sa_handler = OnInterrupt;
  sigemptyset(&lAction.sa_mask);
  sigaction(SIGINT, &lAction, nullptr);
  sigaction(SIGTERM, &lAction, nullptr);
}
#endif

#ifdef CORVALLE_SIMULATED_MACHINE
// A simulated machine that must exist already: the command line never makes one.
std::unique_ptr<TPlatform> OpenSimulatedMachine(TCliRun** aRun) {
  std::unique_ptr<TSimulatedPlatform> lPlatform = TSimulatedPlatform::OpenExisting();
  lPlatform->SetRestartHandler([aRun] {
    if (*aRun)
      (*aRun)->MarkRebooted();
  });
  return lPlatform;
}
#else
// Ctrl+C isn't caught on Windows yet.
void CatchInterrupts(const std::function<void()>&, QObject&) {}
#endif

// On Windows the machine it runs on, unless CORVALLE_MACHINE names a simulated one (in a build
// that has the simulated machine); elsewhere a simulated machine.
std::unique_ptr<TPlatform> OpenPlatform([[maybe_unused]] TCliRun** aRun) {
#ifdef _WIN32
#ifdef CORVALLE_SIMULATED_MACHINE
  if (!qEnvironmentVariableIsEmpty(TSimulatedPlatform::MachineVariable))
    return OpenSimulatedMachine(aRun);
#endif
  return TWindowsPlatform::Open();
#else
  return OpenSimulatedMachine(aRun);
#endif
}

// The columns of the terminal stderr is, 0 when it is none.
int TerminalWidth() {
#ifdef _WIN32
  return 0;
#else
  if (!isatty(STDERR_FILENO))
    return 0;
  winsize lSize{};
  constexpr int AssumedWidth = 80;
  return ioctl(STDERR_FILENO, TIOCGWINSZ, &lSize) == 0 && lSize.ws_col > 0 ? lSize.ws_col
                                                                           : AssumedWidth;
#endif
}

// Where exit statuses keep 8 bits the code is taken modulo 256; Windows keeps it whole.
int ProcessExitCode(int aCode) {
#ifdef _WIN32
  return aCode;
#else
  return aCode & 0xFF;
#endif
}

// The verb's work in this process; in a scheduled task's run, with what it prints and its
// result in the task's folder.
int RunHere(const TCliOptions& aOptions, TCliRun*& aRunSeen) {
  std::optional<TTaskFolder> lTaskFolder;
  if (!aOptions.TaskFolder.isEmpty()) {
    lTaskFolder.emplace(aOptions.TaskFolder);
    if (!lTaskFolder->TakeOutput())
      return CliExit::OperationFailed;
  }
  TCliRun lRun(aOptions, TerminalWidth());
  aRunSeen = &lRun;
  CatchInterrupts([&lRun] { lRun.Interrupt(); }, lRun);
  if (lTaskFolder)
    lTaskFolder->StopOnRequest(lRun);
  const TCliResult lResult = lRun.Run();
  aRunSeen = nullptr;
  if (lTaskFolder)
    lTaskFolder->WriteResult(lResult);
  return lResult.ExitCode;
}

int RunViaTask(const QStringList& aArguments, const TCliOptions& aOptions) {
  TTaskRun lRun(aArguments, aOptions);
  CatchInterrupts([&lRun] { lRun.Interrupt(); }, lRun);
  return lRun.Run();
}

} // namespace

int main(int argc, char* argv[]) {
  QCoreApplication lApplication(argc, argv);
  const QStringList lArguments = QCoreApplication::arguments().mid(1);
  TCliOptions lOptions;
  try {
    lOptions = ParseCliOptions(lArguments);
  } catch (const ECliUsage& lError) {
    const QString lVerb = IsVerbName(lArguments.value(0)) ? lArguments.value(0) : QString();
    return EndBeforeRun(
        lVerb, lArguments.contains(QStringLiteral("--json")),
        lArguments.contains(QStringLiteral("--check")), CliExit::Usage,
        {QStringLiteral("usage"), {0, QString(), QString::fromUtf8(lError.what())}});
  }
  if (lOptions.Help) {
    std::printf("%s", qPrintable(CliUsage(lOptions.VerbName.isEmpty()
                                              ? std::nullopt
                                              : std::optional<TCliVerb>(lOptions.Verb))));
    return 0;
  }
  if (lOptions.Version) {
    std::printf("corvalle-cli %s\n", qPrintable(ProjectInfo::Version));
    return 0;
  }
  if (!lOptions.RulesFile.isEmpty())
    qputenv(TRuleBook::FileVariable, QFile::encodeName(lOptions.RulesFile));
  // The rules are the user's, not the machine's: no machine is opened for them.
  if (lOptions.Verb == TCliVerb::Rules) {
    TLanguage::Initialize();
    const int lExitCode = RunRulesVerb(lOptions);
    TLanguage::Finalize();
    return ProcessExitCode(lExitCode);
  }
  // Neither does the report, which reads files of many machines.
  if (lOptions.Verb == TCliVerb::Report)
    return ProcessExitCode(RunReportVerb(lOptions));
  TCliRun* lRunSeen = nullptr;
  try {
    SetPlatform(OpenPlatform(&lRunSeen));
  } catch (const EPlatformError& lError) {
    return EndBeforeRun(lOptions.VerbName, lOptions.Json, lOptions.Check, CliExit::OperationFailed,
                        {QStringLiteral("start"), {0, QString(), lError.Message()}});
  }
  TLanguage::Initialize();
  const int lExitCode =
      lOptions.ViaTask ? RunViaTask(lArguments, lOptions) : RunHere(lOptions, lRunSeen);
  TWorkerTask::WaitForAll();
  TLanguage::Finalize();
  return ProcessExitCode(lExitCode);
}
