#!/usr/bin/env python3
"""The spelling checker passes a translation that spells shared words as the string tables do,
and finds each word spelt otherwise ("ss" for "ß", an umlaut written out, another case)."""
import contextlib
import importlib.util
import io
import json
import os
import sys
import tempfile

spec = importlib.util.spec_from_file_location("check_spelling", sys.argv[1])
checker = importlib.util.module_from_spec(spec)
spec.loader.exec_module(checker)

TABLE = """# a comment "Volumendurchfluss" is no entry
LANGUAGE 1031

3100 "Massedurchfluß:"
3101 "Volumendurchfluß:"
414 "&Laden vom Geraet"
410 "&Gerät"
421 "Ta&bellenansicht"
600 "erfolgreich beendet"
703 "VR_RESPONSE_PARAMETER_TOO_LARGE"
20300 "Dichte < 0,5 kg/Liter (E 9b):"
"""

# (a translated text, the word expected to be flagged, or None)
CASES = [
    ("Massedurchfluß", None),
    ("Volumendurchfluß bei 20 mA", None),
    ("Volumendurchfluss bei 20 mA", "Volumendurchfluss"),
    ("Volumendurchfluß, Massedurchfluss", "Massedurchfluss"),
    ("Erfolgreich beendet", None),  # a sentence begins with it
    ("ERFOLGREICH", "ERFOLGREICH"),  # more than its first letter in another case
    ("Gerät", None),  # the tables hold both "Geraet" and "Gerät"
    ("Geraet", None),
    ("Parameter zu groß", None),  # "PARAMETER" stands in a name, which is no word
    ("Durchfluss", None),  # the tables have no such word of their own
    ("Tabellenansicht", None),  # the accelerator mark is no part of the word
    ("Liter", None),
    ("liter", None),
    ("LITER", "LITER"),
]

failures = 0
for text, flagged_word in CASES:
    with tempfile.TemporaryDirectory() as root:
        table = os.path.join(root, "de.txt")
        translation = os.path.join(root, "rq4400.de.json")
        with open(table, "w", encoding="utf-8") as f:
            f.write(TABLE)
        with open(translation, "w", encoding="utf-8") as f:
            json.dump({"format": 1, "language": "de", "prefixes": {}, "texts": {"English": text}}, f,
                      ensure_ascii=False)
        out = io.StringIO()
        with contextlib.redirect_stdout(out):
            status = checker.main(["check_spelling.py", table, translation])
        output = out.getvalue()
        ok = (status == 0 and not output) if flagged_word is None else (
            status == 1 and ('"%s" in' % flagged_word) in output)
        if not ok:
            failures += 1
            print("FAIL %r: status %d, expected %s\n%s" % (text, status, flagged_word or "no fault", output))
print("%d passed, %d failed" % (len(CASES) - failures, failures))
sys.exit(1 if failures else 0)
