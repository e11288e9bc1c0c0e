// The real machine's platform over fakes of its Win32 core, its Task Scheduler core and the
// agent's core: what the program hands the platform reaches Windows in Windows' form, and the
// answers come back in the program's.

#include "core_agent_fakes.h"
#include "fake_windows_system.h"
#include "fake_windows_tasks.h"
#include "platform/win32/windows_platform.h"

#include <QTest>

namespace {

// TFixture keeps plain pointers to System and Tasks while the platform owns them through the
// unique_ptrs, so a test can preset their state and read back what the platform handed them. Those
// pointers stay valid for exactly as long as Platform does.
struct TFixture {
  win32fake::TFakeSystem* System = new win32fake::TFakeSystem;
  win32fake::TFakeTasks* Tasks = new win32fake::TFakeTasks;
  std::shared_ptr<corefake::TAgent> Agent = std::make_shared<corefake::TAgent>();
  // Platform is declared last, so System, Tasks and Agent already hold their objects when its
  // initializer reads them. Moving it above them would hand it null pointers and an empty agent.
  TWindowsPlatform Platform{std::unique_ptr<win32::TSystem>(System),
                            std::unique_ptr<win32::TTasks>(Tasks), Agent};
};

} // namespace

class TestWindowsPlatform : public QObject {
  Q_OBJECT

private slots:
  void RegistryValuesKeepTheirTypeAndBytes() {
    TFixture lFixture;
    TRegistry& lRegistry = lFixture.Platform.LocalMachine();
    std::unique_ptr<TRegistryKey> lKey;
    const QString lPath =
        QStringLiteral("\\SOFTWARE\\Policies\\Microsoft\\Windows\\WindowsUpdate\\AU\\");
    // The key does not exist yet, so opening it for reading must fail with ERROR_FILE_NOT_FOUND
    // until CreateKey makes it.
    QCOMPARE(lRegistry.OpenKey(lPath, raRead, lKey), ERROR_FILE_NOT_FOUND);
    QCOMPARE(lRegistry.CreateKey(lPath, lKey), ERROR_SUCCESS);
    QVERIFY(
        lFixture.System->Keys.count(L"SOFTWARE\\Policies\\Microsoft\\Windows\\WindowsUpdate\\AU"));

    QCOMPARE(lKey->SetValue(QStringLiteral("NoAutoUpdate"), TRegistryValue::Dword(1)),
             ERROR_SUCCESS);
    const TRegistryValue lText{REG_SZ, QByteArray("h\0t\0\0\0", 6)};
    QCOMPARE(lKey->SetValue(QStringLiteral("WUServer"), lText), ERROR_SUCCESS);

    std::unique_ptr<TRegistryKey> lReader;
    // A second key object, opened on its own, reads what the first one wrote, so the values live
    // in the system's store and not in the key object.
    QCOMPARE(lRegistry.OpenKey(lPath, raRead, lReader), ERROR_SUCCESS);
    TRegistryValue lValue;
    QCOMPARE(lReader->QueryValue(QStringLiteral("NoAutoUpdate"), lValue), ERROR_SUCCESS);
    QCOMPARE(lValue.AsDword(), std::optional<quint32>(1));
    QCOMPARE(lReader->QueryValue(QStringLiteral("WUServer"), lValue), ERROR_SUCCESS);
    QCOMPARE(lValue.Type, REG_SZ);
    QCOMPARE(lValue.Data, lText.Data);
    QCOMPARE(lReader->QueryValue(QStringLiteral("Missing"), lValue), ERROR_FILE_NOT_FOUND);
    QStringList lNames;
    QCOMPARE(lReader->ValueNames(lNames), ERROR_SUCCESS);
    // The expected list is in write order and in alphabetical order alike, so this check does not
    // tell which of the two orders the platform keeps.
    QCOMPARE(lNames, QStringList({QStringLiteral("NoAutoUpdate"), QStringLiteral("WUServer")}));
    TRegistryKeyInfo lInfo;
    QCOMPARE(lReader->QueryInfo(lInfo), ERROR_SUCCESS);
    // ValueCount counts exactly the two values set above.
    QCOMPARE(lInfo.ValueCount, 2u);
  }

  void ProgramsAndFilesReachWindowsInItsForm() {
    TFixture lFixture;
    const QString lInstaller = QStringLiteral("C:/Users/Admin/My Files/redist/setup.exe");
    quint32 lExitCode = 0;
    QCOMPARE(lFixture.Platform.RunProcess(
                 QLatin1Char('"') + lInstaller + QStringLiteral("\" /quiet"), lExitCode),
             ERROR_SUCCESS);
    // The platform returns the run's exit code through lExitCode unchanged, while the call's own
    // result is ERROR_SUCCESS.
    QCOMPARE(lExitCode, 3010u);
    QCOMPARE(lFixture.Platform.StartProcess(QStringLiteral("\"C:/x.exe\"")), ERROR_SUCCESS);
    // VerifyFileTrust answers the system's code itself, not a success flag, so a nonzero code here
    // means the code passed through as given.
    QCOMPARE(lFixture.Platform.VerifyFileTrust(lInstaller), 0x800B0100u);
    QCOMPARE(lFixture.Platform.RestartSystem(0x80020011), ERROR_SUCCESS);
    // Calls is the system's log in call order. Command lines reach it unchanged, forward slashes
    // and quotes included, while the path given to verify is turned into backslashes. The restart
    // code 0x80020011 arrives as the unsigned decimal 2147614737.
    QCOMPARE(lFixture.System->Calls,
             std::vector<std::wstring>(
                 {L"run \"C:/Users/Admin/My Files/redist/setup.exe\" /quiet", L"start \"C:/x.exe\"",
                  L"verify C:\\Users\\Admin\\My Files\\redist\\setup.exe", L"restart 2147614737"}));
  }

  void SystemFactsInTheProgramsTerms() {
    TFixture lFixture;
    TPlatform& lPlatform = lFixture.Platform;
    // The system's folder comes back with forward slashes, in the program's form.
    QCOMPARE(lPlatform.SystemFolder(), QStringLiteral("C:/Windows/system32"));
    QCOMPARE(lPlatform.OsVersion().Build, 19045u);
    QCOMPARE(lPlatform.NativeArchitecture(), paAMD64);
    // Changing Architecture after the first answer changes the next one, so NativeArchitecture
    // asks the system on each call and keeps nothing.
    lFixture.System->Architecture = win32::TArchitecture::X86;
    QCOMPARE(lPlatform.NativeArchitecture(), paX86);
    QCOMPARE(lPlatform.IsWow64Process(), std::optional<bool>(true));
    QCOMPARE(lPlatform.FileVersion(QStringLiteral("wuapi.dll")),
             std::optional<quint64>(0x0007000917763505ull));
    // A file the system does not know gives nullopt rather than a zero version.
    QCOMPARE(lPlatform.FileVersion(QStringLiteral("missing.dll")), std::nullopt);
    QCOMPARE(lPlatform.SystemMessage(5), QStringLiteral("Access is denied."));
    // The system's refusal comes back unchanged rather than being reported as success.
    QCOMPARE(lPlatform.EnableShutdownPrivilege(), ERROR_NOT_ALL_ASSIGNED);
    // The agent's classes come from the agent's core.
    QVERIFY(QueryInterface<IUpdateSession3>(lPlatform.CreateObject(AgentClass::UpdateSession)));
  }

  // Paths go to the scheduler in Windows' form and come back in the program's; the arguments
  // are the program's words and stay as they are, slashes, blanks and quotes included.
  void ATasksProgramReachesTheSchedulerInWindowsForm() {
    TFixture lFixture;
    TTaskScheduler& lScheduler = lFixture.Platform.TaskScheduler();
    const TTaskAction lAction{QStringLiteral("C:/Program Files/Corvalle/corvalle-cli.exe"),
                              {QStringLiteral("install"), QStringLiteral("--result"),
                               QStringLiteral("C:/ProgramData/Corvalle/tasks/run 1.json"),
                               QStringLiteral("say \"hi\""), QString()},
                              QStringLiteral("C:/ProgramData/Corvalle")};
    QCOMPARE(lScheduler.Register(QStringLiteral("run 1"), lAction), ERROR_SUCCESS);
    const win32::TTaskProgram& lProgram = lFixture.Tasks->Tasks.at(L"run 1");
    QCOMPARE(lProgram.Path, std::wstring(L"C:\\Program Files\\Corvalle\\corvalle-cli.exe"));
    QCOMPARE(lProgram.Arguments,
             std::vector<std::wstring>({L"install", L"--result",
                                        L"C:/ProgramData/Corvalle/tasks/run 1.json", L"say \"hi\"",
                                        L""}));
    QCOMPARE(lProgram.WorkingFolder, std::wstring(L"C:\\ProgramData\\Corvalle"));

    // Reading the action back converts the paths to forward slashes again, so the round trip
    // equals the action that was registered.
    TTaskAction lRead;
    QCOMPARE(lScheduler.Action(QStringLiteral("run 1"), lRead), ERROR_SUCCESS);
    QCOMPARE(lRead.Program, lAction.Program);
    QCOMPARE(lRead.Arguments, lAction.Arguments);
    QCOMPARE(lRead.WorkingFolder, lAction.WorkingFolder);
    QStringList lNames;
    QCOMPARE(lScheduler.Names(lNames), ERROR_SUCCESS);
    QCOMPARE(lNames, QStringList{QStringLiteral("run 1")});
    QCOMPARE(lScheduler.Run(QStringLiteral("run 1")), ERROR_SUCCESS);
    // Run hands the task's name to the scheduler's start, once.
    QCOMPARE(lFixture.Tasks->Started, std::vector<std::wstring>{L"run 1"});
    QCOMPARE(lScheduler.Remove(QStringLiteral("run 1")), ERROR_SUCCESS);
    QVERIFY(lFixture.Tasks->Tasks.empty());
  }

  void TaskStatesAndResultsAsTheSchedulerGivesThem() {
    TFixture lFixture;
    TTaskScheduler& lScheduler = lFixture.Platform.TaskScheduler();
    // An empty action is enough here: Status reports the scheduler's run state whatever the action
    // is.
    QCOMPARE(lScheduler.Register(QStringLiteral("t"), {}), ERROR_SUCCESS);
    // Each case pairs what the scheduler reports with the state expected from the platform.
    // LastResult must pass through unchanged, nullopt included, whatever the state.
    const struct {
      win32::TTaskRunStatus Given;
      TTaskState State;
    } lCases[] = {
        {{win32::TTaskRunState::Ready, std::nullopt}, TTaskState::Ready},
        {{win32::TTaskRunState::Queued, std::nullopt}, TTaskState::Queued},
        {{win32::TTaskRunState::Running, std::nullopt}, TTaskState::Running},
        {{win32::TTaskRunState::Ready, 0u}, TTaskState::Ready},
        {{win32::TTaskRunState::Ready, 0x80240022u}, TTaskState::Ready},
        {{win32::TTaskRunState::Disabled, 3010u}, TTaskState::Disabled},
        {{win32::TTaskRunState::Unknown, 1u}, TTaskState::Unknown},
    };
    // Each pass overwrites Tasks->RunStatus and reads the same task again, so the platform must
    // read the status afresh on every call.
    for (const auto& lCase : lCases) {
      lFixture.Tasks->RunStatus = lCase.Given;
      TTaskStatus lStatus;
      QCOMPARE(lScheduler.Status(QStringLiteral("t"), lStatus), ERROR_SUCCESS);
      QCOMPARE(lStatus.State, lCase.State);
      QCOMPARE(lStatus.LastResult, lCase.Given.LastResult);
    }
  }

  // The system's codes come back as they are, and nothing is read from a call that failed.
  void TheSchedulersCodesComeBackAsTheyAre() {
    TFixture lFixture;
    TTaskScheduler& lScheduler = lFixture.Platform.TaskScheduler();
    TTaskAction lAction{QStringLiteral("kept"), {}, {}};
    TTaskStatus lStatus{TTaskState::Running, 7u};
    QCOMPARE(lScheduler.Action(QStringLiteral("missing"), lAction), ERROR_FILE_NOT_FOUND);
    QCOMPARE(lScheduler.Status(QStringLiteral("missing"), lStatus), ERROR_FILE_NOT_FOUND);
    QCOMPARE(lScheduler.Stop(QStringLiteral("missing")), ERROR_FILE_NOT_FOUND);
    QCOMPARE(lAction.Program, QStringLiteral("kept"));
    QCOMPARE(lStatus.LastResult, std::optional<quint32>(7u));
    // Setting Failure makes each scheduler call fail with that code. A Win32 code and a value with
    // the high bit set must both come back unchanged.
    for (const quint32 lFailure : {ERROR_ACCESS_DENIED, quint32(0x80004001)}) {
      lFixture.Tasks->Failure = lFailure;
      QStringList lNames{QStringLiteral("kept")};
      QCOMPARE(lScheduler.Register(QStringLiteral("t"), lAction), lFailure);
      QCOMPARE(lScheduler.Run(QStringLiteral("t")), lFailure);
      QCOMPARE(lScheduler.Remove(QStringLiteral("t")), lFailure);
      QCOMPARE(lScheduler.Names(lNames), lFailure);
      QCOMPARE(lNames, QStringList{QStringLiteral("kept")});
    }
  }

  void APrivateFolderIsMadeByItsWindowsPath() {
    TFixture lFixture;
    QCOMPARE(lFixture.Platform.MakePrivateFolder(QStringLiteral("C:/ProgramData/Corvalle/tasks")),
             ERROR_SUCCESS);
    // With Elevated false the same call fails with ERROR_ACCESS_DENIED.
    lFixture.System->Elevated = false;
    QCOMPARE(lFixture.Platform.MakePrivateFolder(QStringLiteral("C:/ProgramData/Corvalle/tasks")),
             ERROR_ACCESS_DENIED);
    // The first logged call carries the folder in backslash form.
    QCOMPARE(lFixture.System->Calls.front(),
             std::wstring(L"private C:\\ProgramData\\Corvalle\\tasks"));
  }
};

QTEST_GUILESS_MAIN(TestWindowsPlatform)
#include "test_windows_platform.moc"
