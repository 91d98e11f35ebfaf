#!/usr/bin/env python3
"""Fails when the device description's translation spells a word otherwise than the string
tables of the same language do.

    check_spelling.py STRING_TABLE TRANSLATION

STRING_TABLE is a string-table source of the component (velumor/resources/strings/de.txt),
TRANSLATION the device description's table for that language (tolvar/devices/rq4400.de.json).
Both are shown in one window (a field's label beside the description's entries), so a word
they share is spelt alike: "Volumendurchfluß" in the table, not "Volumendurchfluss" in the
translation. Words are taken as the same when they differ only in "ß"/"ss", an umlaut and its
two-letter spelling ("ä"/"ae") or case; a translation's word passes when the tables hold it as
it is, or with only its first letter in the other case (a sentence may begin with it). Names
with an underscore or a digit are no words. Prints one line per word spelt otherwise ("file:
"word" in "text": the string tables spell it "..."") and exits 1 when there is any.
"""
import json
import re
import sys

TOKEN_RE = re.compile(r"\w+")
ENTRY_RE = re.compile(r'^\d+\s+"(.*)"\s*$')
FOLDS = (("ß", "ss"), ("ä", "ae"), ("ö", "oe"), ("ü", "ue"))


def words(text):
    for token in TOKEN_RE.findall(text):
        if "_" in token or any(c.isdigit() for c in token):
            continue
        yield token


def folded(word):
    w = word.lower()
    for a, b in FOLDS:
        w = w.replace(a, b)
    return w


def table_words(path):
    """The words of the string table, by their folded form."""
    spellings = {}
    with open(path, encoding="utf-8") as f:
        for line in f:
            m = ENTRY_RE.match(line.strip())
            if not m:
                continue
            # An accelerator mark stands inside a word ("Ta&bellenansicht").
            text = re.sub(r"&(&?)", r"\1", m.group(1))
            for w in words(text):
                spellings.setdefault(folded(w), set()).add(w)
    return spellings


def translation_texts(path):
    with open(path, encoding="utf-8") as f:
        doc = json.load(f)
    for section in ("prefixes", "texts"):
        for text in doc.get(section, {}).values():
            yield text


def spelt_alike(word, spellings):
    return any(word == s or (word[1:] == s[1:] and word[:1].lower() == s[:1].lower()) for s in spellings)


def main(argv):
    if len(argv) != 3:
        print(__doc__.strip().splitlines()[2].strip())
        return 2
    spellings = table_words(argv[1])
    faults = []
    for text in translation_texts(argv[2]):
        for w in words(text):
            known = spellings.get(folded(w))
            if known and not spelt_alike(w, known):
                faults.append('%s: "%s" in "%s": the string tables spell it "%s"'
                              % (argv[2], w, text, '" or "'.join(sorted(known))))
    for f in faults:
        print(f)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
