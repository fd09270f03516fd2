#pragma once
// One level of a pack as its rule judges it. The same row drives the rule, the board checker and
// the generator, so a board can never be proven against data the game does not use.
#include <cstddef>
#include <string>
#include <vector>

namespace tess::rules {

enum class RuleKind {
  BeginnerSlot,  // a Beginner slot rule: right and wrong looks on the slots
  PackSlot,      // an Easy or Normal slot rule: every placed tile shows MovedLook
  Equation,      // an equation rule over K listed equations
};

// Interchangeable slots of one level: each group holds two or more slot indices, ascending,
// the groups ordered by their lowest member and disjoint. Slot i is the home of movable tile i.
using SlotGroups = std::vector<std::vector<int>>;

inline constexpr std::size_t kAllTiles = static_cast<std::size_t>(-1);

struct LevelRow {
  int level = 0;
  RuleKind kind = RuleKind::BeginnerSlot;
  std::string rule;       // the dispatch name: "LEVEL_3", "LEVEL_2_2"
  std::string objectSet;  // the level object set it works on: "Level_3", "Level_2_2"
  int tiles = 0;          // slot rules: movable tiles 0 .. tiles-1 that the completion test covers
  SlotGroups groups;      // slot rules only
  int equations = 0;      // equation rules: K, the equations the rule reads
  std::string unlockKey;  // where the completion path stores 1
  // Beginner level 1's reduced form: its one slot completes the level, so it has no slot pass
  // and its completion path finishes tile 0 and slot 0 only.
  bool slotPass = true;
  std::size_t completionTiles = kAllTiles;

  bool isSlotRule() const { return kind != RuleKind::Equation; }
  // The least result an equation may have: the equation rule marks nothing below 1.
  int minResult() const { return kind == RuleKind::Equation ? 1 : 0; }
};

}  // namespace tess::rules
