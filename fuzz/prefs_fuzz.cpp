// A preferences file as a crash, a disk or a hand may leave it. What loads must save and load
// back to the same values, with nothing more dropped.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/prefs_store.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tess::engine;
  const PrefsText loaded = parsePrefsText(std::string(reinterpret_cast<const char*>(data), size));
  if (!loaded.failure.empty()) return 0;
  std::string text, error;
  if (!formatPrefsText(loaded.ints, loaded.floats, text, error)) std::abort();  // keys came from JSON
  const PrefsText again = parsePrefsText(text);
  if (!again.failure.empty() || !again.dropped.empty() || again.ints != loaded.ints) std::abort();
  if (again.floats.size() != loaded.floats.size()) std::abort();
  for (const auto& [key, value] : loaded.floats) {
    const auto it = again.floats.find(key);
    // Bit for bit, so NaN compares too.
    if (it == again.floats.end() ||
        std::bit_cast<std::uint32_t>(it->second) != std::bit_cast<std::uint32_t>(value))
      std::abort();
  }
  return 0;
}
