// Compiled, not run, by the test call_site_duplicate_refused (expect_compile_failure.cmake): with
// VELDIR_DUPLICATE_SITE defined, the program's joined call-site table gains a row at a site that
// another already holds, and the same check the table passes must stop the build.

#include "driver/call_site_table.h"

namespace veldir {

#ifdef VELDIR_DUPLICATE_SITE
inline constexpr std::array<NamedCallSite, 1> kDuplicate{{{sites::kUploadsOpen, "a second one"}}};
#else
inline constexpr std::array<NamedCallSite, 0> kDuplicate{};
#endif

inline constexpr auto kCheckedSites = joinSiteTables(kCallSites, kDuplicate);
static_assert(allSitesDistinct(kCheckedSites), "two checked calls share a call site");

}  // namespace veldir
