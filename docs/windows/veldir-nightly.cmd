@echo off
rem veldir's nightly list, for a scheduled task (see README.txt): runs veldir in the board's
rem folder and adds the date, what veldir showed, its messages and its exit code to veldir.log
rem there. The task's Last Result is veldir's exit code. Change the three settings below.
setlocal

rem The board's folder, the one that holds status.dat:
set BOARD=C:\BBS
rem The folder that stands for drive C: in the board's data path (C:\BBS\DATA\), where the
rem board runs in a DOS emulator. Delete this line where drive C: is this machine's own:
set VELDIR_DRIVE_C=D:\DOSBOX\C
rem Where veldir.exe is:
set VELDIR=C:\veldir\veldir.exe

if not exist "%BOARD%\" exit /b 1
cd /d "%BOARD%"
echo ---- %DATE% %TIME% >>veldir.log
rem The list file, then the prefiles and options. For a web page, name the list FILES.HTM and
rem add --html after them (--utf8 for UTF-8 text, --json for a JSON document, likewise):
"%VELDIR%" FILES.TXT HEADER.TXT >>veldir.log 2>&1
set CODE=%ERRORLEVEL%
echo veldir exited with code %CODE% >>veldir.log
exit /b %CODE%
