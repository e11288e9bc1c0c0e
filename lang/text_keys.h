#pragma once

// The keys of the program's texts, in the order of the built-in tables. Each holds its own name
// as its value, the key of its line in a language table.

#include "named_constant.h"

// The translator's credit, filled only by a language file
CORVALLE_DEFINE(txt_Creator);
// Start-up
CORVALLE_DEFINE(txt_IsWOW64);
CORVALLE_DEFINE(txt_FileNotFound);
CORVALLE_DEFINE(txt_ServiceChecking);
CORVALLE_DEFINE(txt_ServiceIsDisabled);
CORVALLE_DEFINE(txt_VersionWUA);
CORVALLE_DEFINE(txt_VersionAPI);
CORVALLE_DEFINE(txt_WUA_UpdateRequired);
CORVALLE_DEFINE(txt_InitializationAPI);
CORVALLE_DEFINE(txt_CommittingUpdates);
// Size units
CORVALLE_DEFINE(txt_Size_Byte);
CORVALLE_DEFINE(txt_Size_Kilobyte);
CORVALLE_DEFINE(txt_Size_Megabyte);
CORVALLE_DEFINE(txt_Size_Gigabyte);
// Captions, hints and prompts of the window and its panels
CORVALLE_DEFINE(txt_Button_WindowsUpdate);
CORVALLE_DEFINE(txt_Button_Installed);
CORVALLE_DEFINE(txt_Button_Hidden);
CORVALLE_DEFINE(txt_Button_History);
CORVALLE_DEFINE(txt_Button_Cancel);
CORVALLE_DEFINE(txt_Button_Reboot);
CORVALLE_DEFINE(txt_Combobox_NotConfigured);
CORVALLE_DEFINE(txt_Combobox_Disabled);
CORVALLE_DEFINE(txt_Combobox_NotificationMode);
CORVALLE_DEFINE(txt_Combobox_DownloadOnly);
CORVALLE_DEFINE(txt_Combobox_Other);
CORVALLE_DEFINE(txt_Checkbox_MicrosoftUpdate);
CORVALLE_DEFINE(txt_Checkbox_IncludeDrivers);
CORVALLE_DEFINE(txt_Checkbox_IncludeSuperseded);
CORVALLE_DEFINE(txt_Checkbox_OfflineMode);
CORVALLE_DEFINE(txt_Checkbox_SelectAll);
CORVALLE_DEFINE(txt_Checkbox_SelectedByWU);
CORVALLE_DEFINE(txt_Groupbox_SearchSettings);
CORVALLE_DEFINE(txt_Groupbox_AutomaticUpdates);
CORVALLE_DEFINE(txt_Hint_Search);
CORVALLE_DEFINE(txt_Hint_Download);
CORVALLE_DEFINE(txt_Hint_Install);
CORVALLE_DEFINE(txt_Hint_Uninstall);
CORVALLE_DEFINE(txt_Hint_Hide);
CORVALLE_DEFINE(txt_Hint_Unhide);
CORVALLE_DEFINE(txt_Hint_Cancel);
CORVALLE_DEFINE(txt_Hint_Reboot);
CORVALLE_DEFINE(txt_Prompt_Filter);
CORVALLE_DEFINE(txt_Title_RebootRequired);
CORVALLE_DEFINE(txt_Title_UpdateInformation);
CORVALLE_DEFINE(txt_Description_RebootRequired);
// Log lines of a restart
CORVALLE_DEFINE(txt_Log_RebootRequired);
CORVALLE_DEFINE(txt_Log_RebootSystem);
// Status of an update item
CORVALLE_DEFINE(txt_UpdateStatus_PendingForDownload);
CORVALLE_DEFINE(txt_UpdateStatus_PendingForInstall);
CORVALLE_DEFINE(txt_UpdateStatus_PendingForReboot);
CORVALLE_DEFINE(txt_UpdateStatus_Initializing);
CORVALLE_DEFINE(txt_UpdateStatus_Verifying);
// Results of operations
CORVALLE_DEFINE(txt_OperationResult_Failed);
CORVALLE_DEFINE(txt_OperationResult_FailedErrorCode);
CORVALLE_DEFINE(txt_OperationResult_Succeeded);
CORVALLE_DEFINE(txt_OperationResult_SucceededErrorCode);
CORVALLE_DEFINE(txt_OperationResult_SucceededWithErrors);
CORVALLE_DEFINE(txt_OperationResult_NotStarted);
CORVALLE_DEFINE(txt_OperationResult_InProgress);
CORVALLE_DEFINE(txt_OperationResult_Aborted);
// Progress of operations
CORVALLE_DEFINE(txt_SearchProcess);
CORVALLE_DEFINE(txt_SearchProcessWarning);
CORVALLE_DEFINE(txt_DownloadProcess);
CORVALLE_DEFINE(txt_DownloadProcessItem);
CORVALLE_DEFINE(txt_InstallationProcess);
CORVALLE_DEFINE(txt_InstallationProcessItem);
CORVALLE_DEFINE(txt_InstallationRequiresExclusive);
CORVALLE_DEFINE(txt_UninstallationProcess);
CORVALLE_DEFINE(txt_UninstallationProcessItem);
// Programs the window runs and waits for
CORVALLE_DEFINE(txt_Log_InstallerNotTrusted);
CORVALLE_DEFINE(txt_Log_WaitingToClose);
// What an empty list says, the log's audit lines and its menu (added after the keys above, so
// that existing language files keep their order)
CORVALLE_DEFINE(txt_EmptyList_NoSearch);
CORVALLE_DEFINE(txt_EmptyList_SearchFailed);
CORVALLE_DEFINE(txt_EmptyList_NoUpdates);
CORVALLE_DEFINE(txt_EmptyList_NoInstalled);
CORVALLE_DEFINE(txt_EmptyList_NoHidden);
CORVALLE_DEFINE(txt_EmptyList_NoHistory);
CORVALLE_DEFINE(txt_EmptyList_NoMatch);
CORVALLE_DEFINE(txt_HideProcessItem);
CORVALLE_DEFINE(txt_UnhideProcessItem);
CORVALLE_DEFINE(txt_Log_TurningOn);
CORVALLE_DEFINE(txt_Log_TurningOff);
CORVALLE_DEFINE(txt_Log_Changing);
CORVALLE_DEFINE(txt_Log_CouldNotOpen);
CORVALLE_DEFINE(txt_Menu_Copy);
CORVALLE_DEFINE(txt_Menu_SelectAll);
CORVALLE_DEFINE(txt_Menu_SaveLogAs);
CORVALLE_DEFINE(txt_Title_SaveLog);
CORVALLE_DEFINE(txt_Filter_LogFiles);
CORVALLE_DEFINE(txt_SaveLogFailed);
CORVALLE_DEFINE(txt_Log_CatalogueToDownload);
// The rules of the updates kept out: a rule's problems, the rules file's, and the log's line of
// an update a rule hides
CORVALLE_DEFINE(txt_Rule_NoName);
CORVALLE_DEFINE(txt_Rule_NoCriterion);
CORVALLE_DEFINE(txt_Rule_BadPattern);
CORVALLE_DEFINE(txt_Rule_BadKb);
CORVALLE_DEFINE(txt_Rule_BadDays);
CORVALLE_DEFINE(txt_Rule_NameTaken);
CORVALLE_DEFINE(txt_Rule_Unknown);
CORVALLE_DEFINE(txt_Rules_FileKept);
CORVALLE_DEFINE(txt_Rules_Unreadable);
CORVALLE_DEFINE(txt_Rules_NotJson);
CORVALLE_DEFINE(txt_Rules_UnknownVersion);
CORVALLE_DEFINE(txt_Rules_NoList);
CORVALLE_DEFINE(txt_Rules_NotARule);
CORVALLE_DEFINE(txt_Rules_BadValue);
CORVALLE_DEFINE(txt_Rules_UnknownKey);
CORVALLE_DEFINE(txt_Rules_BadRule);
CORVALLE_DEFINE(txt_Rules_NotWritten);
CORVALLE_DEFINE(txt_Log_RuleHiding);
// The window's rules panel and the update rows' menu that proposes a rule
CORVALLE_DEFINE(txt_Title_Rules);
CORVALLE_DEFINE(txt_Hint_Rules);
CORVALLE_DEFINE(txt_Menu_AlwaysHideLikeThis);
CORVALLE_DEFINE(txt_Rules_NoRules);
CORVALLE_DEFINE(txt_Rules_Name);
CORVALLE_DEFINE(txt_Rules_Kbs);
CORVALLE_DEFINE(txt_Rules_TitlePattern);
CORVALLE_DEFINE(txt_Rules_Categories);
CORVALLE_DEFINE(txt_Rules_Drivers);
CORVALLE_DEFINE(txt_Rules_Optional);
CORVALLE_DEFINE(txt_Rules_ReleasedWithin);
CORVALLE_DEFINE(txt_Rules_AnyAge);
CORVALLE_DEFINE(txt_Rules_FormNote);
CORVALLE_DEFINE(txt_Rules_Action);
CORVALLE_DEFINE(txt_Rules_ActionHide);
CORVALLE_DEFINE(txt_Rules_ActionKeepOut);
CORVALLE_DEFINE(txt_Button_AddRule);
CORVALLE_DEFINE(txt_Hint_RuleEnabled);
CORVALLE_DEFINE(txt_Hint_RemoveRule);
CORVALLE_DEFINE(txt_Rules_SummaryTitle);
CORVALLE_DEFINE(txt_Rules_SummaryCategories);
CORVALLE_DEFINE(txt_Rules_SummaryDrivers);
CORVALLE_DEFINE(txt_Rules_SummaryOptional);
CORVALLE_DEFINE(txt_Rules_SummaryDays);
CORVALLE_DEFINE(txt_Rules_SummaryHide);
CORVALLE_DEFINE(txt_Rules_SummaryKeepOut);
// A window without an administrator's rights
CORVALLE_DEFINE(txt_Log_NotElevated);
CORVALLE_DEFINE(txt_Title_NotElevated);
CORVALLE_DEFINE(txt_Description_NotElevated);
CORVALLE_DEFINE(txt_Button_StartElevated);
CORVALLE_DEFINE(txt_Log_StartElevated);
// The side panels' close icon, as its hint and as assistive technology names it
CORVALLE_DEFINE(txt_Hint_ClosePanel);
