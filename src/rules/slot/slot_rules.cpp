#include "rules/slot/slot_rules.h"

namespace tess::rules {

play::Rule slotRule(const LevelRow&) {
  return {};  // not written yet
}

}  // namespace tess::rules
