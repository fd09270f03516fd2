#pragma once
// The main menu's title animation: six title tiles fly one after another onto their slots at
// 10 units per second, the play and settings buttons appear when the sixth lands, then the
// picture resets and the flight starts again. Only the first main-menu visit of a run plays it;
// later visits show the final picture at once.
#include <cstddef>
#include <vector>

#include "platform/component.h"
#include "platform/math.h"
#include "platform/routine.h"

namespace tess::frontend {

class AnimManager : public ComponentOf<AnimManager> {
 public:
  static constexpr std::size_t kTiles = 6;
  static constexpr float kSpeed = 10.0f;  // world units per second

  // ---- authored ----
  std::vector<Entity*> Move;   // the title tiles
  std::vector<Entity*> Blank;  // the title slots; slot k is the target of tile k
  Entity* PlayButton = nullptr;
  Entity* SettingsButton = nullptr;
  std::vector<Vec3> MoveStartingPos;   // authored length, filled on creation
  std::vector<Vec3> BlankStartingPos;  // authored length, filled on creation

  void onCreate() override;
  void update() override;

  // ---- inspection ----
  bool flying(std::size_t k) const;
  bool animComplete() const { return AnimComp; }
  // Main-menu visits of this run. It lasts for the run: only tests start a fresh one.
  static int visits() { return counter; }
  static void resetCounterForTests() { counter = 0; }

 private:
  Routine ActiveAnimation(float waitTime);
  Routine CompleteAnimation(float waitTime);
  Routine ReActiveAnimation(float waitTime);

  // The flight flags: the lowest true one names the tile that flies.
  bool& flightFlag(std::size_t k);
  bool Move_0 = false;
  bool Move_1 = false;
  bool Move_2 = false;
  bool Move_3 = false;
  bool Move_4 = false;
  bool Move_5 = false;
  bool AnimComp = false;

  static int counter;
};

}  // namespace tess::frontend
