// A board file, as a designer's editor or a damaged download might leave it: parsed, then every
// board the parser accepts is proven against its pack's row and written back out.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "boards/board_check.h"
#include "boards/board_file.h"
#include "packs/packs.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tess;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const boards::BoardFile file = boards::parseBoardFile(text, "fuzz.txt");
  const packs::PackInfo* pack = packs::packById(file.pack);
  for (const boards::Board& board : file.boards) {
    (void)boards::formatBoard(board);
    if (!pack) continue;
    // A small search limit: the proof of a real board takes far fewer steps, and a fuzzed one
    // must not stall the run (the limit itself is what is being tried).
    if (const rules::LevelRow* row = pack->row(board.level)) (void)boards::checkBoard(board, *row, 20'000);
  }
  return 0;
}
