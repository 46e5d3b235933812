// A console event sent to a program, as a key cannot send it through a pseudo-terminal:
//   console_event c|break|close TRIGGER PROGRAM [ARGUMENT...]
// starts PROGRAM in this console (in a process group of its own for break), waits until the file
// TRIGGER exists, then sends CTRL_C_EVENT to the console's processes (c), CTRL_BREAK_EVENT to
// the program's group (break), or CTRL_CLOSE_EVENT to the program (close) the way the console
// host does when its window closes: a thread of the program's started at the system's
// CtrlRoutine. Exits with the program's exit code; 77 when the system refuses to send the event
// (the program is then ended), 78 when the program cannot be started, 79 when the console's
// output code page or mode is not what it was before the program ran.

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

/// Sends the event named c, break or close to the program; false when the system refuses.
bool send(const std::wstring& event, const PROCESS_INFORMATION& process) {
  if (event == L"c") return ::GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0) != 0;
  if (event == L"break")
    return ::GenerateConsoleCtrlEvent(CTRL_BREAK_EVENT, process.dwProcessId) != 0;
  // The system's own routine that runs a process's console handlers, at the address it has in
  // every process (the system's libraries are mapped alike).
  const auto routine = reinterpret_cast<LPTHREAD_START_ROUTINE>(reinterpret_cast<void*>(
      ::GetProcAddress(::GetModuleHandleW(L"kernelbase.dll"), "CtrlRoutine")));
  if (routine == nullptr) return false;
  const HANDLE thread = ::CreateRemoteThread(
      process.hProcess, nullptr, 0, routine,
      reinterpret_cast<void*>(static_cast<DWORD_PTR>(CTRL_CLOSE_EVENT)), 0, nullptr);
  if (thread == nullptr) return false;
  ::CloseHandle(thread);
  return true;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 4) {
    std::fputs("usage: console_event c|break TRIGGER PROGRAM [ARGUMENT...]\n", stderr);
    return 2;
  }
  const std::wstring event = argv[1];
  const bool ctrlBreak = event == L"break";
  const std::wstring trigger = argv[2];
  std::wstring command;
  for (int i = 3; i < argc; ++i)
    command += (i > 3 ? L" " : L"") + quoted(argv[i]);
  ::SetConsoleCtrlHandler(stay, TRUE);
  const HANDLE console =
      ::CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
  const UINT codePage = ::GetConsoleOutputCP();
  DWORD mode = 0;
  ::GetConsoleMode(console, &mode);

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
  if (!send(event, process)) {
    const char* name = event == L"c"       ? "CTRL_C_EVENT"
                       : event == L"break" ? "CTRL_BREAK_EVENT"
                                           : "CTRL_CLOSE_EVENT";
    std::fprintf(stderr, "console_event: the system does not send %s (%lu)\n", name,
                 ::GetLastError());
    ::TerminateProcess(process.hProcess, 1);
    return 77;
  }
  ::WaitForSingleObject(process.hProcess, INFINITE);
  DWORD code = 0;
  ::GetExitCodeProcess(process.hProcess, &code);
  DWORD modeAfter = 0;
  ::GetConsoleMode(console, &modeAfter);
  if (::GetConsoleOutputCP() != codePage || modeAfter != mode) {
    std::fprintf(stderr, "console_event: the console was left with code page %u, mode %lx\n",
                 ::GetConsoleOutputCP(), modeAfter);
    return 79;
  }
  return static_cast<int>(code);
}
