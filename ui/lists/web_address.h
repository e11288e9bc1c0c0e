#pragma once

#include <QString>

// Opens an address in the user's browser, when it is a web address (http or https): addresses
// come from the agent and must not start anything else. An address that is not opened, refused
// here or by the desktop, is told in the window's log rather than left without a trace.
void OpenWebAddress(const QString& aAddress);
