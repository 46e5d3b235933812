/*
 * Tallies explained bases one by one, counting entries only from directory files that opened.
 */
#include "explain/base_explanation.h"

namespace veldir {

void ExplainTotals::add(const BaseExplanation& base) {
  ++bases;
  if (base.visible) ++visible;
  if (base.directory == DirectoryState::kOpened) entries += base.entries;
}

}  // namespace veldir
