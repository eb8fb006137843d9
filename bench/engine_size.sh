#!/bin/sh
# Prints the size of the engine image, its size budget per source folder and static library (from
# the linker's map beside the image), and the functions it imports, DLL by DLL.
#   bench/engine_size.sh [BUILD_DIR | ENGINE_EXE]      (default: ./build)
# The setup file's install data must start before file byte 199,995, so the image size is the
# figure to watch; the import list shows what the engine needs from Windows at load time.
set -eu

target=${1:-build}
if [ -d "$target" ]; then
    image="$target/win32/setup-engine.exe"
else
    image="$target"
fi
if [ ! -f "$image" ]; then
    echo "engine image not found: $image (build first, or name the build folder)" >&2
    exit 2
fi

objdump=i686-w64-mingw32-objdump
command -v "$objdump" >/dev/null 2>&1 || objdump=objdump

size=$(wc -c < "$image" | tr -d ' ')
echo "engine image:  $image"
echo "size:          $size bytes ($(awk -v s="$size" 'BEGIN { printf "%.1f", s / 1024 }') KiB)"
echo "room left:     $((199994 - size)) bytes before the last place the install data may start"
echo
map="${image%.exe}.map"
if [ -f "$map" ] && command -v python3 >/dev/null 2>&1; then
    python3 "$(dirname "$0")/engine_budget.py" "$map" "$image"
    echo
fi
"$objdump" -p "$image" | awk '
    /^\tDLL Name:/ { dll = $3; order[++n] = dll; next }
    dll != "" && /^\t[0-9a-f]+\t/ { names[dll] = names[dll] "    " $NF "\n"; count[dll]++; total++; next }
    dll != "" && /^$/ { dll = "" }
    END {
        printf "imports:       %d functions from %d DLLs\n", total, n
        for (i = 1; i <= n; i++) {
            printf "  %s (%d)\n%s", order[i], count[order[i]], names[order[i]]
        }
    }'
