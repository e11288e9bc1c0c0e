#pragma once

// Makes the program's own controls known to assistive technology (AT-SPI on Linux, UI Automation
// on Windows): its icons and navigation buttons as buttons, its lists with their rows, its side
// panels as dialogs. Installing more than once changes nothing.
void InstallAccessibleFactory();
