#!/bin/sh
# Decoding speed of the engine under Wine against native decoding on the host.
#   bench/run_decode_bench.sh [BUILD_DIR] [MiB] [ROUNDS]     (defaults: ./build, 64, 3)
# Generates MiB of deterministic mixed data once (kept in $TOVRA_BENCH_DIR, default
# /tmp/tovra-decode-bench), compressed as a zlib and a bzip2 stream; decodes both into a file
# natively and with the engine's DecompressToFile in a private Wine session, ROUNDS times
# alternating (other work on the machine then weighs on both sides alike); prints the median MB/s
# of output (10^6 bytes per second) for each and the ratio Wine / native. Prints figures only:
# nothing here passes or fails on speed.
set -eu

here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-build}" && pwd)
mib=${2:-64}
rounds=${3:-3}
work=${TOVRA_BENCH_DIR:-/tmp/tovra-decode-bench}/$mib
native="$build/bench/decode/decode_bench_native"
engine="$build/win32/bench/decode/decode_bench.exe"
for program in "$native" "$engine"; do
    if [ ! -x "$program" ] && [ ! -f "$program" ]; then
        echo "not built: $program" >&2
        exit 2
    fi
done

mkdir -p "$work"
if [ ! -f "$work/expected.txt" ]; then
    echo "generating $mib MiB of test data in $work ..."
    "$native" generate "$work" "$mib"
fi
read -r bytes checksum < "$work/expected.txt"

windir="Z:$(echo "$work" | tr '/' '\\')"
: > "$work/native.txt"
: > "$work/wine.txt"
round=0
while [ "$round" -lt "$rounds" ]; do
    "$native" decode "$work" >> "$work/native.txt"
    python3 "$here/../tests/harness/run_in_wine.py" "$engine" "$windir" >> "$work/wine.txt"
    round=$((round + 1))
done

awk -v bytes="$bytes" -v checksum="$checksum" \
    -v zsize="$(wc -c < "$work/zlib.stream")" -v bsize="$(wc -c < "$work/bzip2.stream")" '
    FNR == 1 { side = (FILENAME ~ /native/) ? "native" : "wine" }
    { sub(/\r$/, "") }  # the Windows program writes CRLF
    $1 == "RESULT" {
        n = ++count[side, $2]; rates[side, $2, n] = $5; times[side, $2, n] = $4
        if ($3 != bytes || $6 != checksum) bad[side, $2] = 1
    }
    # The median of the n values a[key, 1..n] (sorted in place).
    function median(a, key, n,    i, j, t) {
        for (i = 2; i <= n; i++)
            for (j = i; j > 1 && a[key, j - 1] > a[key, j]; j--) { t = a[key, j]; a[key, j] = a[key, j - 1]; a[key, j - 1] = t }
        return n % 2 ? a[key, (n + 1) / 2] : (a[key, n / 2] + a[key, n / 2 + 1]) / 2
    }
    END {
        for (k in count) { split(k, part, SUBSEP); rate[part[1], part[2]] = median(rates, k, count[k]); seconds[part[1], part[2]] = median(times, k, count[k]) }
        printf "decoding %d bytes of output (zlib stream %d bytes, bzip2 stream %d bytes), medians of %d\n\n", bytes, zsize, bsize, count["native", "zlib"]
        printf "%-7s %14s %10s %14s %10s %12s\n", "stream", "native MB/s", "native s", "engine MB/s", "engine s", "wine/native"
        split("zlib bzip2", methods, " ")
        for (i = 1; i <= 2; i++) {
            m = methods[i]
            ratio = rate["native", m] > 0 ? rate["wine", m] / rate["native", m] : 0
            printf "%-7s %14.1f %10.3f %14.1f %10.3f %12.2f", m, rate["native", m], seconds["native", m],
                   rate["wine", m], seconds["wine", m], ratio
            if (bad["native", m] || bad["wine", m]) printf "   OUTPUT MISMATCH"
            printf "\n"
        }
    }' "$work/native.txt" "$work/wine.txt"
