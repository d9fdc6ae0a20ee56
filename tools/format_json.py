#!/usr/bin/env python3
"""Rewrites JSON asset files in the house layout: two-space indents, short lists and small
objects of plain values on one line, member order kept. Usage: tools/format_json.py FILE..."""
import json
import sys


def inline(value):
    return json.dumps(value, ensure_ascii=False, separators=(", ", ": "))


def fits(value):
    if isinstance(value, list):
        return all(not isinstance(v, (list, dict)) for v in value) and len(inline(value)) <= 60
    if isinstance(value, dict):
        return all(not isinstance(v, (list, dict)) or (isinstance(v, list) and fits(v)) for v in value.values()) \
            and len(inline(value)) <= 100
    return True


def render(value, indent=0):
    pad = "  " * (indent + 1)
    if fits(value):
        return inline(value)
    if isinstance(value, list):
        return "[\n" + ",\n".join(pad + render(v, indent + 1) for v in value) + "\n" + "  " * indent + "]"
    items = [pad + json.dumps(k, ensure_ascii=False) + ": " + render(v, indent + 1) for k, v in value.items()]
    return "{\n" + ",\n".join(items) + "\n" + "  " * indent + "}"


for path in sys.argv[1:]:
    with open(path, encoding="utf-8") as f:
        data = json.load(f)
    with open(path, "w", encoding="utf-8") as f:
        f.write(render(data) + "\n")
