// A console event sent to a program, as a key cannot send it through a pseudo-terminal:
//   console_event c|break TRIGGER PROGRAM [ARGUMENT...]
// starts PROGRAM in this console (in a process group of its own for break), waits until the file
// TRIGGER exists, then sends CTRL_C_EVENT to the console's processes (c) or CTRL_BREAK_EVENT to
// the program's group (break), and exits with the program's exit code. Exits 77 when the system
// refuses to send the event (the program is then ended), 78 when the program cannot be started.

#include <windows.h>

#include <cstdio>
#include <string>

namespace {

/// A command-line word quoted as CommandLineToArgvW takes it back (no quotes inside: the tests
/// pass none).
std::wstring quoted(const std::wstring& word) {
  if (!word.empty() && word.find_first_of(L" \t") == std::wstring::npos) return word;
  return L"\"" + word + L"\"";
}

// The helper itself stays for the program's end: CTRL_C_EVENT goes to every process of the
// console, this one included.
BOOL WINAPI stay(DWORD) {
  return TRUE;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 4) {
    std::fputs("usage: console_event c|break TRIGGER PROGRAM [ARGUMENT...]\n", stderr);
    return 2;
  }
  const bool ctrlBreak = std::wstring(argv[1]) == L"break";
  const std::wstring trigger = argv[2];
  std::wstring command;
  for (int i = 3; i < argc; ++i)
    command += (i > 3 ? L" " : L"") + quoted(argv[i]);
  ::SetConsoleCtrlHandler(stay, TRUE);

  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!::CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE,
                        ctrlBreak ? CREATE_NEW_PROCESS_GROUP : 0, nullptr, nullptr, &startup,
                        &process)) {
    std::fprintf(stderr, "console_event: cannot start the program (%lu)\n", ::GetLastError());
    return 78;
  }
  while (::GetFileAttributesW(trigger.c_str()) == INVALID_FILE_ATTRIBUTES &&
         ::WaitForSingleObject(process.hProcess, 20) == WAIT_TIMEOUT) {
  }
  if (!::GenerateConsoleCtrlEvent(ctrlBreak ? CTRL_BREAK_EVENT : CTRL_C_EVENT,
                                  ctrlBreak ? process.dwProcessId : 0)) {
    std::fprintf(stderr, "console_event: the system does not send %s (%lu)\n",
                 ctrlBreak ? "CTRL_BREAK_EVENT" : "CTRL_C_EVENT", ::GetLastError());
    ::TerminateProcess(process.hProcess, 1);
    return 77;
  }
  ::WaitForSingleObject(process.hProcess, INFINITE);
  DWORD code = 0;
  ::GetExitCodeProcess(process.hProcess, &code);
  return static_cast<int>(code);
}
