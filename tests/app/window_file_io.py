#!/usr/bin/env python3
"""Fails when a window file reaches the archive's files by itself.

A window file (one of the windows library) must reach archives through
archive/ArchivioSchede.h and archive/DepositoArchivi.h, not through the
platform's file I/O or the archive's file internals. The few that still do
are listed below with the reason; a window file not listed that includes
one of these headers fails the check, and so does a listed one that no
longer does (the list only shrinks). Usage:
window_file_io.py <source root> <window file>...  Prints the count and each
file that includes one.
"""
import os
import re
import sys

FORBIDDEN = {
    'platform/FileSystem.h', 'platform/AppendFile.h', 'platform/RegularFile.h', 'platform/BlockCache.h',
    'platform/FileLock.h', 'platform/FileIdentity.h',
    'archive/Archivio.h', 'archive/OverwriteJournal.h', 'archive/GiornaleLotto.h', 'archive/LogoStore.h',
}

# window file -> why it still includes one
STILL = {
}

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    root = os.path.realpath(sys.argv[1])
    found = {}
    for path in sys.argv[2:]:
        name = os.path.relpath(os.path.realpath(path), root).replace(os.sep, '/')
        with open(path, encoding='utf-8', errors='replace') as f:
            hits = sorted(set(INCLUDE.findall(f.read())) & FORBIDDEN)
        if hits:
            found[name] = hits
    print(f"{len(found)} of {len(sys.argv) - 2} window files include platform file I/O or archive internals")
    for name, hits in sorted(found.items()):
        print(f"  {name}: {', '.join(hits)}" + (f"  ({STILL[name]})" if name in STILL else "  (NEW)"))
    failed = False
    for name in sorted(set(found) - set(STILL)):
        print(f"FAIL: {name} reaches the archive's files; go through archive/ArchivioSchede.h or DepositoArchivi.h")
        failed = True
    for name in sorted(set(STILL) - set(found)):
        print(f"FAIL: {name} no longer includes any of them: take it off the list in {sys.argv[0]}")
        failed = True
    return 1 if failed else 0


if __name__ == '__main__':
    sys.exit(main())
