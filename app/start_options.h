#pragma once

#include <QStringList>

// What the program's command line asks the window to do by itself once it has started.
struct TStartOptions {
  static constexpr const char* SearchSwitch = "--search";
  static constexpr const char* ExitIfNothingToDoSwitch = "--exit-if-nothing-to-do";

  // Search as soon as start-up has left the agent ready; a restart question asked at start-up is
  // answered first.
  bool Search = false;
  // Close the window when the first search of the run finds nothing to install. It needs a
  // search to watch, so it asks for the start-up search as well.
  bool ExitIfNothingToDo = false;

  // aArguments is the program's command line, its own path first.
  static TStartOptions FromArguments(const QStringList& aArguments);
};
