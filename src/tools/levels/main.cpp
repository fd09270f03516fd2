// tessarin-levels: proves board files and proposes new boards.
//
//   tessarin-levels check FILE...
//   tessarin-levels generate --level N --seed S [--pack beginner] [--tiles N] [--equations K]
//                            [--max N] [--ops +-*]
#include <charconv>
#include <chrono>
#include <cstdint>
#include <iomanip>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "boards/board_check.h"
#include "boards/board_file.h"
#include "boards/board_generate.h"

namespace {

using namespace tess::boards;

// Exit status for a bad command line; 1 means that a board failed or could not be made, and 0 is
// success.
constexpr int kUsage = 2;

// Returns the exit status so that callers can write `return usage(...)`. An empty problem prints
// the usage text alone. Everything goes to stderr, which keeps stdout for results.
int usage(const std::string& problem) {
  if (!problem.empty()) std::cerr << "tessarin-levels: " << problem << "\n";
  std::cerr << "usage: tessarin-levels check FILE...\n"
               "       tessarin-levels generate --level N --seed S [--pack beginner] [--tiles N]\n"
               "                                [--equations K] [--max N] [--ops +-*]\n";
  return kUsage;
}

// Succeeds only when the number fills the whole text: "12x", "" and a value too large for T all
// fail. T also decides about signs, so "-1" is a number for the int level but not for the unsigned
// seed. After a failure `out` may already have changed, as "12x" stores 12.
template <class T>
bool parseNumber(std::string_view text, T& out) {
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && end == text.data() + text.size();
}

// Below 10 ms two decimals are shown, otherwise none: 0.0042 gives "4.20 ms" and 0.25 gives "250
// ms".
std::string milliseconds(double seconds) {
  std::ostringstream out;
  out << std::fixed << std::setprecision(seconds < 0.01 ? 2 : 0) << seconds * 1000.0 << " ms";
  return out.str();
}

// Prints the problems, or a summary with the time the proofs took and each file's slowest board.
int check(const std::vector<std::string>& files) {
  const auto start = std::chrono::steady_clock::now();
  int boards = 0;
  bool ok = true;
  std::vector<std::string> slowest;
  for (const std::string& file : files) {
    const CheckedPack pack = loadCheckedPack(file);
    for (const std::string& e : pack.errors) std::cout << e << "\n";
    // A failing file does not end the loop, so one run reports the problems of every file.
    ok = ok && pack.ok();
    // The equation rule accepts every true arrangement; a designer aims for one per board.
    std::string counts;
    // Proofs without a solution count are skipped. Level 3 with two solutions adds " 3:2"; a
    // trailing + marks a count that reached the cap, so there may be more.
    for (const BoardProof& proof : pack.proofs)
      if (proof.solutions)
        counts += " " + std::to_string(proof.level) + ":" + std::to_string(*proof.solutions) +
                  (*proof.solutions >= kSolutionCap ? "+" : "");
    if (pack.ok() && !counts.empty())
      std::cout << file << ": distinct solutions of the equation boards, by level:" << counts << "\n";
    boards += static_cast<int>(pack.boards.size());
    // These lines are held back until all files have been read, because they are printed only when
    // every one passed.
    if (const BoardProof* proof = pack.slowest())
      slowest.push_back(file + ": slowest proof level " + std::to_string(proof->level) + ", " +
                        milliseconds(proof->seconds));
  }
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  if (!ok) return 1;
  for (const std::string& line : slowest) std::cout << line << "\n";
  std::cout << boards << " boards in " << files.size() << (files.size() == 1 ? " file" : " files")
            << " pass every check (" << milliseconds(took.count()) << ")\n";
  return 0;
}

// Reads the arguments as pairs of flag and value, in any order; a repeated flag overwrites the
// earlier one.
int generate(const std::vector<std::string>& args) {
  int level = 0;
  std::uint64_t seed = 0;
  bool haveLevel = false, haveSeed = false;
  std::string pack = "beginner";
  GenerateOptions options;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& flag = args[i];
    if (i + 1 >= args.size()) return usage(flag + " needs a value");
    const std::string& value = args[++i];
    if (flag == "--level") {
      // Separate flags record that a value was given, since the default 0 could also be typed.
      // "--level 0" gets past the parsing and is then judged by the row lookup.
      haveLevel = parseNumber(value, level);
      if (!haveLevel) return usage("--level takes a level number");
    } else if (flag == "--seed") {
      haveSeed = parseNumber(value, seed);
      if (!haveSeed) return usage("--seed takes a whole number");
    } else if (flag == "--pack") {
      pack = value;
    } else if (flag == "--tiles") {
      if (!parseNumber(value, options.tiles) || options.tiles < 1 || options.tiles > 40)
        return usage("--tiles takes 1 to 40");
    } else if (flag == "--equations") {
      if (!parseNumber(value, options.equations) || options.equations < 1 || options.equations > 12)
        return usage("--equations takes 1 to 12");
    } else if (flag == "--max") {
      if (!parseNumber(value, options.maxNumber) || options.maxNumber < 2 || options.maxNumber > 99)
        return usage("--max takes 2 to 99");
    } else if (flag == "--ops") {
      // Each character must be one of the three signs; order and repeats are not checked here.
      if (value.empty() || value.find_first_not_of("+-*") != std::string::npos)
        return usage("--ops takes some of + - *");
      options.operators = value;
    } else {
      return usage("unknown option " + flag);
    }
  }
  if (!haveLevel || !haveSeed) return usage("generate needs --level and --seed");
  // Looked up only after the loop, because --pack may follow --level on the command line.
  const tess::packs::PackInfo* info = tess::packs::packById(pack);
  if (!info) return usage("no level table for the pack \"" + pack + "\"");
  const tess::rules::LevelRow* row = info->row(level);
  if (!row) return usage("the pack \"" + pack + "\" has no level " + std::to_string(level));
  options.grid = info->defaultGrid;
  const GeneratedBoard generated = generateBoard(*row, info->levelCount, seed, options);
  // The command line was valid at this point, so a failure returns 1 and prints no usage text.
  if (!generated.board) {
    std::cerr << "tessarin-levels: level " << level << ": " << generated.failure << "\n";
    return 1;
  }
  // Formatted before anything is printed, so redirected output never holds a header without its
  // board.
  const auto text = formatBoard(*generated.board);
  if (!text) {
    std::cerr << "tessarin-levels: level " << level << ": the board does not fit the grid\n";
    return 1;
  }
  std::cout << "# tessarin-levels generate --level " << level << " --seed " << seed << " --pack " << pack
            << "\n"
            << *text;
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty()) return usage("");
  const std::vector<std::string> rest(args.begin() + 1, args.end());
  if (args[0] == "check") {
    if (rest.empty()) return usage("check needs a board file");
    return check(rest);
  }
  if (args[0] == "generate") return generate(rest);
  return usage("unknown command " + args[0]);
}
