#!/usr/bin/env python3
"""Checks that the players' guide names every text the window can show.

    scripts/check-guide-messages.py [--list]

Takes every string literal with Japanese in it from the window's sources (the program's own
.cpp and .h files under datafiles/ and editor/, not the tests) and fails, naming each text and
where it is written, when a text appears neither in docs/guide-ja.md nor in the list of texts
that need no place in the guide, docs/guide-ja-exempt.txt. It also fails on an entry of that
list that no source holds any more.

How a literal is compared:
  - adjacent literals are joined ("a" "b" is "ab"), as the compiler joins them;
  - it is cut into pieces at printf fields (%s, %d, %02d, ...) and at line breaks, since a
    message is put together from its pieces and the guide quotes them as the player reads them
    (with a file name or a number where the field is); pieces of punctuation alone are left out;
  - an access key "(&O)" is compared as "(O)", the way the guide writes it;
  - in the guide, Markdown marks (`, **) and the backslash of an escape are ignored, and every
    run of white space counts as one space.

fbedit, the command-line tool, speaks English to its terminal (its --help is its guide), so
cli/ is not read. Texts in ASCII only (the "Small Font" menu items, "OK") are not read either.
--list prints every piece with its place instead of checking.
"""
import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
GUIDE = ROOT / "docs" / "guide-ja.md"
EXEMPT = ROOT / "docs" / "guide-ja-exempt.txt"
SOURCE_FOLDERS = ["datafiles", "editor"]

PUNCTUATION = set(" \t「」『』（）()、。，．・：:／/|｜…-+＋%")
FIELD = re.compile(r"%[-+ 0#]*\d*(?:\.\d+)?[a-zA-Z]")


def is_test_source(path):
    name = path.name
    return (name.endswith("_test.cpp") or "test_support" in name or "_probe" in name
            or "testsupport" in path.parts)


def literals_of(text):
    """(line, text) of each string literal, adjacent ones joined, comments and char literals
    skipped; escapes \\n, \\t, \\", \\\\ resolved."""
    out = []
    i, line, n = 0, 1, len(text)
    pending = None  # [line, text] of literals being joined
    while i < n:
        c = text[i]
        if c == "\n":
            line += 1
            i += 1
            continue
        if c.isspace():
            i += 1
            continue
        if text.startswith("//", i):
            j = text.find("\n", i)
            i = n if j < 0 else j
            continue
        if text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            line += text.count("\n", i, j)
            i = j
            continue
        if c == "'":
            j = i + 1
            while j < n and text[j] != "'":
                j += 2 if text[j] == "\\" else 1
            i = j + 1
            if pending:
                out.append(tuple(pending))
                pending = None
            continue
        if c == '"':
            start_line = line
            j = i + 1
            value = []
            while j < n and text[j] != '"':
                if text[j] == "\\" and j + 1 < n:
                    e = text[j + 1]
                    value.append({"n": "\n", "t": "\t", '"': '"', "\\": "\\"}.get(e, "\\" + e))
                    j += 2
                else:
                    value.append(text[j])
                    j += 1
            i = j + 1
            if pending:
                pending[1] += "".join(value)
            else:
                pending = [start_line, "".join(value)]
            continue
        # Any other token ends a run of adjacent literals.
        if pending:
            out.append(tuple(pending))
            pending = None
        i += 1
    if pending:
        out.append(tuple(pending))
    return out


def pieces_of(literal):
    literal = re.sub(r"\(&(\w)\)", r"(\1)", literal).replace("&&", "&")
    for part in re.split(r"\n|" + FIELD.pattern, literal):
        part = " ".join(part.split())
        if part and any(ch not in PUNCTUATION and ord(ch) > 127 for ch in part):
            yield part.strip()


def program_texts():
    """{piece: [places]} of every Japanese piece of the program's sources."""
    texts = {}
    for folder in SOURCE_FOLDERS:
        for path in sorted((ROOT / folder).rglob("*")):
            if path.suffix not in (".cpp", ".h") or is_test_source(path.relative_to(ROOT)):
                continue
            for line, literal in literals_of(path.read_text(encoding="utf-8")):
                if all(ord(ch) < 128 for ch in literal):
                    continue
                for piece in pieces_of(literal):
                    texts.setdefault(piece, []).append(f"{path.relative_to(ROOT)}:{line}")
    return texts


def normalized(text):
    text = text.replace("`", "").replace("**", "")
    text = re.sub(r"\\([\\`*_{}\[\]()#+\-.!|<>])", r"\1", text)
    return " ".join(text.split())


def exempt_texts():
    """The list's entries: one text a line; '#' starts a comment line, blank lines are free."""
    entries = {}
    for number, raw in enumerate(EXEMPT.read_text(encoding="utf-8").splitlines(), 1):
        if not raw.strip() or raw.lstrip().startswith("#"):
            continue
        entries[" ".join(raw.split())] = number
    return entries


def main():
    texts = program_texts()
    if "--list" in sys.argv[1:]:
        for piece, places in texts.items():
            print(f"{piece}\t{places[0]}")
        return 0
    guide = normalized(GUIDE.read_text(encoding="utf-8"))
    exempt = exempt_texts()
    missing = [(p, places) for p, places in texts.items() if p not in exempt and p not in guide]
    stale = [(text, number) for text, number in exempt.items() if text not in texts]
    for piece, places in missing:
        print(f"!!! not in {GUIDE.relative_to(ROOT)}: \"{piece}\" ({', '.join(places)})")
    for text, number in stale:
        print(f"!!! {EXEMPT.relative_to(ROOT)}:{number}: \"{text}\" is in no source any more; remove the line")
    if missing:
        print(f"Quote each text where the guide explains it, or, if a player never needs it explained, add it "
              f"as a line of {EXEMPT.relative_to(ROOT)} under the reason that fits.")
    if missing or stale:
        return 1
    print(f"every one of the {len(texts)} texts of the window is in the guide ({len(texts) - len(exempt)}) "
          f"or in {EXEMPT.relative_to(ROOT)} ({len(exempt)})")
    return 0


if __name__ == "__main__":
    sys.exit(main())
