#include "download/download_addresses.h"
#include "form_main.h"
#include "lang/project_info.h"
#include "platform/sim/simulated_platform.h"
#ifdef _WIN32
#include "platform/win32/windows_platform.h"
#endif
#include "program_units.h"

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

// CORVALLE_SCREENSHOT=FILE: once the window has settled, save a picture of it to FILE and quit.
// Used to look at the window on machines without a display.
void ScheduleScreenshot(QWidget& aWindow) {
  const QString lFilePath = qEnvironmentVariable(ScreenshotVariable);
  if (lFilePath.isEmpty())
    return;
  QTimer::singleShot(3000, &aWindow, [&aWindow, lFilePath] {
    QDir().mkpath(QFileInfo(lFilePath).absolutePath());
    const QPixmap lPicture = aWindow.screen()->grabWindow(aWindow.winId());
    const bool lSaved = lPicture.save(lFilePath);
    std::fprintf(stderr, lSaved ? "corvalle: wrote %s\n" : "corvalle: could not write %s\n",
                 qPrintable(lFilePath));
    QCoreApplication::exit(lSaved ? 0 : 1);
  });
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
      "Environment variables:\n"
      "  %-24s the folder of a simulated machine to work on; on Windows only when set\n"
      "  %-24s (default elsewhere: %s)\n"
      "  %-24s the download host, as host or host:port (default: %s)\n"
      "  %-24s once the window has settled, save its picture to this file and quit\n",
      TSimulatedPlatform::MachineVariable, "",
      qPrintable(QDir::toNativeSeparators(TSimulatedPlatform::DefaultMachineFolder())),
      TDownloadAddresses::HostVariable, qPrintable(TDownloadAddresses::DefaultHost),
      ScreenshotVariable);
}

// On Windows the machine the program runs on, unless CORVALLE_MACHINE names a simulated machine
// to try the program on; elsewhere always a simulated machine.
std::unique_ptr<TPlatform> OpenPlatform() {
#ifdef _WIN32
  if (qEnvironmentVariableIsEmpty(TSimulatedPlatform::MachineVariable))
    return TWindowsPlatform::Open();
#endif
  return TSimulatedPlatform::OpenDefault();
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
    lExitCode = lApplication.exec();
  }
  FinalizeUnits();
  return lExitCode;
}
