#!/usr/bin/env python3
"""The installed size of a .deb with everything its Depends bring, from the local apt cache.

Usage: scripts/deb-closure.py PACKAGE.deb [--with NAME ...]

Follows Depends and Pre-Depends recursively (the first alternative of each, a virtual package by
its first provider) and leaves out what every Debian system has: the closure of the packages of
priority "required" and the essential ones, as installed here. `--with NAME` counts a package as
if the .deb depended on it (a recommended one), and says what it alone brings.
"""
import re
import subprocess
import sys

_cache = {}


def _show(package):
    """(installed KiB, dependencies) of a package, or (0, [provider]) of a virtual one."""
    if package in _cache:
        return _cache[package]
    text = subprocess.run(["apt-cache", "show", "--no-all-versions", package],
                          capture_output=True, text=True).stdout
    if not text.strip():
        out = subprocess.run(["apt-cache", "showpkg", package], capture_output=True, text=True).stdout
        providers = out.split("Reverse Provides:")[-1].split()
        _cache[package] = (0, providers[:1])
        return _cache[package]
    size = int(re.search(r"^Installed-Size: (\d+)", text, re.M).group(1))
    deps = []
    for field in ("Pre-Depends", "Depends"):
        match = re.search(r"^" + field + r": (.*)$", text, re.M)
        if match:
            deps += [_first(d) for d in match.group(1).split(",")]
    _cache[package] = (size, deps)
    return _cache[package]


def _first(alternatives):
    """The package an entry of a Depends field names first, without version or architecture."""
    return alternatives.split("|")[0].strip().split(" ")[0].split(":")[0]


def closure(roots):
    seen = {}
    todo = list(roots)
    while todo:
        package = todo.pop()
        if package in seen:
            continue
        size, deps = _show(package)
        seen[package] = size
        todo += deps
    return seen


def main():
    deb = sys.argv[1]
    extra = sys.argv[sys.argv.index("--with") + 1:] if "--with" in sys.argv else []
    fields = subprocess.run(["dpkg-deb", "-f", deb, "Depends", "Installed-Size"],
                            capture_output=True, text=True, check=True).stdout
    own = int(re.search(r"Installed-Size: (\d+)", fields).group(1))
    depends = re.search(r"Depends: (.*)", fields)
    roots = [_first(d) for d in depends.group(1).split(",")] if depends else []
    listed = subprocess.run(["dpkg-query", "-W", "-f=${Package} ${Priority} ${Essential}\n"],
                            capture_output=True, text=True, check=True).stdout.splitlines()
    base = closure([line.split()[0] for line in listed
                    if " required" in line or line.endswith(" yes")])

    def beyond_base(packages):
        return {p: s for p, s in closure(packages).items() if p not in base}

    found = beyond_base(roots + extra)
    print(f"{deb}: {len(found) + 1} packages, {(own + sum(found.values())) / 1024:.1f} MiB "
          f"(the package {own / 1024:.1f} MiB)")
    for package, size in sorted(found.items(), key=lambda item: -item[1])[:8]:
        print(f"  {package}: {size / 1024:.1f} MiB")
    if extra:
        alone = {p: s for p, s in found.items() if p not in beyond_base(roots)}
        print(f"of which {', '.join(extra)} alone bring {len(alone)} packages, "
              f"{sum(alone.values()) / 1024:.1f} MiB: {', '.join(sorted(alone))}")


if __name__ == "__main__":
    main()
