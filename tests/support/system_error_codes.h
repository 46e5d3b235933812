#pragma once

namespace veldir::testing {

// The failure codes the fakes give, in the vocabulary of the system the tests run on, so that
// the program reads them as it reads the machine's own (open_failure.h).

/// What listing a name that reaches a file, not a folder, fails with: ENOTDIR on POSIX
/// systems, ERROR_DIRECTORY on Windows.
int notAFolderCode();

}  // namespace veldir::testing
