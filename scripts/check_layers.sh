#!/usr/bin/env bash
# Checks that the libraries stay one-way:
#   bash scripts/check_layers.sh [BUILD_DIR]     (default build/)
# It reads BUILD_DIR/layers.txt, which the top CMakeLists.txt writes at
# configure time from its one declaration of the layer order
# (VH_CORE_LAYERS, VH_TOOLKIT_LAYERS) and every target's sources and links,
# so run it after configuring (without BUILD_DIR and without build/ it
# configures a scratch folder). Exit 0 when the tree keeps to the order, 1
# with one line per fault, 2 when the manifest is missing.
#
# A header belongs to the library that lists it among its sources, or else
# to the one that lists the .cpp of the same path ("panels/bitmap.h" goes
# with "panels/bitmap.cpp"); header-only files are listed by hand. It fails
#   - when a library links a library at or above it in the order;
#   - when a file of a target (its sources, the headers it owns, and the
#     test headers they pull in) includes a header ("dir/file.h") of a
#     library the target does not depend on, directly or through others;
#   - when a library's header includes a header of a library it links only
#     privately, or a library links another PUBLIC that none of its headers
#     needs;
#   - when a toolkit-free library links vh_wx or one of its files includes
#     a toolkit header (<wx/...>);
#   - when a library of the product is missing from the order, or a header
#     in one of the product's folders belongs to no library.
set -euo pipefail
build="${1:-$(dirname "$0")/../build}"
manifest="$build/layers.txt"
# Without a build folder of its own the check configures a scratch one, so
# it also runs on a fresh clone.
if [ $# -eq 0 ] && [ ! -f "$manifest" ]; then
  scratch=$(mktemp -d)
  trap 'rm -rf "$scratch"' EXIT
  cmake -S "$(dirname "$0")/.." -B "$scratch" >/dev/null || exit 2
  manifest="$scratch/layers.txt"
fi
if [ ! -f "$manifest" ]; then
  echo "check_layers: no $manifest (configure the build folder first)" >&2
  exit 2
fi
# A manifest older than a CMakeLists.txt would judge today's sources by an
# earlier list of libraries: the folder is configured again first.
root_dir="$(cd "$(dirname "$0")/.." && pwd)"
if [ -n "$(find "$root_dir" -name CMakeLists.txt -newer "$manifest" -not -path '*/build*' -print -quit)" ]; then
  cmake -S "$root_dir" -B "$(dirname "$manifest")" >/dev/null || exit 2
fi
python3 - "$manifest" <<'EOF'
import os
import re
import sys

manifest = sys.argv[1]
root = None
toolkit = None
layers = []  # bottom to top
kinds = {}  # layer -> "core" (toolkit-free) or "toolkit"
targets = {}  # name -> {"type", "dir", "sources", "links", "public"}
raw = []
for line in open(manifest, encoding="utf-8"):
    f = line.rstrip("\n").split("\t")
    if f[0] == "root":
        root = f[1]
    elif f[0] == "toolkit":
        toolkit = f[1]
    elif f[0] == "layer":
        layers.append(f[2])
        kinds[f[2]] = f[1]
    elif f[0] == "target":
        targets[f[1]] = {"type": f[2], "dir": f[3], "sources": [], "links": [], "public": []}
    elif f[0] == "source":
        targets[f[1]]["sources"].append(f[2])
    elif f[0] in ("links", "public"):
        raw.append(f)
# Links among the build's own targets (libraries from the system dropped).
for f in raw:
    for item in f[2:]:
        private = item.startswith("$<LINK_ONLY:")
        if private:
            item = item[len("$<LINK_ONLY:"):-1]
        if item in targets and (f[0] == "links" or not private):
            targets[f[1]][f[0]].append(item)

faults = []
rank = {name: i for i, name in enumerate(layers)}
libraries = {n for n, t in targets.items() if t["type"].endswith("_LIBRARY")}
# Targets that own headers: the libraries and the program.
owners = sorted(libraries | {n for n in layers if n in targets})
header_ext = (".h", ".hpp", ".def")
source_ext = (".c", ".cc", ".cpp")

# Headers and the library that owns each.
owner = {}
for name in owners:
    for s in targets[name]["sources"]:
        if s.endswith(header_ext):
            if s in owner and owner[s] != name:
                faults.append(f"{s}: listed by both {owner[s]} and {name}")
            owner[s] = name
for name in owners:
    for s in targets[name]["sources"]:
        if s.endswith(source_ext):
            stem = os.path.splitext(s)[0]
            for ext in header_ext:
                h = stem + ext
                if h not in owner and os.path.exists(os.path.join(root, h)):
                    owner[h] = name
owned = {}
for h, name in owner.items():
    owned.setdefault(name, []).append(h)
# Folders that hold the product's libraries: a header there must belong to one.
product_dirs = set()
for name in layers:
    for s in targets.get(name, {}).get("sources", []):
        product_dirs.add(os.path.dirname(s))


def closure(name, key):
    seen = set()
    todo = list(targets.get(name, {}).get(key, []))
    while todo:
        n = todo.pop()
        if n in seen:
            continue
        seen.add(n)
        todo.extend(targets.get(n, {}).get(key, []))
    return seen


# The order: links only go down, toolkit-free libraries never reach vh_wx.
for name in layers:
    if name not in targets:
        continue
    for dep in targets[name]["links"]:
        if dep in rank and rank[dep] >= rank[name]:
            faults.append(f"{name} links {dep}, which is not below it in the layer order")
    if kinds[name] == "core" and toolkit in closure(name, "links"):
        faults.append(f"{name} links {toolkit}, but it is a toolkit-free library")
for name in sorted(libraries):
    t = targets[name]
    in_product = any(os.path.dirname(s) in product_dirs for s in t["sources"])
    if name not in rank and name != toolkit and in_product:
        faults.append(f"{name}: a library of the product that is not in the layer order")

include_re = re.compile(r'^\s*#\s*include\s*([<"])([^">]+)[">]')
scanned = {}


def includes(path):
    """Every include of a tree file: (line, "system", name) for <name>, and
    (line, "tree", path, name) for a "name" found beside it or from the top."""
    if path in scanned:
        return scanned[path]
    found = []
    try:
        with open(os.path.join(root, path), encoding="utf-8", errors="replace") as fh:
            for number, text in enumerate(fh, 1):
                m = include_re.match(text)
                if not m:
                    continue
                if m.group(1) == "<":
                    found.append((number, "system", m.group(2)))
                    continue
                name = m.group(2)
                beside = os.path.normpath(os.path.join(os.path.dirname(path), name))
                for candidate in (beside, os.path.normpath(name)):
                    if os.path.isfile(os.path.join(root, candidate)):
                        found.append((number, "tree", candidate, name))
                        break
    except OSError:
        pass
    scanned[path] = found
    return found


for name in sorted(targets):
    t = targets[name]
    if t["type"] == "INTERFACE_LIBRARY" or name == toolkit:
        continue
    deps = closure(name, "links") | {name}
    core = kinds.get(name) == "core"
    public_deps = set(t["public"])
    needed_public = set()
    files = [s for s in t["sources"] if s.endswith(source_ext + header_ext)]
    files += [h for h in owned.get(name, []) if h not in files]
    own_headers = set(owned.get(name, []))
    seen = set()
    while files:
        path = files.pop(0)
        if path in seen:
            continue
        seen.add(path)
        for inc in includes(path):
            where = f"{path}:{inc[0]}"
            if inc[1] == "system":
                if core and inc[2].startswith("wx/"):
                    faults.append(f"{where}: includes <{inc[2]}> in {name}, "
                                  f"a toolkit-free library")
                continue
            header, spelled = inc[2], inc[3]
            lib = owner.get(header)
            if lib is None:
                if os.path.dirname(header) in product_dirs:
                    faults.append(f'{where}: includes "{spelled}", which belongs to no library')
                elif header.endswith(header_ext):
                    files.append(header)  # a test's own header: checked as part of it
                continue
            if lib not in deps:
                faults.append(f'{where}: includes "{spelled}" of {lib}, '
                              f"but {name} does not depend on {lib}")
            elif path in own_headers and lib != name:
                needed_public.add(lib)
                if lib not in closure(name, "public"):
                    faults.append(f'{where}: header includes "{spelled}" of {lib}, '
                                  f"but {name} links {lib} only privately")
    if name in libraries and name in rank:
        for dep in sorted(public_deps):
            if dep in rank and dep not in needed_public:
                faults.append(f"{name} links {dep} PUBLIC, but none of its headers needs it")

# A test header shared by several tests reports its fault once.
faults = list(dict.fromkeys(faults))
for fault in faults:
    print(fault)
if faults:
    print(f"check_layers: {len(faults)} faults", file=sys.stderr)
    sys.exit(1)
print(f"check_layers: {len(layers)} layers, {len(targets)} targets, {len(scanned)} files: ok")
EOF
