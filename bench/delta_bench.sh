#!/usr/bin/env bash
# Delta size and encode time of the builder's encoder against xdelta3 (-9, its own secondary
# compression) and bsdiff (bzip2 inside), on pairs of real files and edited texts.
#   bench/delta_bench.sh [BUILD_DIR]      (default: ./build)
# Installs xdelta3 and bsdiff with apt-get when they are missing (they are not test dependencies).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
bench=$build/bench/delta/delta_bench
[ -x "$bench" ] || { echo "build first: $bench is missing" >&2; exit 2; }
if ! command -v xdelta3 >/dev/null || ! command -v bsdiff >/dev/null; then
    apt-get install -y -qq xdelta3 bsdiff >/dev/null
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Texts: a file with small edits, and one with lines moved.
python3 - "$work" <<'PY'
import random, sys
r = random.Random(1)
lines = ["line %d: %s\n" % (i, " ".join(r.choice(["alpha", "beta", "gamma", "delta"]) for _ in range(8)))
         for i in range(3000)]
edited = list(lines)
for _ in range(40):
    i = r.randrange(len(edited)); edited[i] = edited[i].replace("beta", "BETA")
edited[100:100] = ["a new line\n"] * 5
del edited[2000:2050]
open(sys.argv[1] + "/text-old", "w").write("".join(lines))
open(sys.argv[1] + "/text-edited", "w").write("".join(edited))
open(sys.argv[1] + "/text-moved", "w").write("".join(edited[1500:] + edited[:1500]))
PY

pairs=(
    "libunwind (two builds)|/usr/lib/x86_64-linux-gnu/libunwind.so.8.0.1|/usr/lib/x86_64-linux-gnu/libunwind-x86_64.so.8.0.1"
    "libnsl 1 -> 2|/usr/lib/x86_64-linux-gnu/libnsl.so.1|/usr/lib/x86_64-linux-gnu/libnsl.so.2.0.1"
    "mingw libssp -> libatomic|/usr/lib/gcc/i686-w64-mingw32/12-posix/libssp-0.dll|/usr/lib/gcc/i686-w64-mingw32/12-posix/libatomic-1.dll"
    "mingw libgomp -> libquadmath|/usr/lib/gcc/i686-w64-mingw32/12-posix/libgomp-1.dll|/usr/lib/gcc/i686-w64-mingw32/12-posix/libquadmath-0.dll"
    "text, small edits|$work/text-old|$work/text-edited"
    "text, edits and a move|$work/text-old|$work/text-moved"
)
[ -n "${DELTA_BENCH_EXTRA:-}" ] && pairs+=("$DELTA_BENCH_EXTRA")

ms() { local s=$(date +%s%N); "$@" >/dev/null 2>&1; echo $(( ($(date +%s%N) - s) / 1000000 )); }

printf '%-30s %8s %8s %8s | %8s %6s | %8s %6s | %8s %6s\n' pair old new "new zlib" builder ms xdelta3 ms bsdiff ms
for pair in "${pairs[@]}"; do
    IFS='|' read -r name old new <<<"$pair"
    [ -f "$old" ] && [ -f "$new" ] || { echo "$name: missing, skipped"; continue; }
    read -r ours ours_ms whole < <("$bench" "$old" "$new")
    xms=$(ms xdelta3 -9 -f -e -s "$old" "$new" "$work/x.vcdiff")
    bms=$(ms bsdiff "$old" "$new" "$work/b.patch")
    printf '%-30s %8d %8d %8d | %8d %6s | %8d %6s | %8d %6s\n' "$name" "$(stat -c %s "$old")" \
        "$(stat -c %s "$new")" "$whole" "$ours" "${ours_ms%.*}" "$(stat -c %s "$work/x.vcdiff")" "$xms" \
        "$(stat -c %s "$work/b.patch")" "$bms"
done
