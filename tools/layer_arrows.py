#!/usr/bin/env python3
"""Lists the arrows between the source folders, read from their #include lines, and fails
(exit 1) on an arrow the layers do not allow. The application folders' table is the build's
own (cmake/Layers.cmake); the platform's rules are below.

Usage: tools/layer_arrows.py [source root]"""

import os
import re
import sys
from collections import defaultdict

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.M)
USES = re.compile(r'^set\(GLIDER_LAYER_USES_(\w+)((?:\s+[\w"]+)*)\)', re.M)
BASE = re.compile(r"^set\(GLIDER_LAYER_BASE((?:\s+\w+)*)\)", re.M)

# The places that put the client together may see everything.
ROOTS = {"app/main.cpp", "lib/start_glider.cpp"}
# The platform: the API (platform/include) is everyone's; the core's internals are the
# core's and its drivers'; a driver sees only the core.
PLATFORM_USES = {
    "platform/core": {"platform/api"},
    "platform/gtk": {"platform/api", "platform/core"},
    "platform/headless": {"platform/api", "platform/core"},
    "platform/include": {"platform/api"},
}


def folder_of(path):
    """The folder a source file or an include path belongs to."""
    parts = path.split("/")
    if parts[0] == "platform":
        if len(parts) == 2:  # "platform/winuser.h": the API
            return "platform/api"
        return "/".join(parts[:2]) if parts[1] != "include" else "platform/api"
    return parts[0]


def allowed_table(root):
    with open(os.path.join(root, "cmake", "Layers.cmake")) as f:
        text = f.read()
    base = set(BASE.search(text).group(1).split())
    table = {layer: set(uses.replace('""', "").split()) | base | {"platform/api"}
             for layer, uses in USES.findall(text)}
    for layer, uses in PLATFORM_USES.items():
        table[layer] = set(uses)
    table["res"] = {"platform/api", "lib"}
    table["lib"] = base | {"platform/api"}
    return table


def arrows(root, folders):
    found = defaultdict(list)
    for top in folders:
        for dirpath, _, files in os.walk(os.path.join(root, top)):
            for name in sorted(files):
                if not name.endswith((".cpp", ".h", ".c")):
                    continue
                path = os.path.relpath(os.path.join(dirpath, name), root)
                if path in ROOTS:
                    continue
                with open(os.path.join(root, path), errors="replace") as f:
                    includes = INCLUDE.findall(f.read())
                source = folder_of(path)
                for include in includes:
                    target = folder_of(include) if "/" in include else source
                    if target != source:
                        found[(source, target)].append("%s -> %s" % (path, include))
    return found


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    table = allowed_table(root)
    found = arrows(root, ["app", "forms", "ui", "browser", "net", "stats", "util", "lib", "res", "platform"])
    bad = 0
    for (source, target), where in sorted(found.items()):
        ok = target in table.get(source, set())
        print("%-18s -> %-18s %4d%s" % (source, target, len(where), "" if ok else "   NOT ALLOWED"))
        if not ok:
            bad += 1
            for line in where:
                print("    " + line)
    if bad:
        print("%d arrow(s) the layers do not allow" % bad)
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
