#!/usr/bin/env python3
"""The help checker passes the names a small window shows, and finds each kind of fault: a name
it does not show, a wrong menu path, a name known to be wrong (quoted or not), a wrong
statement, a line too wide, a name broken across lines, a file that is not UTF-8, a tab or menu
the complete help leaves out, dumps that miss a tab, and a known-wrong name the windows show."""
import contextlib
import importlib.util
import io
import json
import os
import sys
import tempfile

spec = importlib.util.spec_from_file_location("check_help", sys.argv[1])
checker = importlib.util.module_from_spec(spec)
spec.loader.exec_module(checker)


def menu(name, caption, container="", visible=True):
    return {"name": name, "type": "Menu", "container": container,
            "props": {"Caption": caption, "Visible": visible}}


def control(name, kind, caption, container="", visible=True):
    return {"name": name, "type": kind, "container": container,
            "props": {"Caption": caption, "Visible": visible}}


def window(selected, extra_controls=()):
    """The main window with the tab `selected`; each tab's page is a frame, hidden unless its
    tab is selected."""
    tabs = [("UnitsKey", "Units"), ("ValuesKey", "Values")]
    return {
        "name": "MainForm",
        "props": {"Caption": "Device Data, [0] RQ4400: FT-101", "Visible": True},
        "controls": [
            menu("MenuFile", "&File"),
            menu("MenuPrint", "&Print ...", "MenuFile"),
            menu("MenuExit", "E&xit", "MenuFile"),
            menu("MenuAdjust", "Ad&just", "MenuFile", visible=False),
            menu("MenuHelp", "&Help"),
            menu("MenuWeb", "Maker in &WEB", "MenuHelp"),
            menu("MenuMaker", "&Maker", "MenuWeb"),
            menu("dynaMenu", "RQ4400", visible=False),
            menu("dynaEntry", "Device data", "dynaMenu"),
            {"name": "MainTab", "type": "TabStrip", "container": "", "props": {"Visible": True},
             "extra": {"tabs": [{"key": k, "caption": c, "selected": k == selected} for k, c in tabs]}},
            control("UnitsFrame", "Frame", "", visible=selected == "UnitsKey"),
            control("UnitLabel", "Label", "&Mass Flow:", "UnitsFrame"),
            control("ValuesFrame", "Frame", "", visible=selected == "ValuesKey"),
            control("ValueLabel", "Label", "Sensor State", "ValuesFrame"),
            control("HiddenLabel", "Label", "Order Number:", "ValuesFrame", visible=False),
            {"name": "Row", "type": "Tolvar4LabelTextUnit", "container": "ValuesFrame",
             "props": {"LabelText": "Density:", "Text": "998.2", "Visible": True}},
            {"name": "Bar", "type": "StatusBar", "container": "", "props": {"Visible": True},
             "extra": {"panels": [{"key": "Comm", "text": "Connected"}]}},
        ] + list(extra_controls),
    }


GOOD = [
    'The "Units" tab shows "Mass Flow", "Values" shows "Density" and "Sensor State".',
    '"File > Print ..." prints; "File > Exit" closes "Device Data";',
    '"Help > Maker in WEB > Maker" opens the web page.',
    'The device menu holds "Device data"; the status bar says "Connected".',
    'A sensor is part of the meter; "Sensor State" is a row.',
]

# (a line of the help, the fault expected in the checker's output, or None)
CASES = [
    ('It shows "Units".', None),
    ('It shows "Unit".', '"Unit" is no caption'),
    ('"Order Number" is hidden.', '"Order Number" is no caption'),  # its own Visible is false
    ('"File > Exit" and "File > Adjust".', '"File > Adjust" is no menu path'),
    ('"Help > Maker".', '"Help > Maker" is no menu path'),  # the submenu is left out
    ('"Exit" alone.', None),
    ('"Sensor" is a tab.', '"Sensor" is not shown'),
    ('  Sensor        the meter tube', '"Sensor" is not shown'),
    ('The rows of "Sensor State".', None),
    ('It decodes ten groups.', '"ten groups" is wrong'),
    ('The key HKEY_LOCAL_MACHINE.', '"HKEY_" is wrong'),
    ('x' * 81, '81 characters'),
    ('"Mass', 'must stand on one line'),
]


def run(dumps, lines, complete=True, raw=None):
    with tempfile.TemporaryDirectory() as root:
        folder = os.path.join(root, "dumps")
        os.makedirs(folder)
        for i, d in enumerate(dumps):
            with open(os.path.join(folder, "w%d.json" % i), "w", encoding="utf-8") as f:
                json.dump(d, f)
        help_file = os.path.join(root, "HELP.TXT")
        with open(help_file, "wb") as f:
            f.write(raw if raw is not None else ("\n".join(lines) + "\n").encode("utf-8"))
        out = io.StringIO()
        with contextlib.redirect_stdout(out):
            args = ["check_help.py", "en", folder] + (["--complete"] if complete else []) + [help_file]
            status = checker.main(args)
        return status, out.getvalue()


BOTH_TABS = [window("UnitsKey"), window("ValuesKey")]
failures = 0


def expect(what, status, output, fault):
    global failures
    ok = (status == 0 and not output) if fault is None else (status == 1 and fault in output)
    if not ok:
        failures += 1
        print("FAIL %s: status %d, expected %s\n%s" % (what, status, fault or "no fault", output))


status, output = run(BOTH_TABS, GOOD)
expect("the good help", status, output, None)
for line, fault in CASES:
    status, output = run(BOTH_TABS, GOOD + [line])
    expect(repr(line), status, output, fault)

# The complete help names every tab and every top-level menu.
status, output = run(BOTH_TABS, [l for l in GOOD if '"Values"' not in l] + ['"Units"'])
expect("a tab left out", status, output, 'names nowhere "Values"')
status, output = run(BOTH_TABS, ['"Units" and "Values", "Help > Maker in WEB > Maker"'])
expect("a menu left out", status, output, 'names nowhere "File"')
status, output = run(BOTH_TABS, ['"Units"'], complete=False)
expect("a read-me need not name everything", status, output, None)

# What the program would show garbled or refuse.
status, output = run(BOTH_TABS, [], raw=b'"Units" in Latin-1: Gr\xf6\xdfe\n')
expect("Latin-1", status, output, "not UTF-8")
status, output = run(BOTH_TABS, [], raw=b'"Units"\0\n')
expect("a NUL byte", status, output, "NUL")

# Dumps that never show a tab's page cannot tell what it shows.
status, output = run([window("UnitsKey")], GOOD)
expect("a tab never selected", status, output, "no dump of MainForm with tab ValuesKey")
# A name known to be wrong that the windows do show means the list is out of date.
status, output = run([window("UnitsKey", [control("Stale", "Label", "Limits")]), window("ValuesKey")], GOOD)
expect("a stale known-wrong name", status, output, '"Limits" is a caption after all')

print("%d passed, %d failed" % (len(CASES) + 8 - failures, failures))
sys.exit(1 if failures else 0)
