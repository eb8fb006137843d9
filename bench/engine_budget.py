"""The engine image's size budget from the linker's map: the bytes that each source folder and each
static library puts into the image, the DLL import tables, the resources, the relocations, and what
the section alignment and the headers take.

    python3 bench/engine_budget.py MAP IMAGE
"""
import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
FOLDERS = ["format", "container", "model", "engine", "integration", "wizard", "startup"]
# Output sections without bytes in the file, and what the map lists but the image drops.
SKIPPED = re.compile(r"^(/DISCARD/|\.bss|\.debug|\.zdebug|\.stab|\.eh_frame|\.pdata|\.edata|\.tls|\.endjunk|\.reloc)")


def source_folders():
    """Object name (install_run.cpp) -> its folder below the root (engine, wizard/pages, ...)."""
    index = {}
    for top in FOLDERS + ["resources"]:
        for base, _, names in os.walk(os.path.join(ROOT, top)):
            for name in names:
                index[name] = os.path.relpath(base, ROOT)
    return index


def owner(path, index):
    """The budget line of an input file named in the map."""
    member = re.search(r"\(([^()]*)\)$", path)
    name = member.group(1) if member else os.path.basename(path)
    if name.endswith(".res"):
        return "resources"
    if "libz.a" in path:
        return "zlib"
    if "libbz2" in path:
        return "bzip2"
    if "libstdc++" in path or "libsupc++" in path:
        return "libstdc++"
    if "libgcc" in path:
        return "libgcc"
    if re.search(r"libmingw|libmoldname|libmsvcrt|/crt[0-9a-z]*\.o", path):
        return "CRT (mingw-w64 and msvcrt.dll calls)"
    if "engine_core" in path or "setup-engine.dir" in path:
        return index.get(re.sub(r"\.obj$", "", name), "other")
    if re.search(r"/lib\w+\.a\(", path):
        return "imports (Windows DLLs)"
    return "other"


def budget(map_path):
    index = source_folders()
    sizes = {}
    fill = 0
    section = None
    pending = False
    in_map = False
    with open(map_path, errors="replace") as f:
        for line in f:
            line = line.rstrip("\n")
            if not in_map:
                in_map = line.startswith("Linker script and memory map")
                continue
            if line and not line[0].isspace():
                section = line.split()[0]
                pending = False
                continue
            if section is None or SKIPPED.match(section):
                continue
            fields = line.split()
            if line.startswith(" *fill*"):
                if len(fields) >= 3:
                    fill += int(fields[2], 16)
                continue
            if re.match(r"^ [^ *]", line):
                if len(fields) >= 4 and fields[1].startswith("0x") and fields[2].startswith("0x"):
                    part = owner(" ".join(fields[3:]), index)
                    sizes[part] = sizes.get(part, 0) + int(fields[2], 16)
                    pending = False
                else:
                    pending = len(fields) == 1  # a long section name: the rest is on the next line
                continue
            if pending and len(fields) >= 3 and fields[0].startswith("0x") and fields[1].startswith("0x"):
                part = owner(" ".join(fields[2:]), index)
                sizes[part] = sizes.get(part, 0) + int(fields[1], 16)
            pending = False
    return sizes, fill


def relocations(image):
    """Bytes of the .reloc section (written by the linker, listed in no input file)."""
    with open(image, "rb") as f:
        data = f.read()
    pe = int.from_bytes(data[0x3C:0x40], "little")
    count = int.from_bytes(data[pe + 6:pe + 8], "little")
    optional = int.from_bytes(data[pe + 20:pe + 22], "little")
    table = pe + 24 + optional
    for i in range(count):
        entry = data[table + 40 * i:table + 40 * i + 40]
        if entry[:8].rstrip(b"\0") == b".reloc":
            return int.from_bytes(entry[16:20], "little")  # SizeOfRawData
    return 0


def main():
    map_path, image = sys.argv[1], sys.argv[2]
    sizes, fill = budget(map_path)
    total = os.path.getsize(image)
    relocs = relocations(image)
    wizard = {k: v for k, v in sizes.items() if k.startswith("wizard")}
    rows = [(f, sizes.pop(f, 0)) for f in FOLDERS if f != "wizard"]
    rows.insert(5, ("wizard", sum(wizard.values())))
    for k in wizard:
        sizes.pop(k)
    libraries = ["zlib", "bzip2", "libstdc++", "libgcc", "CRT (mingw-w64 and msvcrt.dll calls)",
                 "imports (Windows DLLs)", "resources", "other"]
    rows += [(k, sizes.pop(k, 0)) for k in libraries]
    rows += sorted(sizes.items())
    rows.append(("relocations (.reloc)", relocs))
    counted = sum(v for _, v in rows)
    rows.append(("alignment padding, headers", total - counted))
    print("size budget (from %s):" % map_path)
    for name, size in rows:
        print("  %-40s %7d  %5.1f%%" % (name, size, 100.0 * size / total))
        if name == "wizard":
            for sub, n in sorted(wizard.items()):
                print("    %-38s %7d" % (sub, n))
    print("  %-40s %7d" % ("total", total))


if __name__ == "__main__":
    main()
