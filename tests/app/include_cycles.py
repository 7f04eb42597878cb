#!/usr/bin/env python3
"""Fails when the program's files include each other in a cycle.

A file's .h and .cpp are one node (folder/Name); an edge goes from a node to
every node it includes with #include "folder/Name.h". Usage:
include_cycles.py <source root> <folder>...  Prints each cycle found.
"""
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)\.h"', re.M)


def graph(root, folders):
    nodes = {}
    for folder in folders:
        path = os.path.join(root, folder)
        if not os.path.isdir(path):
            sys.exit(f"no folder {path}")
        for name in sorted(os.listdir(path)):
            stem, ext = os.path.splitext(name)
            if ext not in ('.h', '.cpp') or name == 'main.cpp':
                continue
            with open(os.path.join(path, name), encoding='utf-8', errors='replace') as f:
                text = f.read()
            node = f"{folder}/{stem}"
            edges = nodes.setdefault(node, set())
            edges.update(t for t in INCLUDE.findall(text) if t != node)
    return {n: {t for t in e if t in nodes} for n, e in nodes.items()}


def cycles(g):
    """Strongly connected components of more than one node (Tarjan)."""
    index, low, stack, on, found = {}, {}, [], set(), []

    def visit(v):
        index[v] = low[v] = len(index)
        stack.append(v)
        on.add(v)
        for w in sorted(g[v]):
            if w not in index:
                visit(w)
                low[v] = min(low[v], low[w])
            elif w in on:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            part = []
            while True:
                w = stack.pop()
                on.discard(w)
                part.append(w)
                if w == v:
                    break
            if len(part) > 1:
                found.append(sorted(part))

    sys.setrecursionlimit(10000)
    for v in sorted(g):
        if v not in index:
            visit(v)
    return found


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    g = graph(sys.argv[1], sys.argv[2:])
    found = cycles(g)
    for part in found:
        print(f"include cycle of {len(part)} files:")
        for v in part:
            print(f"  {v} -> {', '.join(sorted(t for t in g[v] if t in part))}")
    print(f"{len(g)} files, {sum(len(e) for e in g.values())} includes, {len(found)} cycles")
    return 1 if found else 0


if __name__ == '__main__':
    sys.exit(main())
