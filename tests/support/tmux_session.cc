/*
 * Drives a private tmux server by running the tmux client once per request. The constructor picks
 * the socket name first, because each command goes through tmux(), which puts that name in front
 * and waits for the client to end. Queries return the client's output; resizing and typing drop
 * its result.
 */
#include "support/tmux_session.h"

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string_view>
#include <thread>

#include "support/program_process.h"

namespace veldir::testing {

namespace {

constexpr int kTmuxTimeoutSeconds = 10;

}  // namespace

std::string TmuxSession::program() {
  const char* path = std::getenv("PATH");
  std::string_view folders = path != nullptr ? path : "/usr/bin:/bin";
  while (!folders.empty()) {
    const std::size_t colon = folders.find(':');
    const std::string folder(folders.substr(0, colon));
    folders = colon == std::string_view::npos ? "" : folders.substr(colon + 1);
    // An empty PATH entry means the current directory: ":/bin" tries ./tmux, then /bin/tmux.
    const std::string candidate = (folder.empty() ? "." : folder) + "/tmux";
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return "";
}

TmuxSession::TmuxSession(const std::vector<std::string>& command, const std::string& folder,
                         int columns, int rows) {
  static std::atomic<int> sessions{0};
  // The process id keeps test processes apart, the counter the sessions within one.
  socket_ = "veldir-test-" + std::to_string(getpid()) + "-" + std::to_string(sessions++);
  // started_ stays false here, so the destructor sends no kill-server.
  if (program().empty()) return;
  std::vector<std::string> arguments = {
      "new-session", "-d",   "-x", std::to_string(columns), "-y", std::to_string(rows),
      "-c",          folder, "--"};
  arguments.insert(arguments.end(), command.begin(), command.end());
  started_ = tmux(arguments).exitCode == 0;
}

TmuxSession::~TmuxSession() {
  if (started_) tmux({"kill-server"});
}

ProcessResult TmuxSession::tmux(const std::vector<std::string>& arguments) const {
  // These are options of tmux itself, so they must precede the command name.
  std::vector<std::string> all = {"-L", socket_, "-f", "/dev/null"};
  all.insert(all.end(), arguments.begin(), arguments.end());
  return runProcess(program(), all, "/", kTmuxTimeoutSeconds);
}

std::string TmuxSession::capture(bool withAttributes) const {
  if (withAttributes) return tmux({"capture-pane", "-p", "-e"}).output;
  return tmux({"capture-pane", "-p"}).output;
}

std::string TmuxSession::cursor() const {
  // tmux counts from 0 and the format adds 1: cursor_y 21 and cursor_x 0 give "22 1".
  std::string answer =
      tmux({"display-message", "-p", "#{e|+:#{cursor_y},1} #{e|+:#{cursor_x},1}"}).output;
  while (!answer.empty() && answer.back() == '\n')
    answer.pop_back();
  return answer;
}

std::string TmuxSession::paneTerminal() const {
  std::string answer = tmux({"display-message", "-p", "#{pane_tty}"}).output;
  while (!answer.empty() && answer.back() == '\n')
    answer.pop_back();
  return answer;
}

void TmuxSession::resize(int columns, int rows) const {
  tmux({"resize-window", "-x", std::to_string(columns), "-y", std::to_string(rows)});
}

void TmuxSession::sendKeys(const std::string& keys) const {
  tmux({"send-keys", keys});
}

}  // namespace veldir::testing
