#pragma once

#include <functional>
#include <string>
#include <vector>

#include "support/process_state.h"
#include "support/program_process.h"

namespace veldir::testing {

/// A real terminal for tests of the live screen: a tmux server of its own (a private socket,
/// no configuration file) with one detached window of a given size running one command. The
/// server is killed when the session goes.
class TmuxSession {
 public:
  /// The tmux program found on PATH, or "" when there is none.
  static std::string program();

  /// Starts command (its words passed as they are, no shell between) in folder, in a window of
  /// columns x rows. started() tells whether tmux took it.
  TmuxSession(const std::vector<std::string>& command, const std::string& folder, int columns,
              int rows);
  ~TmuxSession();
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  bool started() const { return started_; }
  /// The pane's rows, each followed by "\n" (capture-pane -p); with attributes, the SGR
  /// sequences that tmux writes for the cells' colours as well (-e).
  std::string capture(bool withAttributes = false) const;
  /// The pane's cursor as "row column", both counted from 1.
  std::string cursor() const;
  /// The name of the pane's terminal device (/dev/pts/N), to look at its modes.
  std::string paneTerminal() const;
  /// Resizes the window, as a user dragging its corner would (the program gets SIGWINCH).
  void resize(int columns, int rows) const;
  /// Types keys as tmux names them ("C-c", "x").
  void sendKeys(const std::string& keys) const;

 private:
  /// Runs a tmux command on this server.
  ProcessResult tmux(const std::vector<std::string>& arguments) const;

  std::string socket_;
  bool started_ = false;
};

}  // namespace veldir::testing
