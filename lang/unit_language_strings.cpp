#include "unit_language_strings.h"

#include "unit_defines.h"
#include "unit_language.h"

#include <span>

namespace {

// One key with its English and Russian text; an entry without a key is a separator line of the
// default table, which groups the keys in an exported file.
struct TBuiltInText {
  QString Key;
  QString English;
  QString Russian;
};

std::span<const TBuiltInText> BuiltInTexts() {
  static const TBuiltInText lTexts[] = {
      {txt_Creator, QString(), QString()},
      {},
      {txt_IsWOW64, QStringLiteral("This application is for the x86 platform. Run the x64 version"),
       QStringLiteral("Это приложение для платформы x86. Запустите версию для x64")},
      {txt_FileNotFound, QStringLiteral("File not found: %s"),
       QStringLiteral("Файл не найден: %s")},
      {txt_ServiceChecking, QStringLiteral("Checking Windows Update service..."),
       QStringLiteral("Проверка службы Windows Update...")},
      {txt_ServiceIsDisabled,
       QStringLiteral("Windows Update service is disabled. Starting Windows Update service..."),
       QStringLiteral("Служба Windows Update отключена. Запуск службы Windows Update...")},
      {txt_VersionWUA, QStringLiteral("Windows Update Agent version: %d.%d"),
       QStringLiteral("Версия Windows Update Agent: %d.%d")},
      {txt_VersionAPI, QStringLiteral("Windows Update Agent API version: %s"),
       QStringLiteral("Версия Windows Update Agent API: %s")},
      {txt_WUA_UpdateRequired,
       QStringLiteral("Windows Update Agent needs to be updated to version: %d.%d"),
       QStringLiteral("Windows Update Agent необходимо обновить до версии: %d.%d")},
      {txt_InitializationAPI, QStringLiteral("Initialization Windows Update Agent API..."),
       QStringLiteral("Инициализация Windows Update Agent API...")},
      {txt_CommittingUpdates, QStringLiteral("Committing updates..."),
       QStringLiteral("Применение обновлений...")},
      {},
      {txt_Size_Byte, QStringLiteral("b"), QStringLiteral("б")},
      {txt_Size_Kilobyte, QStringLiteral("Kb"), QStringLiteral("Кб")},
      {txt_Size_Megabyte, QStringLiteral("Mb"), QStringLiteral("Мб")},
      {txt_Size_Gigabyte, QStringLiteral("Gb"), QStringLiteral("Гб")},
      {},
      {txt_Button_WindowsUpdate, QStringLiteral("Windows Update"),
       QStringLiteral("Windows Update")},
      {txt_Button_Installed, QStringLiteral("Installed"), QStringLiteral("Установленные")},
      {txt_Button_Hidden, QStringLiteral("Hidden"), QStringLiteral("Скрытые")},
      {txt_Button_History, QStringLiteral("Update History"), QStringLiteral("История обновлений")},
      {txt_Button_Cancel, QStringLiteral("Cancel"), QStringLiteral("Отмена")},
      {txt_Button_Reboot, QStringLiteral("Reboot"), QStringLiteral("Перезагрузить")},
      {txt_Combobox_NotConfigured, QStringLiteral("Not configured"),
       QStringLiteral("Не настроено")},
      {txt_Combobox_Disabled, QStringLiteral("Disabled"), QStringLiteral("Отключено")},
      {txt_Combobox_NotificationMode, QStringLiteral("Notification mode"),
       QStringLiteral("Режим уведомлений")},
      {txt_Combobox_DownloadOnly, QStringLiteral("Download only"),
       QStringLiteral("Только скачивать")},
      {txt_Combobox_Other, QStringLiteral("Other"), QStringLiteral("Другое")},
      {txt_Checkbox_MicrosoftUpdate, QStringLiteral("Microsoft Update"),
       QStringLiteral("Microsoft Update")},
      {txt_Checkbox_IncludeDrivers, QStringLiteral("Include drivers"),
       QStringLiteral("Включая драйвера")},
      {txt_Checkbox_IncludeSuperseded, QStringLiteral("Include superseded"),
       QStringLiteral("Включая замененные")},
      {txt_Checkbox_OfflineMode, QStringLiteral("Offline mode"), QStringLiteral("Режим Offline")},
      {txt_Checkbox_SelectAll, QStringLiteral("Select all"), QStringLiteral("Выбрать все")},
      {txt_Checkbox_SelectedByWU, QStringLiteral("Selected by Windows Update"),
       QStringLiteral("Выбранные Windows Update")},
      {txt_Groupbox_SearchSettings, QStringLiteral("Search settings"),
       QStringLiteral("Настройки поиска")},
      {txt_Groupbox_AutomaticUpdates, QStringLiteral("Automatic updates"),
       QStringLiteral("Автоматические обновления")},
      {txt_Hint_Search, QStringLiteral("Check for updates"),
       QStringLiteral("Проверить обновления")},
      {txt_Hint_Download, QStringLiteral("Download only"), QStringLiteral("Cкачать обновления")},
      {txt_Hint_Install, QStringLiteral("Install updates"),
       QStringLiteral("Установить обновления")},
      {txt_Hint_Uninstall, QStringLiteral("Uninstall updates"),
       QStringLiteral("Удалить обновления")},
      {txt_Hint_Hide, QStringLiteral("Hide updates"), QStringLiteral("Скрыть обновления")},
      {txt_Hint_Unhide, QStringLiteral("Unhide hidden updates"),
       QStringLiteral("Убрать обновления из скрытых")},
      {txt_Hint_Cancel, QStringLiteral("Cancel"), QStringLiteral("Отмена")},
      {txt_Hint_Reboot, QStringLiteral("Reboot now"), QStringLiteral("Перезагрузить сейчас")},
      {txt_Prompt_Filter, QStringLiteral("Find in list"), QStringLiteral("Найти в списке")},
      {txt_Title_RebootRequired, QStringLiteral("Reboot required"),
       QStringLiteral("Требуется перезагрузка")},
      {txt_Title_UpdateInformation, QStringLiteral("Update information"),
       QStringLiteral("Информация об обновлении")},
      {txt_Description_RebootRequired,
       QStringLiteral("To complete a system reboot is required. Reboot now?"),
       QStringLiteral(
           "Для завершения требуется перезагрузка системы. Выполнить перезагрузку сейчас?")},
      {},
      {txt_Log_RebootRequired, QStringLiteral("Requires a system reboot to complete"),
       QStringLiteral("Для завершения требуется перезагрузка системы")},
      {txt_Log_RebootSystem, QStringLiteral("Reboot system..."),
       QStringLiteral("Перезагрузка системы...")},
      {},
      {txt_UpdateStatus_PendingForDownload, QStringLiteral("Pending for download"),
       QStringLiteral("Ожидает скачивания")},
      {txt_UpdateStatus_PendingForInstall, QStringLiteral("Pending for install"),
       QStringLiteral("Ожидает установки")},
      {txt_UpdateStatus_PendingForReboot, QStringLiteral("Pending for reboot"),
       QStringLiteral("Ожидает перезагрузки")},
      {txt_UpdateStatus_Initializing, QStringLiteral("Initializing"),
       QStringLiteral("Инициализация")},
      {txt_UpdateStatus_Verifying, QStringLiteral("Verifying"), QStringLiteral("Проверка")},
      {},
      {txt_OperationResult_Failed, QStringLiteral("Failed"), QStringLiteral("Неудачно")},
      {txt_OperationResult_FailedErrorCode, QStringLiteral("Failed with error code: 0x%.8x"),
       QStringLiteral("Неудачно. Код ошибки: 0x%.8x")},
      {txt_OperationResult_Succeeded, QStringLiteral("Succeeded"), QStringLiteral("Завершено")},
      {txt_OperationResult_SucceededErrorCode, QStringLiteral("Succeeded with error code: 0x%.8x"),
       QStringLiteral("Завершено с ошибкой: 0x%.8x")},
      {txt_OperationResult_SucceededWithErrors,
       QStringLiteral("Succeeded with errors. The results might be incomplete"),
       QStringLiteral("Завершено с ошибками. Результаты могут быть неполными")},
      {txt_OperationResult_NotStarted, QStringLiteral("Not started"), QStringLiteral("Не начато")},
      {txt_OperationResult_InProgress, QStringLiteral("In progress"), QStringLiteral("В процессе")},
      {txt_OperationResult_Aborted, QStringLiteral("Aborted"), QStringLiteral("Прервано")},
      {},
      {txt_SearchProcess, QStringLiteral("Searching for updates..."),
       QStringLiteral("Поиск обновлений...")},
      {txt_SearchProcessWarning, QStringLiteral("Warning: 0x%.8x %s"),
       QStringLiteral("Предупреждение : 0x%.8x %s")},
      {txt_DownloadProcess, QStringLiteral("Downloading updates..."),
       QStringLiteral("Скачивание обновлений...")},
      {txt_DownloadProcessItem, QStringLiteral("Downloading \"%s\"..."),
       QStringLiteral("Скачивание \"%s\"...")},
      {txt_InstallationProcess, QStringLiteral("Installing updates..."),
       QStringLiteral("Установка обновлений...")},
      {txt_InstallationProcessItem, QStringLiteral("Installing \"%s\"..."),
       QStringLiteral("Установка \"%s\"...")},
      {txt_InstallationRequiresExclusive,
       QStringLiteral("\"%s\" must be installed exclusive. Skipping"),
       QStringLiteral("\"%s\" должно быть установлено отдельно. Пропуск")},
      {txt_UninstallationProcess, QStringLiteral("Uninstalling updates..."),
       QStringLiteral("Удаление обновлений...")},
      {txt_UninstallationProcessItem, QStringLiteral("Uninstalling \"%s\"..."),
       QStringLiteral("Удаление \"%s\"...")},
      {txt_Log_InstallerNotTrusted,
       QStringLiteral("\"%s\" is not run: its signature does not verify (%s). It will be "
                      "downloaded again"),
       QStringLiteral("\"%s\" не запущен: его подпись не прошла проверку (%s). Он будет "
                      "скачан заново")},
      {txt_Log_WaitingToClose,
       QStringLiteral("Waiting for the running program to finish before closing..."),
       QStringLiteral("Ожидание завершения запущенной программы перед закрытием...")},
      {},
      {txt_EmptyList_NoSearch, QStringLiteral("No search yet: click Search to look for updates."),
       QStringLiteral("Поиск еще не выполнялся: нажмите кнопку поиска, чтобы найти обновления.")},
      {txt_EmptyList_SearchFailed,
       QStringLiteral("The search did not finish: see the log, then click Search to try again."),
       QStringLiteral("Поиск не завершен: см. журнал и нажмите кнопку поиска еще раз.")},
      {txt_EmptyList_NoUpdates, QStringLiteral("The search found no updates to install."),
       QStringLiteral("Поиск не нашел обновлений для установки.")},
      {txt_EmptyList_NoInstalled, QStringLiteral("The search found no installed updates."),
       QStringLiteral("Поиск не нашел установленных обновлений.")},
      {txt_EmptyList_NoHidden, QStringLiteral("The search found no hidden updates."),
       QStringLiteral("Поиск не нашел скрытых обновлений.")},
      {txt_EmptyList_NoHistory, QStringLiteral("The update history is empty."),
       QStringLiteral("История обновлений пуста.")},
      {txt_EmptyList_NoMatch, QStringLiteral("No update matches \"%s\"."),
       QStringLiteral("Нет обновлений, подходящих под \"%s\".")},
      {txt_HideProcessItem, QStringLiteral("Hiding \"%s\"..."),
       QStringLiteral("Скрытие \"%s\"...")},
      {txt_UnhideProcessItem, QStringLiteral("Unhiding \"%s\"..."),
       QStringLiteral("Возврат из скрытых \"%s\"...")},
      {txt_Log_TurningOn, QStringLiteral("Turning on \"%s\"..."),
       QStringLiteral("Включение \"%s\"...")},
      {txt_Log_TurningOff, QStringLiteral("Turning off \"%s\"..."),
       QStringLiteral("Отключение \"%s\"...")},
      {txt_Log_Changing, QStringLiteral("Changing \"%s\" from \"%s\" to \"%s\"..."),
       QStringLiteral("Изменение \"%s\" с \"%s\" на \"%s\"...")},
      {txt_Log_CouldNotOpen, QStringLiteral("Could not open %s"),
       QStringLiteral("Не удалось открыть %s")},
      {txt_Menu_Copy, QStringLiteral("Copy"), QStringLiteral("Копировать")},
      {txt_Menu_SelectAll, QStringLiteral("Select All"), QStringLiteral("Выделить все")},
      {txt_Menu_SaveLogAs, QStringLiteral("Save log as…"), QStringLiteral("Сохранить журнал как…")},
      {txt_Title_SaveLog, QStringLiteral("Save log"), QStringLiteral("Сохранение журнала")},
      {txt_Filter_LogFiles, QStringLiteral("Text files (*.txt);;All files (*)"),
       QStringLiteral("Текстовые файлы (*.txt);;Все файлы (*)")},
      {txt_SaveLogFailed, QStringLiteral("Could not save the log to %s: %s"),
       QStringLiteral("Не удалось сохранить журнал в %s: %s")},
      {txt_Log_CatalogueToDownload,
       QStringLiteral("The offline update database must be downloaded first"),
       QStringLiteral("Сначала нужно загрузить автономную базу обновлений")},
      {},
      {txt_Rule_NoName, QStringLiteral("A rule needs a name"), QStringLiteral("Правилу нужно имя")},
      {txt_Rule_NoCriterion,
       QStringLiteral("The rule \"%s\" matches nothing: give it KB numbers, a title pattern, "
                      "categories, drivers, optional updates or an age in days"),
       QStringLiteral(
           "Правило \"%s\" ничему не соответствует: укажите номера KB, шаблон "
           "заголовка, категории, драйверы, необязательные обновления или возраст в днях")},
      {txt_Rule_BadPattern,
       QStringLiteral(
           "The rule \"%s\": the title pattern \"%s\" is not a valid regular expression: %s"),
       QStringLiteral("Правило \"%s\": шаблон заголовка \"%s\" не является допустимым регулярным "
                      "выражением: %s")},
      {txt_Rule_BadKb, QStringLiteral("The rule \"%s\": \"%s\" is not a KB number"),
       QStringLiteral("Правило \"%s\": \"%s\" не является номером KB")},
      {txt_Rule_BadDays, QStringLiteral("The rule \"%s\": the age in days can't be negative"),
       QStringLiteral("Правило \"%s\": возраст в днях не может быть отрицательным")},
      {txt_Rule_NameTaken, QStringLiteral("There is a rule named \"%s\" already"),
       QStringLiteral("Правило с именем \"%s\" уже есть")},
      {txt_Rule_Unknown, QStringLiteral("There is no rule named \"%s\""),
       QStringLiteral("Нет правила с именем \"%s\"")},
      {txt_Rules_FileKept,
       QStringLiteral(
           "The rules file %s can't be used, so it is kept as it is and not written to: %s"),
       QStringLiteral("Файл правил %s нельзя использовать, поэтому он оставлен как есть и не "
                      "перезаписывается: %s")},
      {txt_Rules_Unreadable, QStringLiteral("it can't be read (%s)"),
       QStringLiteral("его не удается прочитать (%s)")},
      {txt_Rules_NotJson, QStringLiteral("it is not JSON (%s)"),
       QStringLiteral("он не в формате JSON (%s)")},
      {txt_Rules_UnknownVersion,
       QStringLiteral("its version is %s, but this program knows version %d"),
       QStringLiteral("его версия %s, а программа знает версию %d")},
      {txt_Rules_NoList, QStringLiteral("it has no list \"rules\""),
       QStringLiteral("в нем нет списка \"rules\"")},
      {txt_Rules_NotARule, QStringLiteral("its rule %d is not a JSON object"),
       QStringLiteral("его правило %d не является объектом JSON")},
      {txt_Rules_BadValue, QStringLiteral("its rule %d has a value of the wrong kind for \"%s\""),
       QStringLiteral("у его правила %d значение неверного вида для \"%s\"")},
      {txt_Rules_UnknownKey, QStringLiteral("its rule %d has the unknown key \"%s\""),
       QStringLiteral("у его правила %d неизвестный ключ \"%s\"")},
      {txt_Rules_BadRule, QStringLiteral("its rule %d can't be used: %s"),
       QStringLiteral("его правило %d нельзя использовать: %s")},
      {txt_Rules_NotWritten, QStringLiteral("Could not write the rules file %s: %s"),
       QStringLiteral("Не удалось записать файл правил %s: %s")},
      {txt_Log_RuleHiding, QStringLiteral("Hiding \"%s\" by the rule \"%s\"..."),
       QStringLiteral("Скрытие \"%s\" по правилу \"%s\"...")},
  };
  return lTexts;
}

// Adds one column of the texts under aCode, keeping the current code aside meanwhile.
void AddTexts(const QString& aCode, QString TBuiltInText::*aText, bool aWithSeparators) {
  const QString lKeptCode = TLanguage::LangCode();
  TLanguage::SetLangCode(aCode);
  for (const TBuiltInText& lText : BuiltInTexts())
    if (aWithSeparators || !lText.Key.isEmpty())
      TLanguage::AddPair(lText.Key, lText.*aText);
  TLanguage::SetLangCode(lKeptCode);
}

} // namespace

void AddDefaultTexts() {
  AddTexts(QString(), &TBuiltInText::English, true);
}

void AddRussianTexts() {
  AddTexts(QStringLiteral("ru"), &TBuiltInText::Russian, false);
}
