// What the command line asks the window to do by itself: search once start-up has left the agent
// ready, and close when the run's first search finds nothing to install. A start-up that stops
// (the agent can't be used, or must update itself first) searches nothing, and a search that
// fails or stops short leaves the window open with the reason in its log.

#include "form_main.h"

#include "ui/lists/list_box.h"

#include <QTimer>

// The search starts from the event loop, so that the window is shown first. A restart question
// asked at start-up is answered first: Reboot ends the program, and declining it searches.
void TFormMain::SearchOnStart() {
  FWatchingFirstSearch = FStartOptions.ExitIfNothingToDo;
  if (!FStartOptions.Search)
    return;
  FStartSearchPending = true;
  if (FEngine.IsSettled())
    QTimer::singleShot(0, this, &TFormMain::StartSearchOnStart);
  else
    connect(&FEngine, &TUpdateEngine::RestartPostponed, this, &TFormMain::StartSearchOnStart,
            Qt::ConnectionType(Qt::QueuedConnection | Qt::SingleShotConnection));
}

// A search the user started meanwhile takes the start-up search's place.
void TFormMain::StartSearchOnStart() {
  if (std::exchange(FStartSearchPending, false))
    RunCommand([this] { FEngine.Search(); });
}

// The first search that ends decides, and only one that found its result closes the window. A
// search that stopped short (an offline catalogue to fetch first) has not ended: the search
// that follows the catalogue's download decides. The engine may still change the lists in the
// step that reported them, so they are read once that step has ended.
void TFormMain::WatchFirstSearch(TListsContent aContent) {
  if (aContent == lcSearching)
    FStartSearchPending = false;
  if (aContent != lcSearchResult && aContent != lcSearchFailed)
    return;
  if (std::exchange(FWatchingFirstSearch, false) && aContent == lcSearchResult)
    QTimer::singleShot(0, this, &TFormMain::CloseIfNothingToInstall);
}

// A list the agent fails to give keeps the window open; the log says why.
void TFormMain::CloseIfNothingToInstall() {
  bool lNothing = false;
  FEngine.RunLogged([&] {
    lNothing = FEngine.Updates(uctWindowsUpdate)->Count() == 0 && FEngine.OfferedFiles().empty();
  });
  if (lNothing)
    close();
}
