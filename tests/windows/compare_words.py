#!/usr/bin/env python3
"""Compares where the words of two printed PDF pages stand.

  compare_words.py REFERENCE.pdf OTHER.pdf [TOLERANCE_MM]

Reads each page's word boxes with poppler's `pdftotext -bbox`, pairs the
words by their text (the n-th "Bianchi" of one with the n-th of the other)
and fails when a word is missing from either page or when any edge of a
word's box lies more than TOLERANCE_MM (default 1) from the same edge in the
reference. Prints the largest distance found.
"""
import html
import re
import subprocess
import sys
from collections import defaultdict

POINTS_PER_MM = 72 / 25.4
WORD = re.compile(r'<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">(.*?)</word>')


def fail(message):
    print("compare_words: " + message, file=sys.stderr)
    sys.exit(1)


def words(path):
    try:
        out = subprocess.run(["pdftotext", "-bbox", path, "-"], check=True, capture_output=True, text=True).stdout
    except (OSError, subprocess.CalledProcessError) as e:
        fail(f"pdftotext cannot read {path}: {e}")
    found = defaultdict(list)
    for m in WORD.finditer(out):
        found[html.unescape(m.group(5))].append(tuple(float(v) for v in m.groups()[:4]))
    if not found:
        fail(f"{path}: no words")
    return found


def main():
    if len(sys.argv) not in (3, 4):
        fail(__doc__.strip().splitlines()[2].strip())
    reference, other = words(sys.argv[1]), words(sys.argv[2])
    tolerance = float(sys.argv[3]) if len(sys.argv) == 4 else 1.0
    problems = []
    for text in sorted(set(reference) | set(other)):
        a, b = reference.get(text, []), other.get(text, [])
        if len(a) != len(b):
            problems.append(f"{text!r}: {len(a)} times on {sys.argv[1]}, {len(b)} on {sys.argv[2]}")
    worst, worst_word = 0.0, ""
    for text, boxes in reference.items():
        for n, (box_a, box_b) in enumerate(zip(boxes, other.get(text, []))):
            distance = max(abs(p - q) for p, q in zip(box_a, box_b)) / POINTS_PER_MM
            if distance > worst:
                worst, worst_word = distance, text
            if distance > tolerance:
                problems.append(f"{text!r} (#{n + 1}) stands {distance:.2f} mm off: "
                                f"{', '.join(f'{v:.1f}' for v in box_a)} against "
                                f"{', '.join(f'{v:.1f}' for v in box_b)} (points)")
    count = sum(len(v) for v in reference.values())
    if problems:
        fail(f"{len(problems)} of {count} words differ by more than {tolerance} mm:\n  " + "\n  ".join(problems))
    print(f"compare_words: {count} words within {tolerance} mm (largest distance {worst:.2f} mm, {worst_word!r})")


if __name__ == "__main__":
    main()
