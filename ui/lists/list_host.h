#pragma once

#include "ui/panels/side_panel_type.h"
#include "wua/WUApiLib_TLB.h"

#include <QString>
#include <functional>
#include <memory>

// What the list rows ask of the window they are in. The main window implements it; tests can
// implement it alone.
class IListHost {
public:
  virtual ~IListHost() = default;
  virtual void RefreshUI() = 0;
  virtual void ShowSidePanel(TSidePanelType aType, const std::shared_ptr<IUpdate5>& aUpdate) = 0;
  // Shows the details of the update with this id.
  virtual void ShowUpdateDetails(const QString& aId) = 0;
  // Writes a line to the log; answers its index.
  virtual int AddLogLine(const QString& aMessage) = 0;
  // Runs the handler of a click on a row as the window runs its commands; a host that guards
  // nothing just runs it.
  virtual void RunCommand(const std::function<void()>& aStep) { aStep(); }
};
