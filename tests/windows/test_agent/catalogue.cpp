#include "test_agent/catalogue.h"

namespace testagent {

namespace {

using TCategories = std::vector<std::pair<std::wstring, std::wstring>>;

const std::pair<std::wstring, std::wstring> SecurityUpdates = {
    L"Security Updates", L"0fa1201d-4330-4fa8-8ae9-b877473b6441"};
const std::pair<std::wstring, std::wstring> UpdateRollups = {
    L"Update Rollups", L"28bc880e-0592-4cbf-8f95-c79b17911d5f"};
const std::pair<std::wstring, std::wstring> DefinitionUpdates = {
    L"Definition Updates", L"e0789628-ce08-4437-be74-2495b842f43b"};
const std::pair<std::wstring, std::wstring> Drivers = {L"Drivers",
                                                       L"ebfc1fc5-71a4-4f7b-9aca-3b9a503104a0"};
const std::pair<std::wstring, std::wstring> FeaturePacks = {
    L"Feature Packs", L"b54e7d24-7add-428f-8b75-90a396fa584f"};
const std::pair<std::wstring, std::wstring> Windows10 = {L"Windows 10, version 1903 and later",
                                                         L"b3c75dc1-155f-4be4-b015-3f1a91758e52"};

constexpr std::uint64_t MB = 1024 * 1024;

DATE Date(WORD aYear, WORD aMonth, WORD aDay, WORD aHour = 0, WORD aMinute = 0) {
  SYSTEMTIME lTime{aYear, aMonth, 0, aDay, aHour, aMinute, 0, 0};
  DATE lDate = 0;
  SystemTimeToVariantTime(&lTime, &lDate);
  return lDate;
}

// An update as the agent describes one, found on the support site by its KB number.
std::shared_ptr<fake::TUpdateData> Update(const std::wstring& aTitle, const std::wstring& aKB,
                                          const std::wstring& aUpdateID, DATE aReleased,
                                          std::uint64_t aSize, TCategories aCategories) {
  auto lUpdate = std::make_shared<fake::TUpdateData>();
  lUpdate->Title = aTitle;
  lUpdate->KBArticleIDs = {aKB};
  lUpdate->UpdateID = aUpdateID;
  lUpdate->RevisionNumber = 1;
  lUpdate->LastDeploymentChangeTime = aReleased;
  lUpdate->MaxDownloadSize = aSize;
  lUpdate->MinDownloadSize = 0;
  lUpdate->Categories = std::move(aCategories);
  lUpdate->SupportUrl = L"https://support.microsoft.com/help/" + aKB;
  lUpdate->MoreInfoUrls = {lUpdate->SupportUrl};
  lUpdate->SecurityBulletinIDs = {};
  lUpdate->MsrcSeverity = L"";
  lUpdate->ReleaseNotes = L"";
  lUpdate->IsMandatory = false;
  lUpdate->EulaAccepted = true;
  lUpdate->EulaText = L"";
  lUpdate->Impact = 0;
  lUpdate->RebootBehavior = 0;
  lUpdate->UninstallationNotes = L"";
  lUpdate->DownloadUrls = {L"http://download.windowsupdate.com/c/msdownload/update/software/kb" +
                           aKB + L".cab"};
  return lUpdate;
}

std::shared_ptr<fake::TUpdateData> CumulativeUpdate() {
  auto lUpdate = Update(L"2024-11 Cumulative Update for Windows 10 Version 22H2 for x64-based "
                        L"Systems (KB5046613)",
                        L"5046613", L"9b3b1f38-5e0f-4c7e-a8c5-2b6a4e0d1c71", Date(2024, 11, 12),
                        684 * MB, {SecurityUpdates, Windows10});
  lUpdate->Description = L"Install this update to fix problems in Windows. For the complete "
                         L"list of the fixes this update includes, see the associated Microsoft "
                         L"Knowledge Base article.";
  lUpdate->CveIDs = {L"CVE-2024-43451", L"CVE-2024-49039"};
  lUpdate->MsrcSeverity = L"Critical";
  lUpdate->IsMandatory = true;
  lUpdate->RebootBehavior = 2;
  lUpdate->RebootRequired = true;
  lUpdate->UninstallationNotes = L"This software update can be removed by selecting View "
                                 L"installed updates in the Programs and Features Control Panel.";
  return lUpdate;
}

std::shared_ptr<fake::TUpdateData> DotNetUpdate() {
  auto lUpdate = Update(L"2024-11 Cumulative Update for .NET Framework 3.5, 4.8 and 4.8.1 for "
                        L"Windows 10 Version 22H2 for x64 (KB5046541)",
                        L"5046541", L"4e1d2a07-7c3b-4b8e-9f14-6d0c5a2e8b93", Date(2024, 11, 12),
                        79 * MB, {SecurityUpdates, Windows10});
  lUpdate->Description = L"A security vulnerability has been found in a Microsoft software "
                         L"product that could affect your system. You can help protect your "
                         L"system by installing this update from Microsoft.";
  lUpdate->CveIDs = {L"CVE-2024-43498"};
  lUpdate->MsrcSeverity = L"Important";
  lUpdate->RebootBehavior = 2;
  lUpdate->RebootRequired = true;
  return lUpdate;
}

std::shared_ptr<fake::TUpdateData> DisplayDriver() {
  auto lUpdate =
      Update(L"NVIDIA - Display - 31.0.15.5222", L"", L"c7a2e5d9-3b41-4f6a-8e2d-91b0c4f7a365",
             Date(2024, 6, 10), 612 * MB, {Drivers});
  lUpdate->KBArticleIDs = {};
  lUpdate->SupportUrl = L"https://www.nvidia.com/Download/index.aspx";
  lUpdate->MoreInfoUrls = {lUpdate->SupportUrl};
  lUpdate->Description = L"NVIDIA Display driver update released in June 2024";
  lUpdate->IsDriver = true;
  lUpdate->DriverClass = L"Display";
  lUpdate->HandlerID = L"http://schemas.microsoft.com/msus/2002/12/UpdateHandlers/WindowsDriver";
  return lUpdate;
}

std::shared_ptr<fake::TUpdateData> RemovalTool() {
  auto lUpdate = Update(L"Windows Malicious Software Removal Tool x64 - v5.129 (KB890830)",
                        L"890830", L"0d5b8e61-2f4c-4a97-b3e8-7c1a9d2f6e04", Date(2024, 11, 12),
                        78 * MB, {UpdateRollups, Windows10});
  lUpdate->Description = L"After the download, this tool runs one time to check your computer "
                         L"for infection by specific, prevalent malicious software. If an "
                         L"infection is found, the tool will remove it.";
  lUpdate->EulaAccepted = false;
  lUpdate->EulaText = L"MICROSOFT SOFTWARE LICENSE TERMS\nMICROSOFT WINDOWS MALICIOUS SOFTWARE "
                      L"REMOVAL TOOL";
  lUpdate->HandlerID =
      L"http://schemas.microsoft.com/msus/2002/12/UpdateHandlers/CommandLineInstallation";
  return lUpdate;
}

std::shared_ptr<fake::TUpdateData> DefenderUpdate() {
  auto lUpdate = Update(L"Security Intelligence Update for Microsoft Defender Antivirus - "
                        L"KB2267602 (Version 1.421.1362.0)",
                        L"2267602", L"e4f6a9c2-8d13-4b5e-a7f0-3c9d1b2e5a68", Date(2024, 11, 20),
                        2 * MB, {DefinitionUpdates});
  lUpdate->Description = L"Install this update to revise the files that are used to detect "
                         L"viruses, spyware, and other potentially unwanted software.";
  lUpdate->IsInstalled = true;
  return lUpdate;
}

std::shared_ptr<fake::TUpdateData> Silverlight() {
  auto lUpdate =
      Update(L"Microsoft Silverlight (KB4481252)", L"4481252",
             L"a8c3d7e1-6f2b-4d90-b5a4-e2f1c0d9b347", Date(2019, 2, 12), 7 * MB, {FeaturePacks});
  lUpdate->Description = L"Microsoft Silverlight is a Web browser plug-in for Windows and Mac "
                         L"OS X that delivers high quality video/audio, animation, and richer "
                         L"Website experiences in popular Web browsers.";
  lUpdate->IsHidden = true;
  return lUpdate;
}

} // namespace

void FillCatalogue(fake::TAgentState& aState) {
  const auto lCumulative = CumulativeUpdate();
  const auto lDotNet = DotNetUpdate();
  const auto lDefender = DefenderUpdate();
  aState.Updates = {lCumulative, lDotNet, DisplayDriver(), RemovalTool(), lDefender, Silverlight()};
  const std::wstring lOrchestrator = L"UpdateOrchestrator";
  aState.History = {fake::HistoryEntry(*lDefender, uoInstallation, orcSucceeded, S_OK,
                                       Date(2024, 11, 20, 9, 14), lOrchestrator),
                    // CBS_E_INSTALLERS_FAILED
                    fake::HistoryEntry(*lCumulative, uoInstallation, orcFailed, HRESULT(0x800F0922),
                                       Date(2024, 11, 13, 3, 12), lOrchestrator),
                    // ERROR_SXS_COMPONENT_STORE_CORRUPT
                    fake::HistoryEntry(*lDotNet, uoInstallation, orcFailed, HRESULT(0x80073712),
                                       Date(2024, 11, 13, 3, 5), lOrchestrator)};
  aState.Services = {
      {L"Windows Update", L"9482f4b4-e343-43b6-b170-9a65bc822c77", L"wu", true, false}};
}

} // namespace testagent
