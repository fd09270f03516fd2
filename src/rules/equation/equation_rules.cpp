#include "rules/equation/equation_rules.h"

namespace tess::rules {

play::Rule equationRule(const LevelRow&) {
  return {};  // not written yet
}

}  // namespace tess::rules
