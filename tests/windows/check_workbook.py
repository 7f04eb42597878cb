#!/usr/bin/env python3
"""Checks an exported .xlsx workbook from outside the program, read back by
Gnumeric's ssconvert as the export's read-back tests read it.

  check_workbook.py FILE.xlsx RECORD...   every RECORD is the archive's 13 fields
                                          joined by '|' (tests/e2e/check_files.py's
                                          form); TODAY stands for today's date

The sheet must hold the header row and then one row per RECORD, with the
voucher number first, the dates as dates and the value as a number.
Exits 1 with a message on the first difference.
"""
import csv
import datetime
import io
import os
import subprocess
import sys
import tempfile

HEADER = ["Buono n.", "Dipendente", "Via e numero civico", "Città", "Cellulare", "Inizio validità",
          "Fine validità", "Beneficiario", "Valore", "Luogo utilizzo", "Condizioni utilizzo", "Note", "Incassato"]
# The archive's field order (check_files.py) to the sheet's columns.
NUMERO = 4
VALORE = 8
DATES = (5, 6)


def fail(message):
    print("check_workbook: " + message, file=sys.stderr)
    sys.exit(1)


def read_back(path):
    with tempfile.TemporaryDirectory() as tmp:
        out = os.path.join(tmp, "sheet.csv")
        env = dict(os.environ, LC_ALL="C.UTF-8", HOME=tmp)
        try:
            subprocess.run(["ssconvert", "--export-type=Gnumeric_stf:stf_csv", path, out], check=True,
                           capture_output=True, env=env, timeout=180)
        except FileNotFoundError:
            fail("Gnumeric's ssconvert is needed to read the workbook back (install gnumeric)")
        except subprocess.CalledProcessError as e:
            fail(f"ssconvert cannot read {path}: {e.stderr.decode(errors='replace').strip()}")
        with open(out, encoding="utf-8", newline="") as f:
            return list(csv.reader(io.StringIO(f.read())))


def main():
    if len(sys.argv) < 3:
        fail("usage: check_workbook.py FILE.xlsx RECORD...")
    path, records = sys.argv[1], sys.argv[2:]
    rows = read_back(path)
    if not rows or rows[0] != HEADER:
        fail(f"{path}: header row {rows[0] if rows else None}, expected {HEADER}")
    if len(rows) != len(records) + 1:
        fail(f"{path}: {len(rows) - 1} records, expected {len(records)}")
    now = datetime.date.today()
    # Gnumeric writes a date cell as yyyy/mm/dd; a run across midnight may have either day.
    today = {d.strftime("%Y/%m/%d") for d in (now, now - datetime.timedelta(days=1))}
    for n, (row, record) in enumerate(zip(rows[1:], records), start=1):
        fields = record.split("|")
        if len(fields) != 13:
            fail(f"record {n}: {len(fields)} fields given, not 13")
        expected = [fields[NUMERO]] + fields[:NUMERO] + fields[NUMERO + 1:]
        for column, (got, want) in enumerate(zip(row, expected)):
            name = HEADER[column]
            if column in DATES and want == "TODAY":
                ok = got in today
            elif column == VALORE:
                try:
                    ok = float(got) == float(want.replace(",", "."))
                except ValueError:
                    ok = False
            else:
                ok = got == want
            if not ok:
                fail(f"record {n} {name}: {got!r}, expected {want!r} (a number for the value, a date for the dates)")
        if len(row) != len(HEADER):
            fail(f"record {n}: {len(row)} cells, expected {len(HEADER)}")
    print(f"check_workbook: {path}: {len(records)} records as expected")


if __name__ == "__main__":
    main()
