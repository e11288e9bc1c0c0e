#pragma once

#include "engine/update_engine.h"
#include "start_options.h"
#include "ui/lists/list_host.h"
#include "ui/panels/side_panel_type.h"

#include <QCoreApplication>
#include <QWidget>
#include <optional>
#include <vector>

class QComboBox;
class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class TButton_;
class TCheckBox_;
class TFrameSidePanel;
class TIcon_;
class TLinkText;
class TListBox;
class TListBoxItem;
class TProgressBar_;
class TSplitter;
class TText;
struct TUpdateRule;

// The program's one window: a view of its update engine. It builds its controls, shows what the
// engine tells (its state, log, lists, progress and questions) and turns the user's clicks into
// the engine's operations. Its creation starts the engine and leaves the window either idle with
// the agent ready, or with the reason it can't work in the log. It is busy exactly while its
// status area is shown.
class TFormMain : public QWidget, public IListHost {
  Q_OBJECT

public:
  static constexpr QSize ClientSize{1200, 600};
  static constexpr QSize MinimumClientSize{750, 550};

  // aArguments is the program's command line, its own path first; its "-onclose " commands run
  // when the window is destroyed.
  explicit TFormMain(const QStringList& aArguments = QCoreApplication::arguments(),
                     QWidget* aParent = nullptr);
  ~TFormMain() override;

  // Shows the window where it was when it last closed, or else in the middle of its screen.
  void ShowPlaced();

  // ---- The log.
  // Writes a line to the engine's log, which the window shows; answers its index.
  int AddLogLine(const QString& aMessage) override;

  // ---- What the rows ask of the window.
  void RefreshUI() override;
  void ShowUpdateDetails(const QString& aId) override;
  // Every step of a user's command runs here: a failure is logged with its code and the window
  // can take the next command.
  void RunCommand(const std::function<void()>& aStep) override;

  TUpdateEngine& Engine() { return FEngine; }
  TListBox* ShownListBox() const { return FListBox; }

  // ---- The window's controls, named as in its description.
  QWidget* LayoutForm;
  QWidget* LayoutLeftPanel;
  TButton_* ButtonWindowsUpdate;
  TButton_* ButtonInstalled;
  TButton_* ButtonHidden;
  TButton_* ButtonHistory;
  QWidget* GridCommandIcons;
  TIcon_* IconSearch;
  TIcon_* IconDownload;
  TIcon_* IconInstall;
  TIcon_* IconUninstall;
  TIcon_* IconShowHide;
  QWidget* LayoutStatus;
  TProgressBar_* ProgressBarStatus;
  TText* TextStatus;
  TIcon_* IconCancel;
  QGroupBox* GroupBoxSearchSettings;
  QWidget* LayoutSearchSettings;
  QComboBox* ComboBoxServices;
  TCheckBox_* CheckBoxMicrosoftUpdate;
  TCheckBox_* CheckBoxIncludeSuperseded;
  TCheckBox_* CheckBoxIncludeDrivers;
  TCheckBox_* CheckBoxOfflineMode;
  QGroupBox* GroupBoxWindowsUpdateGPO;
  QWidget* LayoutWindowsUpdateGPO;
  QComboBox* ComboBoxWindowsUpdateGPO;
  QWidget* LayoutAbout;
  TText* TextAuthor;
  TLinkText* TextDonate;
  TLinkText* TextVersion;
  QWidget* LayoutData;
  QWidget* LayoutTopPanel;
  TCheckBox_* CheckBoxSelectAll;
  TCheckBox_* CheckBoxSelectedByWU;
  QLineEdit* EditFilter;
  TIcon_* IconEditFilter;
  TIcon_* IconReboot;
  TIcon_* IconRules;
  QPlainTextEdit* MemoLog;
  TSplitter* SplitterData;
  TListBox* ListBoxWindowsUpdate;
  TListBox* ListBoxInstalled;
  TListBox* ListBoxHidden;
  TListBox* ListBoxHistory;

protected:
  void closeEvent(QCloseEvent* aEvent) override;
  void showEvent(QShowEvent* aEvent) override;
  bool eventFilter(QObject* aWatched, QEvent* aEvent) override;

private:
  // Creation and the end.
  void CreateComponents();
  void RestorePlacement();
  void SavePlacement();
  void CenterOnScreen();
  void CreateLeftPanel();
  void CreateCommandIcons();
  void CreateStatus();
  void CreateSettings();
  void CreateAbout();
  void CreateDataArea();
  void CreateTopPanel();
  void CreateLists();
  void AssignEvents();
  void FormCreate();
  void FormClose();
  void FormDestroy();
  bool KeyReleased(QObject* aReceiver, QKeyEvent* aEvent);
  bool FormKeyUp(int aKey, Qt::KeyboardModifiers aShift);
  // The window's keyboard (form_main_keyboard.cpp): the order Tab goes in, and the shortcuts,
  // each belonging to a control whose hint names its keys.
  struct TShortcut {
    QKeyCombination Keys;
    QWidget* Control;
    void (TFormMain::*Run)();
  };
  QList<TShortcut> Shortcuts();
  void SetTabOrder();
  void ShowShortcutsInHints();
  bool KeyPressed(QObject* aReceiver, QKeyEvent* aEvent);
  void ClickSearch();
  void FocusFilter();
  void SelectAll();
  void ExportLanguageTemplate();
  void ClearFilter();
  TFrameSidePanel* OpenSidePanel() const;
  // aUpdate is the update whose details an sptUpdateInfo panel shows; none for the others.
  // Answers the panel, which frees itself once it has slid out.
  TFrameSidePanel* ShowSidePanel(TSidePanelType aType, const std::shared_ptr<IUpdate5>& aUpdate);
  void InitializeLanguage();
  void InitializeControls();
  void InitializeNavigation();
  void InitializeSettings();
  void InitializeHints();
  // A control's event handler, run as a command.
  std::function<void(QObject*)> Command(void (TFormMain::*aHandler)(QObject*));

  // What the engine tells, shown (form_main_engine_view.cpp).
  void ConnectEngine();
  void ShowEngineState(TEngineState aState);
  void ShowLists(TListsContent aContent);
  void ShowUpdateProgress(const TUpdateProgress& aProgress);
  void ShowJobProgress(const TJobProgress& aProgress);
  void MoveUpdate(const std::shared_ptr<IUpdate>& aUpdate, TUpdateCollectionType aFrom,
                  TUpdateCollectionType aTo);
  void ShowOfferedFile(const TOfferedFile& aFile);
  void ShowServices();
  void AskRestart(TRestartQuestion aQuestion);
  void EngineTaskEnded();
  void ShowLogLine(int aIndex);

  // A window without an administrator's rights (form_main_elevation.cpp).
  void OfferElevation();
  void StartElevated();

  // What the command line asks the window to do by itself (form_main_start_options.cpp).
  void SearchOnStart();
  void StartSearchOnStart();
  void WatchFirstSearch(TListsContent aContent);
  void CloseIfNothingToInstall();
  void ShowLogAppend(int aIndex, const QString& aText);

  // The user's commands (form_main_commands.cpp).
  void IconSearchClick(QObject* aSender);
  void IconDownloadClick(QObject* aSender);
  void IconInstallClick(QObject* aSender);
  void IconUninstallClick(QObject* aSender);
  void IconShowHideClick(QObject* aSender);
  void IconCancelClick(QObject* aSender);
  void IconRebootClick(QObject* aSender);
  void SidePanelHidden(QObject* aSender, int aExitCode);
  void ButtonUpdateGroupClick(QObject* aSender);
  void CheckBoxSelectAllClick(QObject* aSender);
  void CheckBoxSelectedByWUClick(QObject* aSender);
  // The ids of the ticked rows of the list that the filter shows, in list order.
  TUpdateIds SelectedIds(const TListBox* aListBox) const;

  // The settings (form_main_settings.cpp).
  void CheckBoxMicrosoftUpdateClick(QObject* aSender);
  void CheckBoxIncludeSupersededClick(QObject* aSender);
  void CheckBoxIncludeDriversClick(QObject* aSender);
  void CheckBoxOfflineModeClick(QObject* aSender);
  void ComboBoxServicesChange(QObject* aSender);
  void ComboBoxWindowsUpdateGPOChange(QObject* aSender);

  // The log.
  void MemoLogChangeTracking();
  // aPosition is where the user asked for the menu, in the log's view.
  void MemoLogContextMenu(const QPoint& aPosition);
  void SaveLogAs();
  bool ChangesLogLayout(const QObject* aWatched, const QEvent* aEvent) const;

  // What the window shows while busy and idle, and which commands it allows.
  void UpdateCommandState();
  void UpdateSelectionState();
  void UpdateButtonCounters();
  // What each list says while it shows no row.
  void UpdateEmptyTexts();
  // The history count on its button; the history list is rebuilt only while it is shown.
  void UpdateHistoryCounter();
  bool IsBusy() const;
  void ShowViewState();
  // The list that shows the updates of that kind.
  TListBox* ListBoxOf(TUpdateCollectionType aType) const;
  QString EmptyTextOf(const TListBox* aListBox) const;

  // The rules (form_main_rules.cpp).
  void IconRulesClick(QObject* aSender);
  // aProposal, when given, fills the panel's form.
  void ShowRulesPanel(const TUpdateRule* aProposal);
  void ListBoxWindowsUpdateContextMenu(const QPoint& aPosition);
  void RulesChanged();
  // Marks the update rows that a rule keeps out of "Select all".
  void MarkKeptOutRows();
  void MarkKeptOut(TListBoxItem& aItem);

  // Views and links.
  void EditFilterChangeTracking();
  void TextDonateClick(QObject* aSender);
  void TextVersionClick(QObject* aSender);

  TUpdateEngine FEngine;
  TListBox* FListBox = nullptr;
  // The window was put where it was last time rather than where it first opens.
  bool FPlacementRestored = false;
  // The log's height from last time, given back when the window is first shown.
  std::optional<int> FRestoredLogHeight;
  QStringList FArguments;
  TStartOptions FStartOptions;
  // The start-up search is still to start: no search has started since start-up.
  bool FStartSearchPending = false;
  // The run's first search hasn't ended yet, and the window closes if it finds nothing.
  bool FWatchingFirstSearch = false;
  bool FCloseWhenTaskEnds = false;
  // The log's last block of each of the engine's lines.
  std::vector<int> FLogBlocks;
};

// The button's icon, by its name, and its text in the current language.
void SetButton(TButton_* aButton, const QString& aIconName, const QString& aTextKey);
