@echo off
rem regdel's self-test: checks the regdel.exe beside it on this machine's
rem own registry. For each case in the folder selftest it builds a small
rem tree under HKCU\Software\TestDir with reg add, checks with reg query
rem that the key holds exactly that tree, runs regdel.exe, compares its
rem output with the expected lines, and checks with reg query that the key
rem is gone. It does not start where HKCU\Software\TestDir exists already,
rem and deletes the key only in a case that found it absent and made it.
rem Exit code: 0 when every case passed, 1 when one failed, 2 when it did
rem not start.
rem
rem It uses cmd, reg, findstr and certutil alone, and cmd's plainest forms:
rem it must hold under Wine too, whose fc, findstr and certutil print
rem nothing and report success, and whose cmd runs both sides of && and ||,
rem reads a whole file with set /p and drops the ! of a delayed expansion.
rem So the comparing is done here, line by line, and not with fc.
setlocal EnableExtensions DisableDelayedExpansion
set "here=%~dp0"
set "exe=%here%regdel.exe"
set "cases=%here%selftest"
set "target=HKCU\Software\TestDir"
set "shown=HKEY_CURRENT_USER\Software\TestDir"
rem Nothing from the caller's environment may stop a case.
set "stopped="
set /a passed=0, failed=0

echo regdel self-test
if not exist "%exe%" (
  echo regdel.exe is not beside selftest.cmd, in "%here%"
  exit /b 2
)
if not exist "%cases%\cases.txt" (
  echo The self-test's cases are not beside selftest.cmd, in "%cases%"
  exit /b 2
)

reg query "%target%" >nul 2>&1
if not errorlevel 1 (
  echo %shown% exists already on this machine.
  echo The self-test builds its trees there and regdel.exe deletes that key with
  echo everything below it, so the self-test would delete it. It stops here and
  echo leaves the key as it is.
  echo To delete the key on purpose, run regdel.exe itself from this folder. It
  echo keeps no backup, so save the key first if you may want it back:
  echo   reg export HKCU\Software\TestDir TestDir-backup.reg
  echo To run the self-test, delete or rename the key first.
  exit /b 2
)

set "work=%TEMP%\regdel-selftest-%RANDOM%%RANDOM%"
mkdir "%work%" 2>nul
if not exist "%work%\" (
  echo Cannot make a folder for the self-test's output in "%TEMP%"
  exit /b 2
)
set "differences=%work%\differences.txt"

for /f "usebackq delims=" %%C in ("%cases%\cases.txt") do call :case %%C
if defined stopped goto :report

echo.
for /f "delims=" %%V in ('ver') do set "windows=%%V"
echo Windows: %windows%
call :architecture
call :hash
:report
echo %passed% passed, %failed% failed
rd /s /q "%work%" 2>nul
if %failed% gtr 0 exit /b 1
if %passed% equ 0 exit /b 1
exit /b 0

rem One case, from a clean start: build the tree, check it, run regdel.exe,
rem compare its lines, check that the key is gone. Whatever the outcome,
rem it deletes what is left of the key it made.
:case
if defined stopped exit /b 0
set "name=%~1"
set "why="
if exist "%differences%" del "%differences%"
reg query "%target%" >nul 2>&1
if not errorlevel 1 (
  rem Not made here: something else made it since the last case ended.
  set "why=%shown% appeared before the case began; the self-test stops and leaves it"
  set "stopped=1"
  goto :case_told
)
for /f "usebackq tokens=1-4 delims=|" %%A in ("%cases%\%name%.tree") do (
  if "%%B"=="" (
    reg add "HKCU\%%A" /f >nul 2>&1
  ) else (
    reg add "HKCU\%%A" /v "%%B" /t %%C /d "%%D" /f >nul 2>&1
  )
  if errorlevel 1 set "why=reg add failed on HKCU\%%A"
)
if defined why goto :case_end
call :check_listing
if defined why goto :case_end
"%exe%" >"%work%\output.txt"
call :check_output
if defined why goto :case_end
reg query "%target%" >nul 2>&1
if not errorlevel 1 set "why=%shown% is still there after regdel.exe ran"
:case_end
reg query "%target%" >nul 2>&1
if not errorlevel 1 reg delete "%target%" /f >nul 2>&1
:case_told
if defined why (
  echo FAIL %name%: %why%
  if exist "%differences%" type "%differences%"
  set /a failed+=1
) else (
  echo PASS %name%
  set /a passed+=1
)
exit /b 0

rem What reg query /s shows below the target against the case's listing:
rem its key lines and value lines, without blank lines, the target's own
rem line and default values (named in the user's language, and set by
rem some versions of reg add on every key they make).
:check_listing
setlocal
call :load_wants "%cases%\%name%.listing"
rem Where the key is absent, reg may say so on standard output.
reg query "%target%" >nul 2>&1
if errorlevel 1 goto :listing_read
for /f "delims=" %%L in ('reg query "%target%" /s 2^>nul') do (
  set "line=%%L"
  call :listing_line
)
:listing_read
call :compare "in the registry" "built"
if defined why set "why=%shown% does not hold exactly the tree built, so regdel.exe was not run"
endlocal & set "why=%why%"
exit /b 0

:listing_line
if "%line%"=="%shown%" exit /b 0
set "head=%line:~0,5%"
if "%head%"=="    (" exit /b 0
call :store_have
exit /b 0

rem regdel.exe's output against the case's expected lines: the lines, and
rem then the size, which tells the line ends apart.
:check_output
setlocal
call :load_wants "%cases%\%name%.expected"
for /f "usebackq delims=" %%L in ("%work%\output.txt") do (
  set "line=%%L"
  call :store_have
)
call :compare "printed" "expected"
for %%F in ("%cases%\%name%.expected") do set "size_want=%%~zF"
for %%F in ("%work%\output.txt") do set "size_have=%%~zF"
if not defined why if not %size_have% equ %size_want% (
  >>"%differences%" echo   the same lines, in %size_have% bytes where %size_want% are expected: each line ends in CR LF
  set "why=1"
)
if defined why set "why=regdel.exe's output differs from the expected lines"
endlocal & set "why=%why%"
exit /b 0

rem The lines to compare, as want1... and have1..., counted in wants and
rem haves, in the caller's setlocal.
:load_wants
set /a wants=0, haves=0
for /f "usebackq delims=" %%L in (%1) do (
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
findstr /m /r /c:"processorArchitecture=.amd64." "%exe%" >"%work%\arch.txt" 2>nul
for %%F in ("%work%\arch.txt") do if %%~zF gtr 0 set "built=x64 (its manifest names amd64)"
findstr /m /r /c:"processorArchitecture=.x86." "%exe%" >"%work%\arch.txt" 2>nul
for %%F in ("%work%\arch.txt") do if %%~zF gtr 0 set "built=x86 (its manifest names x86)"
set "system=%PROCESSOR_ARCHITECTURE%"
if defined PROCESSOR_ARCHITEW6432 set "system=%PROCESSOR_ARCHITEW6432%"
echo Architecture: regdel.exe %built%; Windows %system%, this cmd.exe %PROCESSOR_ARCHITECTURE%
exit /b 0

rem regdel.exe's SHA-256 as certutil prints it, on its second line (with a
rem space between bytes on older Windows), where it prints one.
:hash
set "sha="
certutil -hashfile "%exe%" SHA256 >"%work%\hash.txt" 2>nul
for /f "usebackq skip=1 delims=" %%H in ("%work%\hash.txt") do if not defined sha set "sha=%%H"
if defined sha set "sha=%sha: =%"
set "rest=%sha%"
for %%D in (0 1 2 3 4 5 6 7 8 9 a b c d e f) do if defined rest call set "rest=%%rest:%%D=%%"
if defined rest set "sha="
if defined sha if "%sha:~63,1%"=="" set "sha="
if defined sha if not "%sha:~64%"=="" set "sha="
if defined sha (
  echo SHA-256 of regdel.exe: %sha%
) else (
  echo SHA-256 of regdel.exe: not known here, certutil -hashfile printed no hash
)
exit /b 0
