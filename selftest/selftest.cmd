@echo off
rem regdel's self-test: checks the regdel.exe beside it on this machine's
rem own registry. For each case in the folder selftest it builds a small
rem tree under HKCU\Software\TestDir with reg add, checks with reg query
rem that the key holds exactly that tree, runs regdel.exe, compares its
rem output with the expected lines, and checks with reg query that the key
rem is gone.
rem
rem regdel.exe deletes HKCU\Software\TestDir whatever reg can see, so the
rem self-test runs it only where it has shown that the key is absent: reg
rem query HKCU\Software must succeed and list the keys below Software, and
rem TestDir must not be among them (compared without regard to case, as the
rem registry names keys). That listing is made before any case and again
rem before each one. Where reg fails, or its listing cannot be read (a
rem policy that disables registry tools, an AppLocker rule, an antivirus),
rem the self-test says so and stops. A key it did not make is never
rem deleted: it deletes only the tree that a case built after showing the
rem key absent.
rem Exit code: 0 when every case passed, 1 when one failed, 2 when it did
rem not start or stopped: it could not show the key absent, the key
rem exists, or regdel.exe could not be started.
rem
rem It uses cmd and %SystemRoot%\System32's reg, findstr and certutil alone,
rem each by its full path (cmd runs a program of that name from the current
rem folder first), and reads each command's output from a file in a folder
rem of its own: a for /f over a command would run it in a second cmd, which
rem runs the user's AutoRun command first. No path goes through a call's
rem arguments, where cmd expands % again and doubles ^. It must hold under
rem Wine too, whose fc, findstr and certutil print nothing and report
rem success, and whose cmd runs both sides of && and ||, reads a whole file
rem with set /p, drops the ! of a delayed expansion and cannot compare an
rem operand of "" in if. So the comparing is done here, line by line.
setlocal EnableExtensions DisableDelayedExpansion
set "here=%~dp0"
set "exe=%here%regdel.exe"
set "cases=%here%selftest"
set "target=HKCU\Software\TestDir"
set "shown=HKEY_CURRENT_USER\Software\TestDir"
set "reg=%SystemRoot%\System32\reg.exe"
set "findstr=%SystemRoot%\System32\findstr.exe"
set "certutil=%SystemRoot%\System32\certutil.exe"
rem Nothing from the caller's environment may stop a case.
set "stopped="
set "work="
set /a passed=0, failed=0, code=2
rem Started by its full path, as a double-click in Explorer starts it, it
rem waits for a key before its window closes; typed in a console, it does
rem not.
set "wait="
if /i "%~0"=="%~f0" set "wait=1"

echo regdel self-test
if not exist "%exe%" (
  echo regdel.exe is not beside selftest.cmd, in "%here%"
  goto :leave
)
if not exist "%cases%\cases.txt" (
  echo The self-test's cases are not beside selftest.cmd, in "%cases%"
  goto :leave
)
if not exist "%reg%" (
  echo There is no reg.exe in "%SystemRoot%\System32", so the self-test cannot
  echo show that %shown% is absent. It stops here, before regdel.exe runs.
  goto :leave
)
if not defined TEMP (
  echo TEMP is not set, so the self-test has no folder for its output.
  goto :leave
)
rem A folder that it made itself: one that exists already is not its own.
set "work=%TEMP%\regdel-selftest-%RANDOM%%RANDOM%"
mkdir "%work%" 2>nul
if errorlevel 1 (
  set "work="
  echo Cannot make a new folder for the self-test's output in "%TEMP%"
  goto :leave
)
set "differences=%work%\differences.txt"

call :list_software
if not defined listed goto :cannot_show
if "%listed%"=="present" (
  echo %shown% exists already on this machine.
  echo The self-test builds its trees there and regdel.exe deletes that key with
  echo everything below it, so the self-test would delete it. It stops here and
  echo leaves the key as it is.
  echo To delete the key on purpose, run regdel.exe itself from this folder. It
  echo keeps no backup, so save the key first if you may want it back:
  echo   reg export HKCU\Software\TestDir TestDir-backup.reg
  echo To run the self-test, delete or rename the key first.
  goto :leave
)

for /f "usebackq delims=" %%C in ("%cases%\cases.txt") do (
  set "name=%%C"
  call :case
)
if defined stopped goto :report

echo.
ver >"%work%\ver.txt"
set "windows=unknown (ver printed nothing)"
for /f "usebackq delims=" %%V in ("%work%\ver.txt") do set "windows=%%V"
echo Windows: %windows%
call :architecture
call :hash
:report
echo %passed% passed, %failed% failed
set /a code=0
if %failed% gtr 0 set /a code=1
if %passed% equ 0 set /a code=1
if defined stopped set /a code=2
goto :leave

rem reg could not show the key absent: the reason, and nothing runs.
:cannot_show
echo %why%
if exist "%work%\reg-error.txt" for /f "usebackq delims=" %%E in ("%work%\reg-error.txt") do echo   reg.exe said: %%E
echo The self-test cannot show that %shown% is absent,
echo so it stops here, before regdel.exe runs.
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
exit /b %code%

rem Whether HKCU\Software\TestDir is there, from reg's listing of
rem HKCU\Software: sets listed to absent or present where reg succeeded and
rem listed at least one key below Software (there always are some), and
rem otherwise leaves it empty and sets why.
:list_software
set "listed="
set "present="
set /a subkeys=0
if exist "%work%\reg-error.txt" del "%work%\reg-error.txt"
"%reg%" query HKCU\Software >"%work%\software.txt" 2>"%work%\reg-error.txt"
set "status=%errorlevel%"
if not "%status%"=="0" (
  set "why=reg.exe could not list HKEY_CURRENT_USER\Software: it exited with %status%."
  exit /b 0
)
rem Each line of a key below Software is HKEY_CURRENT_USER\Software\NAME;
rem the key's own line and its values' lines are not.
for /f "usebackq tokens=1-3* delims=\" %%A in ("%work%\software.txt") do (
  if /i "%%A\%%B|%%D"=="HKEY_CURRENT_USER\Software|" if not "%%C|"=="|" set /a subkeys+=1
  if /i "%%A\%%B\%%C|%%D"=="HKEY_CURRENT_USER\Software\TestDir|" set "present=1"
)
if %subkeys% equ 0 (
  set "why=reg.exe listed HKEY_CURRENT_USER\Software, but its output could not be read: it shows no key below Software."
  exit /b 0
)
set "listed=absent"
if defined present set "listed=present"
exit /b 0

rem One case, from a clean start: show the key absent, build the tree,
rem check it, run regdel.exe, compare its lines, check that the key is
rem gone. Whatever the outcome, it deletes what is left of a tree it built.
:case
if defined stopped exit /b 0
set "why="
set "made="
set "gone="
if exist "%differences%" del "%differences%"
call :list_software
if not defined listed (
  set "stopped=1"
  call rem One line of a case's tree, KEY or KEY|VALUE|TYPE|DATA, unless an
rem earlier one failed.
:add_line
if defined why exit /b 0
set "made=1"
if defined value (
  "%reg%" add "HKCU\%key%" /v "%value%" /t %type% /d "%data%" /f >nul 2>&1
) else (
  "%reg%" add "HKCU\%key%" /f >nul 2>&1
)
if errorlevel 1 set "why=reg add failed on HKCU\%key%, the first line of the tree that failed"
exit /b 0

:cannot_show_in_case
  exit /b 0
)
if "%listed%"=="present" (
  rem Not made here: something else made it since the last case ended.
  set "stopped=1"
  echo Stopped before %name%: %shown% appeared before the case began. The
  echo self-test leaves it as it is.
  exit /b 0
)
rem The tree, up to its first line that reg add refuses.
for /f "usebackq tokens=1-4 delims=|" %%A in ("%cases%\%name%.tree") do (
  set "key=%%A"
  set "value=%%B"
  set "type=%%C"
  set "data=%%D"
  call :add_line
)
if defined why goto :case_end
call :check_listing
if defined why goto :case_end
call :run_regdel
if defined why goto :case_end
call :check_output
if defined why goto :case_end
call :list_software
if not defined listed (
  set "stopped=1"
  call :cannot_show_in_case
  set "why="
  goto :case_end
)
if "%listed%"=="present" (
  set "why=%shown% is still there after regdel.exe ran"
) else (
  set "gone=1"
)
:case_end
if defined made if not defined gone "%reg%" delete "%target%" /f >nul 2>&1
if defined stopped if not defined why exit /b 0
if defined why (
  echo FAIL %name%: %why%
  if exist "%differences%" type "%differences%"
  set /a failed+=1
) else (
  echo PASS %name%
  set /a passed+=1
)
exit /b 0

:cannot_show_in_case
echo Stopped in %name%: %why%
if exist "%work%\reg-error.txt" for /f "usebackq delims=" %%E in ("%work%\reg-error.txt") do echo   reg.exe said: %%E
echo The self-test cannot show that %shown% is absent,
echo so it stops here, before regdel.exe runs again.
exit /b 0

rem regdel.exe, its output in the work folder. It exits 0 whenever it has
rem run, and prints a line at least: an exit code other than 0 with
rem nothing printed is a start that failed (a policy, an antivirus, a
rem damaged file), and the self-test stops there.
:run_regdel
"%exe%" >"%work%\output.txt" 2>"%work%\exe-error.txt"
set "status=%errorlevel%"
for %%F in ("%work%\output.txt") do set "size_have=%%~zF"
if "%status%"=="0" exit /b 0
if not "%size_have%"=="0" (
  set "why=regdel.exe exited with %status%; it exits 0 whenever it runs"
  exit /b 0
)
set "stopped=1"
set "why=regdel.exe could not be started here: it printed nothing and exit code %status% came back"
for /f "usebackq delims=" %%E in ("%work%\exe-error.txt") do >>"%differences%" echo   cmd said: %%E
>>"%differences%" echo   The self-test stops: the cases that follow would fail alike.
exit /b 0

rem What reg query /s shows below the target against the case's listing:
rem its key lines and value lines, without blank lines, the target's own
rem line and default values (named in the user's language, and set by
rem some versions of reg add on every key they make). A case that built
rem nothing has shown the key absent already.
:check_listing
if not defined made exit /b 0
setlocal
set "file=%cases%\%name%.listing"
call :load_wants
"%reg%" query "%target%" /s >"%work%\tree.txt" 2>nul
if errorlevel 1 (
  endlocal
  set "why=reg query could not list %shown% after the tree was built, so regdel.exe was not run"
  exit /b 0
)
for /f "usebackq delims=" %%L in ("%work%\tree.txt") do (
  set "line=%%L"
  call :listing_line
)
call :compare "in the registry" "built"
if defined why set "why=%shown% does not hold exactly the tree built, so regdel.exe was not run"
endlocal & set "why=%why%"
exit /b 0

:listing_line
if /i "%line%"=="%shown%" exit /b 0
set "head=%line:~0,5%"
if "%head%"=="    (" exit /b 0
call :store_have
exit /b 0

rem regdel.exe's output against the case's expected lines: the lines, and
rem then the size, which differs where the lines are the same only when
rem their ends or the lines for /f skips (blank, or starting with ;) do.
:check_output
setlocal
set "file=%cases%\%name%.expected"
call :load_wants
for /f "usebackq delims=" %%L in ("%work%\output.txt") do (
  set "line=%%L"
  call :store_have
)
call :compare "printed" "expected"
for %%F in ("%file%") do set "size_want=%%~zF"
if not defined why if not %size_have% equ %size_want% (
  >>"%differences%" echo   same lines, different size: %size_have% bytes printed, %size_want% expected
  set "why=1"
)
if defined why set "why=regdel.exe's output differs from the expected lines"
endlocal & set "why=%why%"
exit /b 0

rem The lines to compare, as want1... from the file that file names and
rem have1..., counted in wants and haves, in the caller's setlocal.
:load_wants
set /a wants=0, haves=0
for /f "usebackq delims=" %%L in ("%file%") do (
  set "line=%%L"
  call :store_want
)
exit /b 0

:store_want
set /a wants+=1
set "want%wants%=%line%"
exit /b 0

:store_have
set /a haves+=1
set "have%haves%=%line%"
exit /b 0

rem Each pair of lines that differ goes into the differences, labelled %1
rem for the have line and %2 for the want line; sets why where one does.
:compare
set "label_have=%~1"
set "label_want=%~2"
set /a count=wants
if %haves% gtr %wants% set /a count=haves
for /l %%I in (1,1,%count%) do call :compare_line %%I
exit /b 0

:compare_line
set "w=(none)"
set "h=(none)"
if %1 leq %wants% call set "w=%%want%1%%"
if %1 leq %haves% call set "h=%%have%1%%"
if "%h%"=="%w%" exit /b 0
>>"%differences%" echo   line %1, %label_have%: %h%
>>"%differences%" echo   line %1, %label_want%: %w%
set "why=1"
exit /b 0

rem The architecture that regdel.exe's manifest names, where findstr
rem reads it, and this Windows' and this cmd.exe's.
:architecture
set "built=unknown (findstr found no processorArchitecture in its manifest)"
"%findstr%" /m /r /c:"processorArchitecture=.amd64." "%exe%" >"%work%\arch.txt" 2>nul
for %%F in ("%work%\arch.txt") do if %%~zF gtr 0 set "built=x64 (its manifest names amd64)"
"%findstr%" /m /r /c:"processorArchitecture=.x86." "%exe%" >"%work%\arch.txt" 2>nul
for %%F in ("%work%\arch.txt") do if %%~zF gtr 0 set "built=x86 (its manifest names x86)"
set "system=%PROCESSOR_ARCHITECTURE%"
if defined PROCESSOR_ARCHITEW6432 set "system=%PROCESSOR_ARCHITEW6432%"
echo Architecture: regdel.exe %built%; Windows %system%, this cmd.exe %PROCESSOR_ARCHITECTURE%
exit /b 0

rem regdel.exe's SHA-256 as certutil prints it, on its second line (with a
rem space between bytes on older Windows), where it prints one.
:hash
set "sha="
"%certutil%" -hashfile "%exe%" SHA256 >"%work%\hash.txt" 2>nul
for /f "usebackq skip=1 delims=" %%H in ("%work%\hash.txt") do if not defined sha set "sha=%%H"
if defined sha set "sha=%sha: =%"
set "rest=%sha%"
for %%D in (0 1 2 3 4 5 6 7 8 9 a b c d e f) do if defined rest call set "rest=%%rest:%%D=%%"
if defined rest set "sha="
if defined sha if "%sha:~63,1%|"=="|" set "sha="
if defined sha if not "%sha:~64%|"=="|" set "sha="
if defined sha (
  echo SHA-256 of regdel.exe: %sha%
) else (
  echo SHA-256 of regdel.exe: not known here, certutil -hashfile printed no hash
)
exit /b 0
