#!/usr/bin/env python3
"""Validate the text table (texts.tsv) and the caption assignments (captions.tsv).

texts.tsv:    id<TAB>English<TAB>Simplified Chinese<TAB>Traditional Chinese
captions.tsv: controlName<TAB>id<TAB>suffix   (suffix: empty, ":", " #1" or " #2")

Lines starting with '#' are comments. Every problem found is listed; the exit
status is 1 if there is any, 0 when both files are valid.
"""

import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
TEXTS = os.path.join(HERE, "texts.tsv")
CAPTIONS = os.path.join(HERE, "captions.tsv")

FIRST_ID, LAST_ID, STEP = 82, 916, 3
EXPECTED_IDS = list(range(FIRST_ID, LAST_ID + 1, STEP))  # 279 ids
# The only entry allowed to be empty: (id, column) with column 1 = Simplified.
ALLOWED_EMPTY = {(736, 1)}
ALLOWED_SUFFIXES = {"", ":", " #1", " #2"}
EXPECTED_COLON_CAPTIONS = 70


def data_lines(path, errors):
    try:
        with open(path, "rb") as f:
            raw = f.read()
    except OSError as e:
        errors.append(f"{path}: cannot read: {e}")
        return []
    try:
        text = raw.decode("utf-8")
    except UnicodeDecodeError as e:
        errors.append(f"{path}: not valid UTF-8: {e}")
        return []
    if text.startswith("\ufeff"):
        errors.append(f"{path}: has a byte-order mark")
    if "\r" in text:
        errors.append(f"{path}: contains carriage returns")
    out = []
    for n, line in enumerate(text.split("\n"), 1):
        if line == "" or line.startswith("#"):
            continue
        out.append((n, line))
    return out


def check_texts(errors):
    table = {}
    order = []
    for n, line in data_lines(TEXTS, errors):
        cols = line.split("\t")
        where = f"texts.tsv:{n}"
        if len(cols) != 4:
            errors.append(f"{where}: expected 4 columns, found {len(cols)}")
            continue
        if not re.fullmatch(r"\d+", cols[0]):
            errors.append(f"{where}: id {cols[0]!r} is not a number")
            continue
        tid = int(cols[0])
        if tid in table:
            errors.append(f"{where}: duplicate id {tid}")
        table[tid] = cols[1:]
        order.append(tid)
        english, simp, trad = cols[1:]
        for col, (value, label) in enumerate(
            ((english, "English"), (simp, "Simplified"), (trad, "Traditional"))
        ):
            if value == "" and (tid, col) not in ALLOWED_EMPTY:
                errors.append(f"{where}: id {tid}: {label} entry is empty")
            if value != "" and (tid, col) in ALLOWED_EMPTY:
                errors.append(f"{where}: id {tid}: {label} entry must be empty")
        try:
            english.encode("ascii")
        except UnicodeEncodeError:
            errors.append(f"{where}: id {tid}: English entry is not ASCII")
        try:
            simp.encode("gb2312")
        except UnicodeEncodeError as e:
            errors.append(f"{where}: id {tid}: Simplified entry not GB2312: {e}")
        try:
            trad.encode("big5")
        except UnicodeEncodeError as e:
            errors.append(f"{where}: id {tid}: Traditional entry not BIG5: {e}")

    if order != sorted(order):
        errors.append("texts.tsv: ids are not in ascending order")
    missing = sorted(set(EXPECTED_IDS) - set(table))
    extra = sorted(set(table) - set(EXPECTED_IDS))
    if missing:
        errors.append(f"texts.tsv: missing ids: {missing}")
    if extra:
        errors.append(f"texts.tsv: unexpected ids: {extra}")
    if len(order) != len(EXPECTED_IDS):
        errors.append(
            f"texts.tsv: {len(order)} data rows, expected {len(EXPECTED_IDS)}"
        )
    return table


def check_captions(table, errors):
    rows = 0
    colons = 0
    for n, line in data_lines(CAPTIONS, errors):
        cols = line.split("\t")
        where = f"captions.tsv:{n}"
        if len(cols) != 3:
            errors.append(f"{where}: expected 3 columns, found {len(cols)}")
            continue
        name, tid, suffix = cols
        rows += 1
        if not re.fullmatch(r"[A-Za-z_][A-Za-z0-9_]*", name):
            errors.append(f"{where}: bad control name {name!r}")
        if not re.fullmatch(r"\d+", tid):
            errors.append(f"{where}: id {tid!r} is not a number")
        elif int(tid) not in table:
            errors.append(f"{where}: id {tid} is not in texts.tsv")
        if suffix not in ALLOWED_SUFFIXES:
            errors.append(f"{where}: bad suffix {suffix!r}")
        if suffix == ":":
            colons += 1
    if rows == 0:
        errors.append("captions.tsv: no entries")
    if colons != EXPECTED_COLON_CAPTIONS:
        errors.append(
            f"captions.tsv: {colons} entries with ':', expected "
            f"{EXPECTED_COLON_CAPTIONS}"
        )
    return rows, colons


def check_messages(table, errors):
    """messages*.tsv: the tool's own messages, one file per part of the tool. Each file
    states its id range in a comment line "# ids FIRST-LAST"; ids are unique across files."""
    seen = {}
    count = 0
    for fname in sorted(f for f in os.listdir(HERE) if re.fullmatch(r"messages.*\.tsv", f)):
        path = os.path.join(HERE, fname)
        with open(path, encoding="utf-8") as f:
            head = f.read()
        m = re.search(r"^# ids (\d+)-(\d+)$", head, re.M)
        if not m:
            errors.append(f"{fname}: no '# ids FIRST-LAST' line")
            continue
        first, last = int(m.group(1)), int(m.group(2))
        for n, line in data_lines(path, errors):
            cols = line.split("\t")
            where = f"{fname}:{n}"
            if len(cols) != 4 or not re.fullmatch(r"\d+", cols[0]):
                errors.append(f"{where}: expected id<TAB>English<TAB>Simplified<TAB>Traditional")
                continue
            mid = int(cols[0])
            if not first <= mid <= last:
                errors.append(f"{where}: id {mid} outside {first}-{last}")
            if mid in seen or mid in table:
                errors.append(f"{where}: id {mid} already used ({seen.get(mid, 'texts.tsv')})")
            seen[mid] = fname
            count += 1
            if any(c == "" for c in cols[1:]):
                errors.append(f"{where}: id {mid}: an entry is empty")
            for value, codec, label in ((cols[1], "ascii", "English"), (cols[2], "gb2312", "Simplified"), (cols[3], "big5", "Traditional")):
                try:
                    value.encode(codec)
                except UnicodeEncodeError as e:
                    errors.append(f"{where}: id {mid}: {label} entry not {codec}: {e}")
            # Placeholders must agree between the languages.
            marks = [sorted(re.findall(r"%\d", c)) for c in cols[1:]]
            if marks[0] != marks[1] or marks[0] != marks[2]:
                errors.append(f"{where}: id {mid}: placeholders differ between languages")
    return count


def main():
    errors = []
    table = check_texts(errors)
    rows, colons = check_captions(table, errors)
    check_messages(table, errors)
    if errors:
        for e in errors:
            print("ERROR:", e, file=sys.stderr)
        print(f"{len(errors)} problem(s) found", file=sys.stderr)
        return 1
    print(
        f"OK: {len(table)} text ids, {rows} caption entries "
        f"({colons} with ':')"
    )
    return 0


if __name__ == "__main__":
    sys.exit(main())
