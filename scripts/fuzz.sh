#!/usr/bin/env bash
# Runs the libFuzzer harnesses of fuzz/ (docs/hardening.md). Build them first:
#   cmake --preset fuzz && cmake --build --preset fuzz
#
#   scripts/fuzz.sh                        each harness for 3000 inputs (what CI runs)
#   scripts/fuzz.sh --runs N [NAME...]     N inputs each (board, script, prefs, settings)
#   scripts/fuzz.sh --time SECONDS [NAME...]  a long run: SECONDS each, in FUZZ_JOBS (4) processes
#
# Each harness starts from a seed corpus of the real files (boards, scripts, a store the game
# wrote, the settings) and keeps what it learns in build/fuzz/corpus/NAME. A crash leaves its
# input in build/fuzz/crashes/ and fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
build=build/fuzz
limit=(-runs=3000)
jobs=()
if [[ "${1:-}" == "--runs" ]]; then
  limit=(-runs="$2"); shift 2
elif [[ "${1:-}" == "--time" ]]; then
  limit=(-max_total_time="$2"); jobs=(-fork="${FUZZ_JOBS:-4}"); shift 2
fi
names=("$@")
[[ ${#names[@]} -gt 0 ]] || names=(board script prefs settings)

# Writes the seed corpus of harness $1 into folder $2.
seed() {
  case "$1" in
    board)  # one level per seed, under its file's pack line: small inputs fuzz fast
      for f in data/boards/*.txt; do
        awk -v out="$2/$(basename "$f" .txt)" '
          /^pack / { pack = $0; next }
          /^level / { n++; file = out "-" n ".txt"; print pack > file }
          n { print >> file }' "$f"
      done ;;
    script) find tests -name '*.tess' -exec cp {} "$2/" \; ;;
    prefs) cp fuzz/seeds/prefs/* "$2/" ;;
    settings) cp data/settings.json "$2/" ;;
    *) echo "fuzz.sh: no harness '$1'" >&2; exit 2 ;;
  esac
}

for name in "${names[@]}"; do
  exe="$build/fuzz/${name}_fuzz"
  [[ -x "$exe" ]] || { echo "fuzz.sh: $exe is not built (cmake --build --preset fuzz)" >&2; exit 2; }
  corpus="$build/corpus/$name"
  seed="$build/seeds/$name"
  rm -rf "$seed"
  mkdir -p "$corpus" "$seed" "$build/crashes"
  seed "$name" "$seed"
  echo "=== fuzz $name ==="
  "$exe" "${limit[@]}" "${jobs[@]}" -max_len=8192 -timeout=10 -print_final_stats=1 \
    -artifact_prefix="$build/crashes/$name-" "$corpus" "$seed" 2>&1 | tail -n 12
done
