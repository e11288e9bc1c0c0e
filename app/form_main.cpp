#include "form_main.h"

#include "engine/program_folders.h"
#include "lang/language_table.h"
#include "lang/text_keys.h"
#include "platform/platform.h"
#include "ui/accessibility/accessible_factory.h"
#include "ui/controls/icon_control.h"
#include "ui/controls/text_label.h"
#include "ui/lists/list_box.h"
#include "ui/lists/update_and_history_rows.h"
#include "ui/panels/frame_side_panel.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QKeyEvent>
#include <QLineEdit>

namespace {

const QString OnCloseSwitch = QStringLiteral("-onclose ");

// The modifiers a key combination is told by; the keypad flag only says where a key sits.
Qt::KeyboardModifiers HeldModifiers(Qt::KeyboardModifiers aShift) {
  return aShift & ~Qt::KeypadModifier;
}

// A panel is there from the moment it starts sliding in until it has slid out.
bool HasSidePanel(const QWidget* aLayoutForm) {
  return !aLayoutForm->findChildren<TFrameSidePanel*>(Qt::FindDirectChildrenOnly).isEmpty();
}

} // namespace

TFormMain::TFormMain(const QStringList& aArguments, QWidget* aParent)
    : QWidget(aParent), FArguments(aArguments),
      FStartOptions(TStartOptions::FromArguments(aArguments)) {
  InstallAccessibleFactory();
  setMinimumSize(MinimumClientSize);
  resize(ClientSize);
  CreateComponents();
  RestorePlacement();
  SetListHost(this);
  // The window's keys reach it whichever of its controls has the focus, and before that control;
  // the log's scroll bars are watched from here too.
  qApp->installEventFilter(this);
  FormCreate();
}

TFormMain::~TFormMain() {
  SavePlacement();
  qApp->removeEventFilter(this);
  SetListHost(nullptr);
  FormDestroy();
}

// Start-up in its fixed order. A check that fails has logged why and ends it; the window stays
// open with the log.
void TFormMain::FormCreate() {
  FListBox = ListBoxWindowsUpdate;
  ConnectEngine();
  InitializeLanguage();
  InitializeControls();
  const bool lStarted = FEngine.Start();
  OfferElevation();
  if (lStarted)
    SearchOnStart();
}

// The creator's line opens the log.
void TFormMain::InitializeLanguage() {
  TLanguage::Initialize();
  const QString lCreator = TLanguage::GetLangValue(txt_Creator);
  if (!lCreator.isEmpty())
    AddLogLine(lCreator);
}

// A program the engine waits for (an installer, a removal) is never stopped half-way: the window
// says it waits, and closes once the program has ended.
void TFormMain::closeEvent(QCloseEvent* aEvent) {
  if (FEngine.IsTaskRunning()) {
    if (!FCloseWhenTaskEnds) {
      FEngine.StopTask();
      TextStatus->setText(TLanguage::GetLangValue(txt_Log_WaitingToClose));
      AddLogLine(TLanguage::GetLangValue(txt_Log_WaitingToClose));
    }
    FCloseWhenTaskEnds = true;
    aEvent->ignore();
    return;
  }
  FormClose();
  aEvent->accept();
}

// A running operation is cancelled; the window closes in any case.
void TFormMain::FormClose() {
  if (FEngine.IsBusy())
    FEngine.Cancel();
}

// Every argument that holds "-onclose " names a command line to start, hidden and without
// waiting, once the window is gone; whether it starts is not reported, as nobody would see it.
void TFormMain::FormDestroy() {
  for (const QString& lArgument : std::as_const(FArguments)) {
    const int lAt = lArgument.indexOf(OnCloseSwitch);
    if (lAt >= 0)
      Platform().StartProcess(lArgument.mid(lAt + OnCloseSwitch.size()));
  }
}

bool TFormMain::eventFilter(QObject* aWatched, QEvent* aEvent) {
  if (aEvent->type() == QEvent::KeyPress && KeyPressed(aWatched, static_cast<QKeyEvent*>(aEvent)))
    return true;
  if (aEvent->type() == QEvent::KeyRelease &&
      KeyReleased(aWatched, static_cast<QKeyEvent*>(aEvent)))
    return true;
  if (ChangesLogLayout(aWatched, aEvent))
    MemoLogChangeTracking();
  return QWidget::eventFilter(aWatched, aEvent);
}

// A key released in the window. A held key repeats only its press on Windows, so a repeated
// release is no key-up. Answers whether the window used the key.
bool TFormMain::KeyReleased(QObject* aReceiver, QKeyEvent* aEvent) {
  const auto* lReceiver = qobject_cast<QWidget*>(aReceiver);
  if (!lReceiver || lReceiver->window() != this || aEvent->isAutoRepeat())
    return false;
  return FormKeyUp(aEvent->key(), aEvent->modifiers());
}

bool TFormMain::FormKeyUp(int aKey, Qt::KeyboardModifiers aShift) {
  const Qt::KeyboardModifiers lHeld = HeldModifiers(aShift);
  if (aKey == Qt::Key_L && lHeld == (Qt::ControlModifier | Qt::ShiftModifier)) {
    ExportLanguageTemplate();
    return true;
  }
  if (aKey == Qt::Key_Escape && lHeld == Qt::NoModifier) {
    // Escape belongs to a panel while one is there, sliding out included: it closes an open one
    // as its close icon does. Only without any panel it clears the filter.
    if (TFrameSidePanel* lPanel = OpenSidePanel())
      lPanel->IconHideClick(lPanel->IconHide);
    else if (!HasSidePanel(LayoutForm))
      ClearFilter();
    return true;
  }
  return false;
}

// Writes the English texts under the user's language code, as a template for a translator.
void TFormMain::ExportLanguageTemplate() {
  QString lFilePath;
  const bool lWritten = TLanguage::ExportDefault(lFilePath);
  const int lLine = AddLogLine(QDir::toNativeSeparators(lFilePath));
  if (!lWritten)
    FEngine.Log().Append(lLine, GetResultText(1), 1);
}

void TFormMain::ClearFilter() {
  EditFilter->clear();
  EditFilter->clearFocus();
}
