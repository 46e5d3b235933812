// veldir-bench-peak REPORT COMMAND [ARGUMENT...]: runs the command (standard input and output
// passed on) and writes its peak resident memory in KiB, as getrusage reports it for the child,
// to the file REPORT. Exits with the command's exit code (128 + the signal that ended it).

#include <sys/resource.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fputs("usage: veldir-bench-peak REPORT COMMAND [ARGUMENT...]\n", stderr);
    return 2;
  }
  const pid_t child = fork();
  if (child < 0) {
    std::perror("veldir-bench-peak: fork");
    return 2;
  }
  if (child == 0) {
    execvp(argv[2], argv + 2);
    std::fprintf(stderr, "veldir-bench-peak: %s: %s\n", argv[2], std::strerror(errno));
    _exit(127);
  }
  int status = 0;
  struct rusage usage {};
  while (wait4(child, &status, 0, &usage) < 0) {
    if (errno != EINTR) {
      std::perror("veldir-bench-peak: wait4");
      return 2;
    }
  }
  std::FILE* report = std::fopen(argv[1], "w");
  if (report == nullptr) {
    std::perror("veldir-bench-peak: report");
    return 2;
  }
  // Linux gives ru_maxrss in KiB.
  std::fprintf(report, "%ld\n", usage.ru_maxrss);
  std::fclose(report);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return WEXITSTATUS(status);
}
