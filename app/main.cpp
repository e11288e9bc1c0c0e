#include "download/download_addresses.h"
#include "form_main.h"
#include "lang/project_info.h"
#ifdef CORVALLE_SIMULATED_MACHINE
#include "platform/sim/simulated_platform.h"
#endif
#ifdef _WIN32
#include "platform/win32/windows_platform.h"
#endif
#include "program_units.h"
#include "rules/rule_book.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QScreen>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <string_view>

namespace {

const char* const ScreenshotVariable = "CORVALLE_SCREENSHOT";
const char* const QuitWhenReadyVariable = "CORVALLE_QUIT_WHEN_READY";

// Saves a picture of the window to aFilePath and quits, with 1 when it can't be written.
void SaveScreenshotAndQuit(QWidget& aWindow, const QString& aFilePath) {
  QDir().mkpath(QFileInfo(aFilePath).absolutePath());
  const QPixmap lPicture = aWindow.screen()->grabWindow(aWindow.winId());
  const bool lSaved = lPicture.save(aFilePath);
  std::fprintf(stderr, lSaved ? "corvalle: wrote %s\n" : "corvalle: could not write %s\n",
               qPrintable(aFilePath));
  QCoreApplication::exit(lSaved ? 0 : 1);
}

// CORVALLE_SCREENSHOT=FILE: save a picture of the window to FILE and quit, once the window has
// settled (with CORVALLE_QUIT_WHEN_READY: once it is ready, below). Used to look at the window
// on machines without a display.
void ScheduleScreenshot(QWidget& aWindow) {
  const QString lFilePath = qEnvironmentVariable(ScreenshotVariable);
  if (lFilePath.isEmpty() || qEnvironmentVariableIsSet(QuitWhenReadyVariable))
    return;
  QTimer::singleShot(3000, &aWindow,
                     [&aWindow, lFilePath] { SaveScreenshotAndQuit(aWindow, lFilePath); });
}

// The window is ready: it says how many updates its list offers to install, and quits (with
// CORVALLE_SCREENSHOT, once it has saved its picture).
void QuitReady(TFormMain& aWindow) {
  aWindow.repaint();
  int lCount = -1;
  aWindow.Engine().RunLogged([&] { lCount = aWindow.Engine().Updates(uctWindowsUpdate)->Count(); });
  std::fprintf(stderr, "corvalle: ready with %d updates to install\n", lCount);
  const QString lFilePath = qEnvironmentVariable(ScreenshotVariable);
  if (lFilePath.isEmpty())
    QCoreApplication::quit();
  else
    SaveScreenshotAndQuit(aWindow, lFilePath);
}

// CORVALLE_QUIT_WHEN_READY (set to anything): quit as soon as the window has drawn the result of
// the run's first search (--search) and the engine has nothing left to do: the start-up a user
// waits for, for timing it, and a window a test checks.
void QuitWhenReady(TFormMain& aWindow) {
  if (!qEnvironmentVariableIsSet(QuitWhenReadyVariable))
    return;
  TUpdateEngine& lEngine = aWindow.Engine();
  auto lSearched = std::make_shared<bool>(false);
  const auto lQuitIfReady = [lSearched, &lEngine, &aWindow] {
    if (!*lSearched || !lEngine.IsSettled())
      return;
    *lSearched = false;
    QuitReady(aWindow);
  };
  // The search's result comes in the step that ends it, which may still go on with it.
  QObject::connect(&lEngine, &TUpdateEngine::ListsChanged, &aWindow,
                   [lSearched, lQuitIfReady, &aWindow](TListsContent aContent) {
                     if (aContent != lcSearchResult && aContent != lcSearchFailed)
                       return;
                     *lSearched = true;
                     QTimer::singleShot(0, &aWindow, lQuitIfReady);
                   });
  QObject::connect(&lEngine, &TUpdateEngine::StateChanged, &aWindow, lQuitIfReady);
}

bool HasArgument(int argc, char* argv[], std::string_view aArgument) {
  return std::find(argv + 1, argv + argc, aArgument) != argv + argc;
}

// What the program accepts: its own arguments and the environment variables it reads.
void PrintUsage() {
  std::printf(
      "Usage: corvalle [--help | --version] [--search] [--exit-if-nothing-to-do]\n"
      "                [\"-onclose COMMAND LINE\"]...\n"
      "\n"
      "Manages the updates of a Windows machine by hand: on Windows the machine it runs on,\n"
      "elsewhere a simulated one.\n"
      "\n"
      "Arguments:\n"
      "  --help        print this text and exit\n"
      "  --version     print the program's name and version and exit\n"
      "  --search      search for updates as soon as the window has started; a restart\n"
      "                pending at start-up is asked about first, and declining it searches\n"
      "  --exit-if-nothing-to-do\n"
      "                search as --search does, and close the window when that search finds\n"
      "                nothing to install; a search that fails, and a start-up that can't\n"
      "                search, leave the window open with the reason in its log\n"
      "  \"-onclose COMMAND LINE\"\n"
      "                an argument that holds \"-onclose \" starts the command line after it,\n"
      "                hidden and without waiting, once the window has closed\n"
      "  Qt's own arguments (-platform, -style, ...) are accepted as well.\n"
      "\n"
      "Environment variables:\n");
#ifdef CORVALLE_SIMULATED_MACHINE
  std::printf("  %-24s the folder of a simulated machine to work on; on Windows only when set\n"
              "  %-24s (default elsewhere: %s)\n",
              TSimulatedPlatform::MachineVariable, "",
              qPrintable(QDir::toNativeSeparators(TSimulatedPlatform::DefaultMachineFolder())));
#endif
  std::printf(
      "  %-24s the download host, as host or host:port (default: %s)\n"
      "  %-24s the rules file (the one used now: %s)\n"
      "  %-24s once the window has settled, save its picture to this file and quit\n"
      "  %-24s when set, quit once the window shows the result of --search (saving its\n"
      "  %-24s picture first when the variable above is set too): for timing the start-up\n",
      TDownloadAddresses::HostVariable, qPrintable(TDownloadAddresses::DefaultHost),
      TRuleBook::FileVariable, qPrintable(QDir::toNativeSeparators(TRuleBook::DefaultFilePath())),
      ScreenshotVariable, QuitWhenReadyVariable, "");
}

// On Windows the machine the program runs on, unless CORVALLE_MACHINE names a simulated machine
// to try the program on (in a build that has the simulated machine); elsewhere always a
// simulated machine.
std::unique_ptr<TPlatform> OpenPlatform() {
#ifdef _WIN32
#ifdef CORVALLE_SIMULATED_MACHINE
  if (!qEnvironmentVariableIsEmpty(TSimulatedPlatform::MachineVariable))
    return TSimulatedPlatform::OpenDefault();
#endif
  return TWindowsPlatform::Open();
#else
  return TSimulatedPlatform::OpenDefault();
#endif
}

} // namespace

int main(int argc, char* argv[]) {
  // Answered before the window system is opened, so that they work without a display. Only an
  // argument of its own asks for one: "-onclose " command lines keep theirs.
  if (HasArgument(argc, argv, "--help")) {
    PrintUsage();
    return 0;
  }
  if (HasArgument(argc, argv, "--version")) {
    std::printf("%s %s\n", qPrintable(ProjectInfo::Name), qPrintable(ProjectInfo::Version));
    return 0;
  }
  QApplication lApplication(argc, argv);
  QApplication::setApplicationName(ProjectInfo::Name);
  QApplication::setApplicationVersion(ProjectInfo::Version);
  try {
    SetPlatform(OpenPlatform());
  } catch (const EPlatformError& lError) {
    std::fprintf(stderr, "corvalle: %s\n", qPrintable(lError.Message()));
    return 1;
  }
  int lExitCode = 0;
  {
    TFormMain lForm(QApplication::arguments());
    lForm.ShowPlaced();
    ScheduleScreenshot(lForm);
    QuitWhenReady(lForm);
    lExitCode = lApplication.exec();
  }
  FinalizeUnits();
  return lExitCode;
}
