#pragma once

// What a side panel is opened for.
enum TSidePanelType {
  sptReboot,
  sptRebootNoSearch,
  sptUpdateInfo,
  sptDonate,
  sptRules,
  sptElevation
};

// What closing a reboot prompt reports (and the prompt to start again as an administrator: its
// first button reports recReboot): declined (a search follows), accepted, or declined on a
// prompt that must not search again (Cancel and the close icon of an sptRebootNoSearch prompt).
enum TRebootExitCode { recDecline, recReboot, recDeclineNoSearch };
