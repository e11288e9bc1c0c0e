#pragma once

// What a side panel is opened for.
enum TSidePanelType { sptReboot, sptRebootNoSearch, sptUpdateInfo, sptDonate };
