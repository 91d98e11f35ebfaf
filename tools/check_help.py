#!/usr/bin/env python3
"""Fails when a help or read-me file names something the windows do not show.

    check_help.py LANG DUMPS FILE... [--complete FILE...]

LANG is "en" or "de"; DUMPS a folder of window dumps (the `dump` command of a scripted
session) taken in that language, each window once with each of its tabs selected. Every FILE
is read as the program shows it (UTF-8, lines of at most 80 characters, the width of the help
viewer) and checked:
  - every name in double quotes is a caption the windows show: a window title, a tab, a
    frame, a label, a button, a menu entry or a status text, visible when its tab is selected.
    "&" accelerators, surrounding blanks and a closing colon are not part of a name. A name
    with " > " is a menu path: a top-level menu and its entries, in one window;
  - a name these windows do not show although a text once said so, and a statement known
    to be wrong here (KNOWN_WRONG), do not appear, quoted or not (a caption that holds
    such a name, as "Sensor State" holds "Sensor", is no fault);
  - a file given after --complete also names every tab of every window and every top-level
    menu.
Prints one line per fault ("file:line: fault") and exits 1 when there is any.
"""
import glob
import json
import os
import re
import sys

# What help texts once said about windows that never looked so, by language: names that are
# no caption (tabs and groups the windows do not show) and phrases that are wrong here.
KNOWN_WRONG = {
    "en": {
        "names": ["Sensor", "Alarms", "Temperature / Density", "Limits"],
        "phrases": ["ten groups", "Connect is disabled", "HKEY_"],
    },
    "de": {
        "names": ["Sensor", "Alarme", "Temperatur / Dichte", "Grenzwerte"],
        "phrases": ["zehn Gruppen", "Verbinden gesperrt", "HKEY_"],
    },
}
MAX_COLUMNS = 80
QUOTED_RE = re.compile(r'"([^"]*)"')
PATH_SEPARATOR = " > "
# Captioned controls; a host control's caption is its label.
CAPTION_PROPERTIES = ("Caption", "LabelText")


def name_of(caption):
    """A caption as a name: accelerators, surrounding blanks and a closing colon go."""
    out = []
    i = 0
    while i < len(caption):
        c = caption[i]
        if c == "&":
            if i + 1 < len(caption) and caption[i + 1] == "&":
                out.append("&")
                i += 1
        else:
            out.append(c)
        i += 1
    return "".join(out).strip().rstrip(":").strip()


class Window:
    """What one dump of a window shows."""

    def __init__(self, dump):
        self.form = dump.get("name", "")
        self.controls = dump.get("controls", [])
        by_name = {}
        for c in self.controls:
            by_name.setdefault(c["name"], c)
        self.by_name = by_name
        caption = dump.get("props", {}).get("Caption", "") or ""
        # A view's title is followed by the device it shows: "Device Data, [0] RQ4400 ...".
        self.titles = {name_of(caption), name_of(caption.split(", ")[0])} - {""}

    def shown(self, control):
        """Visible itself and in every container up to the window (the window itself may be
        hidden: the supervision window shows only when it asks)."""
        seen = set()
        c = control
        while c is not None:
            if not c.get("props", {}).get("Visible", True):
                return False
            parent = c.get("container", "")
            if not parent or parent in seen:
                return True
            seen.add(parent)
            c = self.by_name.get(parent)
        return True

    def menu_paths(self):
        """Every entry a user can reach, as the names from its top-level menu down. A hidden
        top-level menu whose entries show is a pop-up (the device menu): its entries stand
        alone."""
        paths = []
        menus = [c for c in self.controls if c["type"] == "Menu"]
        for m in menus:
            caption = m.get("props", {}).get("Caption", "")
            if caption == "-" or not m.get("props", {}).get("Visible", True):
                continue
            names = [name_of(caption)]
            parent = self.by_name.get(m.get("container", ""))
            reachable = True
            while parent is not None and parent["type"] == "Menu":
                grand = self.by_name.get(parent.get("container", ""))
                popup = grand is None and not parent.get("props", {}).get("Visible", True)
                if popup:
                    break
                if not parent.get("props", {}).get("Visible", True):
                    reachable = False
                    break
                names.insert(0, name_of(parent.get("props", {}).get("Caption", "")))
                parent = grand
            if reachable:
                paths.append(tuple(names))
        return paths

    def captions(self):
        out = set(self.titles)
        for c in self.controls:
            if c["type"] == "Menu" or not self.shown(c):
                continue
            props = c.get("props", {})
            for p in CAPTION_PROPERTIES:
                if isinstance(props.get(p), str):
                    out.add(name_of(props[p]))
            extra = c.get("extra", {})
            for tab in extra.get("tabs", []):
                out.add(name_of(tab.get("caption", "")))
            for panel in extra.get("panels", []):
                out.add(name_of(panel.get("text", "")))
        out.update(p[-1] for p in self.menu_paths())
        out.discard("")
        return out

    def tab_strips(self):
        """(strip, [(key, caption)], selected key) of every shown tab strip."""
        for c in self.controls:
            tabs = c.get("extra", {}).get("tabs")
            if tabs is None or not self.shown(c):
                continue
            selected = next((t["key"] for t in tabs if t.get("selected")), None)
            yield c["name"], [(t["key"], name_of(t.get("caption", ""))) for t in tabs], selected


class Windows:
    def __init__(self, folder):
        self.windows = []
        for path in sorted(glob.glob(os.path.join(folder, "*.json"))):
            with open(path, encoding="utf-8") as f:
                self.windows.append(Window(json.load(f)))
        self.captions = set()
        self.paths = set()
        self.top_menus = set()
        for w in self.windows:
            self.captions |= w.captions()
            for p in w.menu_paths():
                self.paths.add(p)
                if len(p) == 1 and any(q[:1] == p and len(q) > 1 for q in w.menu_paths()):
                    self.top_menus.add(p[0])

    def holding(self, name):
        """The captions that hold `name` and more, longest first."""
        return sorted((c for c in self.captions if name in c and c != name), key=len, reverse=True)

    def unseen_tabs(self):
        """Tabs that no dump of their window shows selected: their page's captions are not
        known."""
        tabs, seen = {}, set()
        for w in self.windows:
            for strip, entries, selected in w.tab_strips():
                for key, _ in entries:
                    tabs.setdefault((w.form, strip, key), True)
                seen.add((w.form, strip, selected))
        return sorted(k for k in tabs if k not in seen)

    def tab_captions(self):
        out = set()
        for w in self.windows:
            for _, entries, _ in w.tab_strips():
                out.update(caption for _, caption in entries)
        return out


def check_file(path, lang, windows, complete, faults):
    with open(path, "rb") as f:
        data = f.read()
    if b"\0" in data:
        faults.append("%s: holds a NUL byte; the help viewer would refuse it" % path)
        return
    try:
        text = data.decode("utf-8")
    except UnicodeDecodeError as e:
        faults.append("%s: not UTF-8 (%s); it would be shown garbled" % (path, e))
        return
    named = set()
    for number, line in enumerate(text.split("\n"), 1):
        where = "%s:%d" % (path, number)
        if len(line.rstrip("\r")) > MAX_COLUMNS:
            faults.append("%s: %d characters, more than the %d the viewer shows"
                          % (where, len(line.rstrip("\r")), MAX_COLUMNS))
        if line.count('"') % 2:
            faults.append("%s: a quoted name must stand on one line" % where)
            continue
        for quoted in QUOTED_RE.findall(line):
            if PATH_SEPARATOR in quoted:
                path_names = tuple(name_of(p) for p in quoted.split(PATH_SEPARATOR))
                if path_names not in windows.paths:
                    faults.append('%s: "%s" is no menu path of the windows' % (where, quoted))
                named.update(path_names)
                continue
            name = name_of(quoted)
            if name in KNOWN_WRONG[lang]["names"]:
                faults.append('%s: "%s" is not shown by these windows' % (where, quoted))
            elif name not in windows.captions:
                faults.append('%s: "%s" is no caption of the windows' % (where, quoted))
            named.add(name)
        # Unquoted, a wrong name is still wrong where it stands on its own, not as part of a
        # caption that holds it ("Sensor" in "Sensor State").
        rest = QUOTED_RE.sub(" ", line)
        for wrong in KNOWN_WRONG[lang]["names"]:
            for longer in windows.holding(wrong):
                rest = rest.replace(longer, " ")
            if re.search(r"(?<!\w)%s(?!\w)" % re.escape(wrong), rest):
                faults.append('%s: "%s" is not shown by these windows' % (where, wrong))
        for phrase in KNOWN_WRONG[lang]["phrases"]:
            if phrase.lower() in line.lower():
                faults.append('%s: "%s" is wrong for these windows' % (where, phrase))
    if complete:
        for missing in sorted((windows.tab_captions() | windows.top_menus) - named):
            faults.append('%s: names nowhere "%s"' % (path, missing))


def main(argv):
    args = argv[1:]
    if len(args) < 3 or args[0] not in KNOWN_WRONG:
        print(__doc__.strip().splitlines()[2].strip())
        return 2
    lang, folder = args[0], args[1]
    files, complete = [], set()
    mark_complete = False
    for a in args[2:]:
        if a == "--complete":
            mark_complete = True
            continue
        files.append(a)
        if mark_complete:
            complete.add(a)
    windows = Windows(folder)
    faults = []
    if not windows.windows:
        faults.append("%s: no window dumps" % folder)
    for form, strip, key in windows.unseen_tabs():
        faults.append("%s: no dump of %s with tab %s of %s selected" % (folder, form, key, strip))
    # The checks below trust the dumps: a name known to be wrong must not be a caption.
    for name in KNOWN_WRONG[lang]["names"]:
        if name in windows.captions:
            faults.append('%s: "%s" is a caption after all; KNOWN_WRONG is stale' % (folder, name))
    for path in files:
        check_file(path, lang, windows, path in complete, faults)
    for f in faults:
        print(f)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
