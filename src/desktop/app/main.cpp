/*
 * Turns the command line into options and passes them to runGame, whose result becomes the exit
 * code; unparsable options exit with 2, help with 0.
 */
#include <iostream>
#include <string>
#include <vector>

#include "desktop/app.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  const tess::desktop::ParseResult parsed = tess::desktop::parseOptions(args);
  if (!parsed.options) {
    std::cerr << "tessarin: " << parsed.error << "\n" << tess::desktop::usageText();
    return 2;
  }
  if (parsed.options->help) {
    std::cout << tess::desktop::usageText();
    return 0;
  }
  return tess::desktop::runGame(*parsed.options);
}
