#!/usr/bin/env bash
# Installs everything the build and the tests need on a Debian 12 machine (run as root).
# Safe to run again: packages already present are skipped by apt, and the bzip2 and libpng
# sources are only fetched (by the build) when the build tree does not have them yet.
set -euo pipefail

need_root() {
    if [ "$(id -u)" != 0 ]; then
        echo "install-deps: run as root (apt-get is needed)" >&2
        exit 1
    fi
}

packages=(
    cmake make g++ pkg-config
    g++-mingw-w64-i686-posix mingw-w64-i686-dev binutils-mingw-w64-i686 libz-mingw-w64-dev mingw-w64-tools
    wine wine32:i386 xvfb xauth imagemagick
    # The builder for 64-bit Windows and the 64-bit Wine its tests run it in.
    g++-mingw-w64-x86-64-posix mingw-w64-x86-64-dev binutils-mingw-w64-x86-64 wine64
    libgtest-dev libtomlplusplus-dev zlib1g-dev libbz2-dev libpng-dev
    python3 dpkg-dev fonts-dejavu-core locales
    fonts-wqy-zenhei  # Chinese, Japanese and Korean glyphs: Wine shows boxes for those texts without it
    clang libclang-rt-14-dev clang-format git
    nsis  # makensis and its stubs: the peer the benchmarks compare against
    osslsigncode openssl  # signed setups (`[setup] sign`) and the throw-away certificates of their tests
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$p")
    fi
done

src_list=/etc/apt/sources.list.d/project-src.sources
if [ ${#missing[@]} -gt 0 ] || [ ! -f "$src_list" ]; then
    need_root
    # 32-bit Wine needs the i386 architecture.
    if ! dpkg --print-foreign-architectures | grep -qx i386; then
        dpkg --add-architecture i386
    fi
    # Source packages (bzip2, libpng): mirror the existing deb entries as deb-src.
    if [ ! -f "$src_list" ]; then
        if [ -f /etc/apt/sources.list.d/debian.sources ]; then
            sed -e 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources > "$src_list"
        elif [ -f /etc/apt/sources.list ]; then
            grep -E '^deb ' /etc/apt/sources.list | sed -e 's/^deb /deb-src /' > /etc/apt/sources.list.d/project-src.list
            touch "$src_list"
        fi
    fi
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    if [ ${#missing[@]} -gt 0 ]; then
        echo "install-deps: installing ${missing[*]}"
        apt-get install -y -qq --no-install-recommends "${missing[@]}"
    fi
fi
# Locales the tests run Wine under: ANSI code pages 932 (Japanese), 1251 (Russian), 1250 (Polish)
# 936 (Simplified Chinese) and 949 (Korean), and a German interface language for the automatic
# language.
for wanted in ja_JP.UTF-8 ru_RU.UTF-8 pl_PL.UTF-8 zh_CN.UTF-8 ko_KR.UTF-8 de_DE.UTF-8; do
    short=$(echo "$wanted" | sed 's/UTF-8/utf8/')
    if ! locale -a 2>/dev/null | grep -qx "$short"; then
        need_root
        sed -i "s/^# *\($wanted UTF-8\)/\1/" /etc/locale.gen
        grep -qx "$wanted UTF-8" /etc/locale.gen || echo "$wanted UTF-8" >> /etc/locale.gen
        generate=1
    fi
done
if [ -n "${generate:-}" ]; then
    echo "install-deps: generating locales"
    locale-gen > /dev/null
fi
echo "install-deps: all packages present"
