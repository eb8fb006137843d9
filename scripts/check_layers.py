#!/usr/bin/env python3
"""Checks that the program's folders include each other in one direction only.

The folders form layers (docs/architecture.md explains each). A source may include headers of its
own folder and of any folder in a lower layer, never of a higher one; two folders of one layer
never include each other. Tests, benchmarks, fuzz targets and tools may include anything.

    python3 scripts/check_layers.py [ROOT]     exit 0 when every include points down, else 1

Every include that breaks the order is listed as file:line with the rule it breaks.
"""
import os
import re
import sys

# Lowest first. Folders on one line share a layer and must not include each other.
LAYERS = [
    ["format", "resources"],  # on-disk records and resource ids: no Windows, no state
    ["base"],                 # run state, run log, system libraries, files, OS version
    ["model"],                # texts, messages and macros of the current language
    ["container"],            # the install data: loader, streams, data volumes, download
    ["engine"],               # the install run: file table, placement, programs, registration
    ["integration"],          # shortcuts, registry and INI lists, file patches, uninstall log
    ["wizard"],               # windows and pages
    ["startup", "uninstaller"],  # the two programs' entries and run control
]
# The builder is a host tool: it shares the on-disk records and the resource ids, nothing else.
HOST_TOOLS = {"builder": {"format", "resources"}}

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"/]+)/')
SOURCE_ENDINGS = (".c", ".cpp", ".h")


def layer_of(folder):
    for level, folders in enumerate(LAYERS):
        if folder in folders:
            return level
    return None


def allowed(source_folder, target_folder):
    """None when the include is fine, else the rule it breaks."""
    if source_folder == target_folder:
        return None
    if source_folder in HOST_TOOLS:
        if target_folder in HOST_TOOLS[source_folder]:
            return None
        return "the builder includes only %s" % ", ".join(sorted(HOST_TOOLS[source_folder]))
    source, target = layer_of(source_folder), layer_of(target_folder)
    if target is None:
        return "%s/ is not a folder of the program" % target_folder
    if target < source:
        return None
    if target == source:
        return "%s/ and %s/ share a layer and must not include each other" % (source_folder, target_folder)
    return "%s/ is above %s/" % (target_folder, source_folder)


def check(root):
    faults = []
    checked = [f for layer in LAYERS for f in layer] + list(HOST_TOOLS)
    for folder in checked:
        top = os.path.join(root, folder)
        for directory, _, names in os.walk(top):
            for name in sorted(names):
                if not name.endswith(SOURCE_ENDINGS):
                    continue
                path = os.path.join(directory, name)
                with open(path, encoding="utf-8", errors="replace") as f:
                    for number, line in enumerate(f, 1):
                        match = INCLUDE.match(line)
                        if not match:
                            continue
                        rule = allowed(folder, match.group(1))
                        if rule:
                            faults.append("%s:%d: includes %s/: %s" % (
                                os.path.relpath(path, root), number, match.group(1), rule))
    return faults


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..")
    faults = check(root)
    for fault in faults:
        print(fault)
    if faults:
        print("%d include(s) against the layer order (docs/architecture.md)" % len(faults))
        return 1
    print("every include points down the layer order")
    return 0


if __name__ == "__main__":
    sys.exit(main())
