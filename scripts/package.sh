#!/usr/bin/env bash
# Makes the builder's packages:
#   build/tovra-build_<version>_amd64.deb   the builder for Debian, installing into /usr
#   build/tovra-build_<version>_win64.zip   the Windows builder with its images, the read-me, the
#                                           docs and the example (only when
#                                           build/win64/builder/tovra-build.exe has been built)
# Builds what is missing first (the builder, its manual page and the Windows images).
#
# bash scripts/package.sh [--no-build] [--build-dir DIR] [--out DIR] [--win64-dir DIR]
#   --no-build      package the build tree as it is
#   --build-dir DIR the build tree (default: build)
#   --out DIR       where the packages go (default: the build tree)
#   --win64-dir DIR the folder of the Windows builder (default: <build tree>/win64/builder)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build"
out=""
win64=""
build_first=1
while [ $# -gt 0 ]; do
    case "$1" in
        --no-build) build_first=0 ;;
        --build-dir) build=$(realpath -m "$2"); shift ;;
        --out) out=$(realpath -m "$2"); shift ;;
        --win64-dir) win64=$(realpath -m "$2"); shift ;;
        *) echo "package: unknown argument '$1' (see the top of scripts/package.sh)" >&2; exit 2 ;;
    esac
    shift
done
out=${out:-$build}
win64=${win64:-$build/win64/builder}

if [ $build_first = 1 ]; then
    bash "$root/scripts/install-deps.sh"
    [ -f "$build/CMakeCache.txt" ] || cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null
    targets=(tovra-build man-page win32)
    # The Windows builder too, where the build tree has it.
    if cmake --build "$build" --target help | grep -qx '\.\.\. win64'; then targets+=(win64); fi
    cmake --build "$build" -j2 --target "${targets[@]}"
fi
builder="$build/builder/tovra-build"
[ -x "$builder" ] || { echo "package: $builder is not built" >&2; exit 1; }
version=$("$builder" --version | cut -d' ' -f2)
arch=$(dpkg --print-architecture)
# Files in the packages get the time of the last commit, so that packaging again gives the same bytes.
export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(git -C "$root" log -1 --format=%ct 2> /dev/null || date +%s)}
mkdir -p "$out"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
stage="$work/stage"
mkdir -p "$stage/DEBIAN"
cmake --install "$build" --prefix "$stage/usr" --strip > /dev/null
gzip -9n "$stage/usr/share/man/man1/tovra-build.1"
chmod -R u=rwX,go=rX "$stage"

# The shared libraries the builder links (the C and C++ runtimes, libpng, zlib) and their
# packages, as Debian's own packaging finds them.
mkdir -p "$work/shlibs/debian"
touch "$work/shlibs/debian/control"
depends=$(cd "$work/shlibs" && dpkg-shlibdeps -O "$stage/usr/bin/tovra-build" 2> /dev/null)
depends=${depends#shlibs:Depends=}
[ -n "$depends" ] || { echo "package: dpkg-shlibdeps found no dependencies" >&2; exit 1; }
maintainer=${TOVRA_MAINTAINER:-$(git -C "$root" log -1 --format='%an <%ae>' 2> /dev/null || echo "Tovra Setup maintainers <root@localhost>")}

cat > "$stage/DEBIAN/control" << EOF
Package: tovra-build
Version: $version
Architecture: $arch
Maintainer: $maintainer
Installed-Size: $(du -sk --apparent-size "$stage/usr" | cut -f1)
Depends: $depends
Section: devel
Priority: optional
Description: builds self-extracting setup programs for 32-bit Windows
 tovra-build turns a project file (TOML) and a folder of files into a setup
 program for 32-bit Windows: a small engine image followed by its install data
 (the wizard's pages and look, texts in up to 16 languages, the compressed
 files, registry and INI entries, shortcuts and an uninstaller). It also lists
 and verifies the contents of existing setups.
 .
 The engine and uninstaller images come with the package (/usr/share/tovra);
 the documentation and an example project are in /usr/share/doc/tovra.
EOF
deb="$out/tovra-build_${version}_${arch}.deb"
dpkg-deb --root-owner-group -Zxz --build "$stage" "$deb" > /dev/null
echo "package: $deb"

if [ -f "$win64/tovra-build.exe" ]; then
    for image in setup-engine.exe uninstaller.exe; do
        if [ ! -f "$win64/$image" ]; then
            echo "package: $win64/$image is missing (the Windows builder takes it from its own folder)" >&2
            exit 1
        fi
    done
    zip="$out/tovra-build_${version}_win64.zip"
    python3 - "$zip" "$win64" "$root" "tovra-build_${version}_win64" << 'EOF'
import os, sys, time, zipfile
from pathlib import Path

zip_path, win64, root, top = sys.argv[1], Path(sys.argv[2]), Path(sys.argv[3]), sys.argv[4]
entries = [(win64 / name, name) for name in ("tovra-build.exe", "setup-engine.exe", "uninstaller.exe")]
entries.append((root / "README.md", "README.md"))
entries += [(path, f"docs/{path.name}") for path in sorted((root / "docs").glob("*.md"))]
# The example as the Debian package has it: without built setups and the ignore file.
for path in sorted((root / "examples").rglob("*")):
    if path.is_file() and path.suffix != ".exe" and path.name != ".gitignore":
        entries.append((path, "examples/" + path.relative_to(root / "examples").as_posix()))
stamp = time.gmtime(max(int(os.environ["SOURCE_DATE_EPOCH"]), 315532800))[:6]  # zip dates start in 1980
with zipfile.ZipFile(zip_path + ".part", "w", zipfile.ZIP_DEFLATED, compresslevel=9) as archive:
    for source, name in entries:
        info = zipfile.ZipInfo(f"{top}/{name}", stamp)
        info.compress_type = zipfile.ZIP_DEFLATED
        info.external_attr = 0o644 << 16
        archive.writestr(info, source.read_bytes())
os.replace(zip_path + ".part", zip_path)
EOF
    echo "package: $zip"
else
    echo "package: no Windows builder in $win64, so no zip"
fi
