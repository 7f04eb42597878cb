#!/usr/bin/env python3
"""Checks, from outside the program, the files an end-to-end run leaves behind.

  check_files.py archive FILE.eur RECORD...      every RECORD is the 13 fields
                                                 joined by '|'; TODAY stands for
                                                 today's date as dd/mm/yyyy
  check_files.py export FILE.xls TEXT...         the spreadsheet file holds TEXT

Exits 1 with a message on the first difference.
"""
import datetime
import sys

RECORD_SIZE = 1055
# (name, capacity) in file order; each slot is a length byte and the text.
FIELDS = [("Dipendente", 50), ("Via", 120), ("Citta", 50), ("Cellulare", 15),
          ("Numero", 20), ("InizioValidita", 15), ("FineValidita", 50),
          ("Beneficiario", 50), ("Valore", 50), ("Luogo", 120),
          ("Condizioni", 250), ("Note", 250), ("Incassato", 2)]


def fail(message):
    print("check_files: " + message, file=sys.stderr)
    sys.exit(1)


def today_dates():
    # A run that crosses midnight may have picked either day.
    now = datetime.date.today()
    return {d.strftime("%d/%m/%Y") for d in (now, now - datetime.timedelta(days=1))}


def check_archive(path, records):
    with open(path, "rb") as f:
        data = f.read()
    if len(data) != RECORD_SIZE * len(records):
        fail(f"{path}: {len(data)} bytes, expected {RECORD_SIZE} x {len(records)}")
    dates = today_dates()
    for n, record in enumerate(records, start=1):
        expected = record.split("|")
        if len(expected) != len(FIELDS):
            fail(f"record {n}: {len(expected)} expected fields given, not {len(FIELDS)}")
        offset = (n - 1) * RECORD_SIZE
        for (name, capacity), want in zip(FIELDS, expected):
            length = data[offset]
            if length > capacity:
                fail(f"record {n} {name}: length byte {length} over capacity {capacity}")
            raw = data[offset + 1:offset + 1 + length]
            got = raw.decode("cp1252")
            ok = got in dates if want == "TODAY" else got == want
            if not ok:
                fail(f"record {n} {name} at byte {offset}: {raw!r} ({got!r}), expected {want!r}")
            offset += capacity + 1
        if offset != n * RECORD_SIZE:
            fail("field table does not add up to the record size")
        flag = data[(n - 1) * RECORD_SIZE + 1052:(n - 1) * RECORD_SIZE + 1055]
        if flag not in (b"\x02S\xec", b"\x02No"):
            fail(f"record {n}: cashed flag bytes {flag.hex(' ')}")
    print(f"check_files: {path}: {len(records)} records of {RECORD_SIZE} bytes as expected")


def check_export(path, texts):
    with open(path, "rb") as f:
        data = f.read()
    if b"\r" in data or b"\n" in data:
        fail(f"{path}: holds line breaks; the spreadsheet file is one line")
    if data.startswith(b"\xef\xbb\xbf"):
        fail(f"{path}: starts with a UTF-8 byte-order mark")
    if b"charset=windows-1252" not in data:
        fail(f"{path}: no windows-1252 charset declaration")
    try:
        data.decode("utf-8")
        utf8 = True
    except UnicodeDecodeError:
        utf8 = False
    if utf8 and any(b >= 0x80 for b in data):
        fail(f"{path}: non-ASCII text is UTF-8, not windows-1252")
    for text in texts:
        if text.encode("cp1252") not in data:
            fail(f"{path}: {text!r} is not in the file as windows-1252")
    print(f"check_files: {path}: {len(data)} bytes, one line, windows-1252, all texts present")


def main(argv):
    if len(argv) < 3 or argv[1] not in ("archive", "export"):
        fail(__doc__)
    if argv[1] == "archive":
        check_archive(argv[2], argv[3:])
    else:
        check_export(argv[2], argv[3:])


if __name__ == "__main__":
    main(sys.argv)
