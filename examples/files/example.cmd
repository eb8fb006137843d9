@echo off
rem The example program: it shows the read-me that the setup installed beside it.
start "" notepad.exe "%~dp0readme.txt"
