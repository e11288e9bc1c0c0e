#pragma once

#include <QString>
#include <functional>

// What the list rows ask of the window they are in. The main window implements it; tests can
// implement it alone.
class IListHost {
public:
  virtual ~IListHost() = default;
  virtual void RefreshUI() = 0;
  // Shows the details of the update with this id.
  virtual void ShowUpdateDetails(const QString& aId) = 0;
  // Writes a line to the log; answers its index.
  virtual int AddLogLine(const QString& aMessage) = 0;
  // Runs the handler of a click on a row as the window runs its commands; a host that guards
  // nothing just runs it.
  virtual void RunCommand(const std::function<void()>& aStep) { aStep(); }
};
