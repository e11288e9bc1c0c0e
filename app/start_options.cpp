#include "start_options.h"

TStartOptions TStartOptions::FromArguments(const QStringList& aArguments) {
  const QStringList lOwn = aArguments.mid(1);
  TStartOptions lOptions;
  lOptions.ExitIfNothingToDo = lOwn.contains(QLatin1String(ExitIfNothingToDoSwitch));
  lOptions.Search = lOptions.ExitIfNothingToDo || lOwn.contains(QLatin1String(SearchSwitch));
  return lOptions;
}
