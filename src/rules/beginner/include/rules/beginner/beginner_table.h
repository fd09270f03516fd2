#pragma once
// How each Beginner level is judged: how many movable tiles the completion test examines, which
// slots are interchangeable (slot groups, 0-based; each index names a movable tile and its home
// slot at once) and which unlock key completing it stores.
#include <string>
#include <vector>

namespace tess::rules {

struct BeginnerRow {
  int level;
  std::string rule;                      // the dispatch name, "LEVEL_<n>"
  int tiles;                             // movable tiles 0 .. tiles-1 are examined
  std::vector<std::vector<int>> groups;  // ascending members, groups by lowest member
  std::string unlockKey;
};

inline const std::vector<BeginnerRow>& beginnerRows() {
  static const std::vector<BeginnerRow> rows = {
      {1, "LEVEL_1", 1, {}, "UnlockBeginnerLevel2"},
      {2, "LEVEL_2", 2, {}, "UnlockBeginnerLevel3"},
      {3, "LEVEL_3", 7, {{2, 5}}, "UnlockBeginnerLevel4"},
      {4, "LEVEL_4", 7, {{1, 2}}, "UnlockBeginnerLevel5"},
      {5, "LEVEL_5", 8, {{5, 6}}, "UnlockBeginnerLevel6"},
      {6, "LEVEL_6", 6, {{2, 5}}, "UnlockBeginnerLevel7"},
      {7, "LEVEL_7", 6, {{1, 5}}, "UnlockBeginnerLevel8"},
      {8, "LEVEL_8", 8, {{1, 6}, {2, 3}}, "UnlockBeginnerLevel9"},
      {9, "LEVEL_9", 7, {{3, 4}}, "UnlockBeginnerLevel10"},
      {10, "LEVEL_10", 6, {{2, 5}}, "UnlockBeginnerLevel11"},
      {11, "LEVEL_11", 7, {{1, 6}}, "UnlockBeginnerLevel12"},
      {12, "LEVEL_12", 8, {{0, 3}, {1, 2, 4, 5}}, "UnlockBeginnerLevel13"},
      {13, "LEVEL_13", 6, {}, "UnlockBeginnerLevel14"},
      {14, "LEVEL_14", 6, {{2, 4}}, "UnlockBeginnerLevel15"},
      {15, "LEVEL_15", 6, {{0, 3}}, "UnlockBeginnerLevel16"},
      {16, "LEVEL_16", 7, {{0, 6}}, "UnlockBeginnerLevel17"},
      {17, "LEVEL_17", 7, {{0, 2, 4, 6}}, "UnlockBeginnerLevel18"},
      {18, "LEVEL_18", 7, {{2, 4}}, "UnlockBeginnerLevel19"},
      {19, "LEVEL_19", 7, {{2, 4, 5}}, "UnlockBeginnerLevel20"},
      {20, "LEVEL_20", 6, {{2, 4, 5}}, "UnlockBeginnerLevel21"},
      {21, "LEVEL_21", 7, {{3, 4, 5}}, "UnlockBeginnerLevel22"},
      {22, "LEVEL_22", 7, {{1, 5}}, "UnlockBeginnerLevel23"},
      {23, "LEVEL_23", 6, {}, "UnlockBeginnerLevel24"},
      {24, "LEVEL_24", 7, {{0, 2, 3}}, "UnlockBeginnerLevel25"},
      {25, "LEVEL_25", 7, {{1, 2, 3, 4}}, "UnlockBeginnerLevel26"},
      {26, "LEVEL_26", 6, {{3, 5}}, "UnlockBeginnerLevel27"},
      {27, "LEVEL_27", 7, {{1, 6}}, "UnlockBeginnerLevel28"},
      {28, "LEVEL_28", 8, {{0, 7}, {2, 6}}, "UnlockBeginnerLevel29"},
      {29, "LEVEL_29", 7, {{3, 5}}, "UnlockBeginnerLevel30"},
      // The pack has no level 31: the last level stores its own key again.
      {30, "LEVEL_30", 7, {{2, 4}}, "UnlockBeginnerLevel30"},
  };
  return rows;
}

}  // namespace tess::rules
