@echo off
rem regdel's Windows suite, as the tests zip holds it: runs each group of
rem its test programs and each measurement beside it on this machine's own
rem registry, and prints PASS, FAIL or SKIPPED for each with the reason,
rem then the Windows version and "N passed, N failed, N skipped". The
rem programs were written against Wine's answers: a FAIL is where this
rem Windows answers otherwise, and its lines are the finding.
rem
rem The programs build trees and scratch keys under HKCU\Software and
rem remove them again, so runtests.cmd first lists HKCU\Software with reg
rem and starts only where none of those keys is listed; it lists again
rem before each group. Where reg fails or its listing cannot be read, it
rem says so and stops: it never runs a program that it cannot show is
rem working on keys of its own. Each program checks the same for itself.
rem It removes no key itself. Exit code: 0 when no group failed and one
rem passed, 1 when one failed, 2 when it stopped or did not start.
rem Started by its full path, as a double-click in Explorer starts it, it
rem waits for a key before its window closes, so that the report can be
rem read and copied; typed in a console, it does not.
rem
rem It runs only cmd's own commands and programs by their full paths: reg
rem from %SystemRoot%\System32 and the programs beside it. It reads every
rem output from a file in its own temp folder, starts no second cmd (no
rem for /f over a command, no pipe), and passes no path to a call.
setlocal EnableExtensions DisableDelayedExpansion
set "here=%~dp0"
set "reg=%SystemRoot%\System32\reg.exe"
rem The keys below HKCU\Software that the programs make and remove: the
rem target and the keys beside it, where the suite's links lead, the
rem contract's scratch key, the name table's scratch key and the mount point
rem of the hive probe.
set "keys=TestDir TestDir2 TestDi TestDirX Outside OutsideLeaf Nowhere Contract regdel-measure-names regdel-hive-probe"
rem Nothing from the caller's environment changes what a program does.
set "REGDEL_CONTRACT_PREFIX_HIVES="
set "stopped="
set "work="
set /a passed=0, failed=0, skipped=0, result=2
set "wait="
if /i "%~0"=="%~f0" set "wait=1"

echo regdel tests: the Windows suite on this machine. Please paste this whole
echo output into an issue, pass or fail: it is how regdel learns how Windows answers.
rem One line a file, outside any for: a for variable would be replaced
rem inside the folder's path too, where that holds its name after a %.
set "missing="
if not exist "%here%regdel.exe" set "missing=regdel.exe"
if not exist "%here%regdelnode_at.exe" set "missing=regdelnode_at.exe"
if not exist "%here%regdel_wine_tests.exe" set "missing=regdel_wine_tests.exe"
if not exist "%here%contract_tests.exe" set "missing=contract_tests.exe"
if not exist "%here%measure_names.exe" set "missing=measure_names.exe"
if not exist "%here%measure_ntstatus_map.exe" set "missing=measure_ntstatus_map.exe"
if not exist "%here%same_table.exe" set "missing=same_table.exe"
if not exist "%here%wine_names.txt" set "missing=wine_names.txt"
if not exist "%here%ntstatus_map.inc" set "missing=ntstatus_map.inc"
if defined missing (
  echo %missing% is not beside runtests.cmd: unzip the whole tests zip and run it there.
  goto :leave
)

if not defined TEMP (
  echo TEMP is not set, so runtests.cmd has no folder for its output.
  goto :leave
)
rem A folder that it made itself: one that exists already is not its own.
set "work=%TEMP%\regdel-tests-%RANDOM%%RANDOM%"
mkdir "%work%" 2>nul
if errorlevel 1 (
  set "work="
  echo Cannot make a new folder for runtests.cmd's output in "%TEMP%"
  goto :leave
)

call :prove_absent
if defined stopped goto :leave
if exist "%work%\found.txt" (
  echo These keys exist already on this machine:
  type "%work%\found.txt"
  echo The tests build their trees and scratch keys there and remove them with
  echo everything below them, so they would remove these. runtests.cmd stops here
  echo and leaves them as they are. Delete or rename them first to run the tests;
  echo to keep one, save it first, for example:
  echo   reg export HKCU\Software\TestDir TestDir-backup.reg
  goto :leave
)

rem Whether this platform loads the hive files that some cases take.
"%here%contract_tests.exe" --hive-probe >"%work%\probe.txt" 2>&1
set "probe_code=%errorlevel%"
set "probe=the hive probe printed nothing"
for /f "usebackq delims=" %%L in ("%work%\probe.txt") do set "probe=%%L"

set "suite=%here%regdel_wine_tests.exe"
for %%G in (ShapeTest AccessTest LinkTest CraftedTest PathTest HiveTest RaceTest ArgumentsTest RepeatTest) do (
  set "group=%%G"
  call :suite_group
)
call :every_case_in_a_group
for %%G in (ContractTest HiveFileTest) do (
  set "group=%%G"
  call :contract_group
)
call :names_table
call :ntstatus_map

ver >"%work%\ver.txt"
set "windows=unknown (ver printed nothing)"
for /f "usebackq delims=" %%V in ("%work%\ver.txt") do set "windows=%%V"
echo.
echo Windows: %windows%
set "system=%PROCESSOR_ARCHITECTURE%"
if defined PROCESSOR_ARCHITEW6432 set "system=%PROCESSOR_ARCHITEW6432%"
echo Architecture: Windows %system%, this cmd.exe %PROCESSOR_ARCHITECTURE%
echo %passed% passed, %failed% failed, %skipped% skipped
set /a result=0
if %failed% gtr 0 set /a result=1
if %passed% equ 0 set /a result=1
if defined stopped set /a result=2
goto :leave

rem The end of every run: its folder goes, and a window that a double-click
rem opened stays until a key is pressed.
:leave
if defined work rd /s /q "%work%" 2>nul
if defined wait (
  echo.
  echo Press a key to close this window.
  pause >nul
)
exit /b %result%

rem Lists HKCU\Software with reg into the temp folder and writes each key of
rem the list that it shows into found.txt there, compared without regard to
rem case. Sets stopped, saying why, where reg fails or its output is not a
rem listing.
:prove_absent
if exist "%work%\found.txt" del "%work%\found.txt"
"%reg%" query HKCU\Software >"%work%\software.txt" 2>"%work%\reg-errors.txt"
set "code=%errorlevel%"
if not "%code%"=="0" goto :listing_failed
rem A listing is read where it names a key below HKCU\Software, which
rem always has some (Microsoft among them).
set "listed="
for /f "usebackq tokens=1,2* delims=\" %%A in ("%work%\software.txt") do if /i "%%A\%%B"=="HKEY_CURRENT_USER\Software" if not "%%C"=="" set "listed=1"
for /f "usebackq delims=" %%L in ("%work%\software.txt") do (
  for %%K in (%keys%) do if /i "%%L"=="HKEY_CURRENT_USER\Software\%%K" >>"%work%\found.txt" echo   HKEY_CURRENT_USER\Software\%%K
)
if defined listed exit /b 0
echo reg.exe listed HKEY_CURRENT_USER\Software, but its output could not be read: it shows no key below Software.
goto :cannot_show
:listing_failed
echo reg.exe could not list HKEY_CURRENT_USER\Software: it exited with %code%.
for /f "usebackq delims=" %%E in ("%work%\reg-errors.txt") do echo   reg.exe said: %%E
:cannot_show
echo Without that listing runtests.cmd cannot show that the keys its tests make
echo are absent, so it stops and runs nothing more.
set "stopped=1"
exit /b 0

rem Before a group: the keys are still absent, or the run stops.
:before_group
if defined stopped exit /b 0
call :prove_absent
if defined stopped exit /b 0
if not exist "%work%\found.txt" exit /b 0
echo These keys are there before %group%, left by the group before it or made
echo by another program meanwhile:
type "%work%\found.txt"
echo runtests.cmd stops and leaves them; look at them, then delete them with
echo reg delete KEY /f before running it again.
set "stopped=1"
exit /b 0

rem One group of regdel_wine_tests.exe, named in group.
:suite_group
call :before_group
if defined stopped exit /b 0
set "name=the walk's cases, %group%"
if "%group%"=="HiveTest" if not "%probe_code%"=="0" goto :hive_group_not_run
"%suite%" --gtest_brief=1 --gtest_filter=*%group%.* "%here%regdel.exe" "%here%regdelnode_at.exe" >"%work%\group.txt" 2>&1
set "code=%errorlevel%"
goto :gtest_result

rem One suite of contract_tests.exe, named in group.
:contract_group
call :before_group
if defined stopped exit /b 0
set "name=the registry contract, %group%"
if "%group%"=="HiveFileTest" if not "%probe_code%"=="0" goto :hive_group_not_run
"%here%contract_tests.exe" --gtest_brief=1 --gtest_filter=*/%group%.* >"%work%\group.txt" 2>&1
set "code=%errorlevel%"
goto :gtest_result

rem A group whose states take hive files, where the probe loaded none:
rem skipped where the user lacks the privilege or the file does not load,
rem failed where the probe itself failed.
:hive_group_not_run
if "%probe_code%"=="3" goto :hive_skipped
if "%probe_code%"=="4" goto :hive_skipped
echo FAIL %name%: the hive probe, contract_tests.exe --hive-probe, exited with %probe_code%: %probe%
set /a failed+=1
exit /b 0
:hive_skipped
echo SKIPPED %name%: its states are made by loading hive files in Wine's text format; %probe%
set /a skipped+=1
exit /b 0

rem GoogleTest's result in group.txt, with its exit code in code: passed
rem where it ran a case and none failed.
:gtest_result
set "ran="
for /f "usebackq tokens=1-4" %%A in ("%work%\group.txt") do if "%%A %%B %%C"=="[ PASSED ]" if not "%%D"=="0" set "ran=1"
if "%code%"=="0" if defined ran (
  echo PASS %name%
  set /a passed+=1
  exit /b 0
)
if "%code%"=="0" (
  echo FAIL %name%: no case ran
) else (
  echo FAIL %name%: exit code %code%, GoogleTest says:
  type "%work%\group.txt"
)
set /a failed+=1
exit /b 0

rem A case of regdel_wine_tests.exe in none of the groups above would never
rem run: none may be left once they are filtered out.
:every_case_in_a_group
if defined stopped exit /b 0
"%suite%" --gtest_list_tests --gtest_filter=-*ShapeTest.*:*AccessTest.*:*LinkTest.*:*CraftedTest.*:*PathTest.*:*HiveTest.*:*RaceTest.*:*ArgumentsTest.*:*RepeatTest.* "%here%regdel.exe" "%here%regdelnode_at.exe" >"%work%\rest.txt" 2>&1
set "code=%errorlevel%"
set "rest=0"
for %%F in ("%work%\rest.txt") do set "rest=%%~zF"
if "%code%"=="0" if "%rest%"=="0" (
  echo PASS every case of regdel_wine_tests.exe is in a group above
  set /a passed+=1
  exit /b 0
)
echo FAIL cases of regdel_wine_tests.exe in no group above (exit code %code%):
type "%work%\rest.txt"
set /a failed+=1
exit /b 0

rem How this registry folds and orders key names, against the stand-in's
rem table.
:names_table
set "group=the name table"
call :before_group
if defined stopped exit /b 0
"%here%measure_names.exe" >"%work%\names.txt" 2>"%work%\names-errors.txt"
set "code=%errorlevel%"
set "name=the name table: measure_names.exe against wine_names.txt"
if not "%code%"=="0" (
  echo FAIL %name%: it exited with %code%:
  type "%work%\names-errors.txt"
  set /a failed+=1
  exit /b 0
)
"%here%same_table.exe" "%here%wine_names.txt" "%work%\names.txt" >"%work%\compared.txt" 2>&1
set "code=%errorlevel%"
goto :table_result

rem How this platform maps statuses to error codes, against the stand-in's
rem table, whose comment lines begin with //.
:ntstatus_map
if defined stopped exit /b 0
"%here%measure_ntstatus_map.exe" >"%work%\ntstatus.txt" 2>"%work%\ntstatus-errors.txt"
set "code=%errorlevel%"
set "name=the status map: measure_ntstatus_map.exe against ntstatus_map.inc"
if not "%code%"=="0" (
  echo FAIL %name%: it exited with %code%:
  type "%work%\ntstatus-errors.txt"
  set /a failed+=1
  exit /b 0
)
"%here%same_table.exe" "%here%ntstatus_map.inc" "%work%\ntstatus.txt" // >"%work%\compared.txt" 2>&1
set "code=%errorlevel%"
goto :table_result

rem same_table.exe's verdict in compared.txt, with its exit code in code.
:table_result
if "%code%"=="0" (
  echo PASS %name%
  set /a passed+=1
  exit /b 0
)
echo FAIL %name%: the committed table, then what this platform answers:
type "%work%\compared.txt"
set /a failed+=1
exit /b 0
