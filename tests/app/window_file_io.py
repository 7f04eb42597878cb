#!/usr/bin/env python3
"""Fails when a window file reaches the archive's files by itself.

A window file (one of the windows library) must reach archives through
archive/ArchivioSchede.h and archive/DepositoArchivi.h, not through the
platform's file I/O or the archive's file internals, and must not know an
archive by its path: it names none of the path APIs (PATH_NAMES, outside
comments) and builds no archive file name by hand (a string literal with
".eur"). The few that still do are listed below with the reason; a window
file not listed that does fails the check, and so does a listed one that no
longer does (the lists only shrink). Usage:
window_file_io.py <source root> <window file>...  Prints the counts and each
file that does.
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

# What knows an archive by where its file lies: the file store's classes and
# the archive file's path (ArchivioFile::percorso, a call: a backup's own
# percorso field is no archive's), the archive file's name from an archive
# name, the path the program's store gives for an archive.
PATH_NAMES = {
    'fileArchivio': r'fileArchivio',
    'pathFor': r'pathFor',
    'percorso()': r'percorso\s*\(',
    'TArchivio': r'TArchivio',
    'ArchivioFile': r'ArchivioFile',
    'DepositoScelto::luogo': r'DepositoScelto::luogo',
}

# window file -> why it still names one
STILL_NAMES = {
}

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
# Comments and string literals, in the order they start (a "//" inside a
# string is no comment, a quote inside a comment no string).
TOKENS = re.compile(r'//[^\n]*|/\*.*?\*/|"(?:\\.|[^"\\\n])*"|\'(?:\\.|[^\'\\\n])*\'', re.S)
# A name counts also when qualified (DepositoArchiviFile::percorso is a path).
NAMES = {name: re.compile(r'(?<!\w)' + pattern + (r'(?!\w)' if pattern[-1].isalnum() else ''))
         for name, pattern in PATH_NAMES.items()}
EUR = re.compile(r'\.eur\b', re.I)


def path_names(text):
    """The path APIs the code names and the archive file names its strings build."""
    code = []
    strings = []
    last = 0
    for m in TOKENS.finditer(text):
        code.append(text[last:m.start()])
        token = m.group(0)
        if token.startswith('"'):
            strings.append(token)
            code.append('""')
        elif not token.startswith('/'):
            code.append(token)
        last = m.end()
    code.append(text[last:])
    code = ' '.join(code)
    hits = {name for name, pattern in NAMES.items() if pattern.search(code)}
    if any(EUR.search(t) for t in strings):
        hits.add('".eur"')
    return hits


def report(title, found, still, fix):
    print(f"{len(found)} of {len(sys.argv) - 2} window files {title}")
    for name, hits in sorted(found.items()):
        print(f"  {name}: {', '.join(hits)}" + (f"  ({still[name]})" if name in still else "  (NEW)"))
    failed = False
    for name in sorted(set(found) - set(still)):
        print(f"FAIL: {name} {fix}")
        failed = True
    for name in sorted(set(still) - set(found)):
        print(f"FAIL: {name} no longer does: take it off the list in {sys.argv[0]}")
        failed = True
    return failed


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    root = os.path.realpath(sys.argv[1])
    found = {}
    named = {}
    for path in sys.argv[2:]:
        name = os.path.relpath(os.path.realpath(path), root).replace(os.sep, '/')
        with open(path, encoding='utf-8', errors='replace') as f:
            text = f.read()
        hits = sorted(set(INCLUDE.findall(text)) & FORBIDDEN)
        if hits:
            found[name] = hits
        names = sorted(path_names(text))
        if names:
            named[name] = names
    failed = report('include platform file I/O or archive internals', found, STILL,
                    "reaches the archive's files; go through archive/ArchivioSchede.h or DepositoArchivi.h")
    failed |= report("name an archive's path", named, STILL_NAMES,
                     "knows an archive by its path; take the archive it is handed (ArchivioSchede)")
    return 1 if failed else 0


if __name__ == '__main__':
    sys.exit(main())
