#pragma once
// Playthrough scripts built from the shipped boards, in the runner's language (docs/runner.md):
// every movable tile dragged from the tray onto its home slot in the order the tiles lie on the
// tray (not in index order); the level completes, stores its row's unlock key, and NEXT moves on.
//
// An equation level is first filled with two tiles on each other's slots, an arrangement that
// leaves an equation false: with every slot filled it must not complete. Then the two change
// places through the tray and it does.
#include <algorithm>
#include <array>
#include <numeric>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "boards/board.h"
#include "packs/packs.h"
#include "rules/core/equation.h"
#include "rules/core/tile_contract.h"

namespace tess::testing {

// Whether every listed equation of the board is right with slot i showing faces[i].
inline bool allRight(const boards::Board& board, const std::vector<std::string>& faces) {
  auto faceAt = [&](const Vec3& at) -> std::string {
    for (const boards::BoardCell& f : board.fixed)
      if (positionsEqual(f.position, at)) return f.face;
    for (std::size_t i = 0; i < board.slots.size(); ++i)
      if (positionsEqual(board.slots[i].position, at)) return faces[i];
    return {};
  };
  for (const auto& cells : board.equations) {
    std::array<std::string, 5> eq;
    for (std::size_t k = 0; k < 5; ++k) eq[k] = faceAt(cells[k]);
    if (!rules::equationHolds(eq, 1)) return false;
  }
  return true;
}

// Two tiles that, on each other's slots, leave an equation false; none when every swap is a
// solution too.
inline std::optional<std::pair<std::size_t, std::size_t>> falseSwap(const boards::Board& board) {
  std::vector<std::string> faces;
  for (const boards::BoardCell& slot : board.slots) faces.push_back(slot.face);
  for (std::size_t a = 0; a < faces.size(); ++a)
    for (std::size_t b = a + 1; b < faces.size(); ++b) {
      std::swap(faces[a], faces[b]);
      const bool right = allRight(board, faces);
      std::swap(faces[a], faces[b]);
      if (!right) return std::make_pair(a, b);
    }
  return std::nullopt;
}

// Plays one level that is on the screen, from its tray to NEXT (or to the next button shown).
inline void playLevel(std::ostream& s, const packs::PackInfo& pack, const boards::Board& board,
                      bool clickNext = true) {
  const int n = board.level;
  s << "# level " << n << "\n";
  s << "expect level.stored " << n << "\n";
  s << "expect level.complete false\n";
  std::vector<std::size_t> order(board.tileCount());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return board.startTray[a] < board.startTray[b]; });
  const auto swap = falseSwap(board);
  if (pack.row(n)->kind == rules::RuleKind::Equation && !swap) {
    s << "expect level.stored \"every swap of two tiles is a solution\"\n";  // fails, saying why
  } else if (pack.row(n)->kind == rules::RuleKind::Equation) {
    const auto [a, b] = *swap;
    for (std::size_t tile : order)
      s << "drag tile:" << tile << " slot:" << (tile == a ? b : tile == b ? a : tile) << "\n";
    s << "frames 2\n";
    s << "expect level.equations.all_placed true\n";
    s << "expect level.complete false\n";
    s << "drag tile:" << a << " tray:" << board.startTray[a] << "\n";
    s << "drag tile:" << b << " slot:" << b << "\n";
    s << "drag tile:" << a << " slot:" << a << "\n";
  } else {
    for (std::size_t tile : order) s << "drag tile:" << tile << " slot:" << tile << "\n";
  }
  s << "frames 2\n";
  s << "expect level.complete true\n";
  s << "expect prefs." << pack.row(n)->unlockKey << " 1\n";
  const std::string look = rules::kLookNames[pack.completionLook - 1];
  for (std::size_t tile = 0; tile < board.tileCount(); ++tile)
    s << "expect level.tiles." << tile << ".look \"" << look << "\"\n";
  s << "expect level.next_button false\n";
  s << "wait 1.05\n";
  s << "expect level.next_button true\n";
  if (clickNext) s << "click NEXT\n";
}

// A pack's boards in level order, from its gameplay scene; after the pack's last level the
// level-select menu is requested. A level without a board (a pack still being designed) is
// skipped by storing the next board's level and loading the scene again.
inline std::string packPlaythroughScript(const packs::PackInfo& pack,
                                         const std::vector<boards::Board>& boards) {
  std::ostringstream s;
  int current = 0;
  for (const boards::Board& board : boards) {
    if (board.level != current + 1 || current == 0)
      s << "set-int " << pack.levelKey << " " << board.level << "\nload " << pack.gameplayScene
        << "\nframes 2\n";
    current = board.level;
    playLevel(s, pack, board);
  }
  s << "frames 1\n";
  if (current == pack.levelCount) {
    s << "expect scene \"" << pack.selectScene << "\"\n";
    s << "expect prefs." << pack.levelKey << " " << pack.levelCount << "\n";
  }
  return s.str();
}

// The whole game as a new player meets it: the intro, the main menu, every pack from its first
// level to its last through the menus, and back to the main menu, every level unlocked.
// `boards` holds every board of each pack, by pack.
inline std::string wholeGameScript(const std::array<std::vector<boards::Board>, 3>& boards) {
  std::ostringstream s;
  s << "# The whole game, from the intro to the last Normal level.\n";
  s << "load Intro\nwait 2.1\nexpect scene \"MainMenu\"\n";
  s << "wait 8\nexpect ui.PLAY.active true\nclick PLAY\nframes 1\nexpect scene \"LevelPacks\"\n";
  for (packs::Pack p : packs::kPacks) {
    const packs::PackInfo& pack = packs::packInfo(p);
    std::string button = pack.name + "_PACK";
    std::transform(button.begin(), button.end(), button.begin(),
                   [](unsigned char c) { return std::toupper(c); });
    s << "# the " << pack.name << " pack\n";
    s << "click " << button << "\nframes 1\nexpect scene \"" << pack.selectScene << "\"\n";
    s << "click LEVEL_1\nframes 1\nexpect scene \"" << pack.gameplayScene << "\"\n";
    for (const boards::Board& board : boards[static_cast<std::size_t>(p)]) playLevel(s, pack, board);
    s << "frames 1\nexpect scene \"" << pack.selectScene << "\"\n";
    s << "expect ui.LEVEL_" << pack.levelCount << ".interactable true\n";
    s << "click BACK\nframes 1\nexpect scene \"LevelPacks\"\n";
  }
  s << "click BACK\nframes 1\nexpect scene \"MainMenu\"\n";
  // The dump is what the window test compares its screenshot with, once the menu is at rest.
  s << "frames 20\ndump\n";
  return s.str();
}

}  // namespace tess::testing
