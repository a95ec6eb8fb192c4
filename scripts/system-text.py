#!/usr/bin/env python3
"""Writes the characters beyond ASCII that the given source files use, one line of them."""
import sys

out, sources = sys.argv[1], sys.argv[2:]
chars = set()
for path in sources:
    with open(path, encoding="utf-8") as f:
        chars.update(c for c in f.read() if ord(c) > 0x7F)
with open(out, "w", encoding="utf-8") as f:
    f.write("".join(sorted(chars)) + "\n")
