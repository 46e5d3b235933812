#pragma once

namespace veldir {

/// Removes the temporary file of a list file being replaced, when there is one: the previous list
/// stays as it was. Async-signal-safe (unlink of a name kept in a static buffer), so the handler
/// of a signal that ends the process calls it.
void removeUnfinishedListFile() noexcept;

}  // namespace veldir
