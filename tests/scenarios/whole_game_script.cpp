// Writes the whole-game playthrough (playthrough_script.h) for the shipped boards to a file, so
// the headless runner and the real window play the same script.
//   usage: whole_game_script OUT.tess
#include <array>
#include <fstream>
#include <iostream>

#include "boards/board_check.h"
#include "packs/packs.h"
#include "playthrough_script.h"

int main(int argc, char** argv) {
  using namespace tess;
  if (argc != 2) {
    std::cerr << "usage: whole_game_script OUT.tess\n";
    return 2;
  }
  std::array<std::vector<boards::Board>, 3> boards;
  for (packs::Pack p : packs::kPacks) {
    const packs::PackInfo& info = packs::packInfo(p);
    boards::CheckedPack pack =
        boards::loadCheckedPack(TESS_SOURCE_DIR "/data/" + info.boardFile, boards::Proof::Structure);
    if (!pack.ok() || static_cast<int>(pack.boards.size()) != info.levelCount) {
      std::cerr << info.boardFile << ": " << (pack.ok() ? "a level has no board" : pack.errors.front())
                << "\n";
      return 1;
    }
    boards[static_cast<std::size_t>(p)] = std::move(pack.boards);
  }
  std::ofstream out(argv[1]);
  out << tess::testing::wholeGameScript(boards);
  return out.good() ? 0 : 1;
}
