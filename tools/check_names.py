#!/usr/bin/env python3
"""Fails when the component or the front end names a control, an event or a property that does
not exist.

    check_names.py [ROOT]

Controls are looked up by name (ctl("..."), ctlAs<T>("..."), statusBar, menu, loadCaption,
controlArray, arrayIndices, a KeptControl<T> member{"..."}) and events wired by name
(on("Control", "Event")); a typo there fails only when that path runs. This reads every literal
name in velumor/ and checks it:
  - a control name against the window designs of the source's folder (the nearest design/
    folder above it; code shared by several windows against all of them);
  - an event name against the events the window model and the host controls raise;
  - a property name given as text (setProperty("..."), getProperty("...")) against the
    properties the controls declare and the designs set.
The front end (frontend/) reads properties by name too, and a typo there only shows a control
wrongly. It checks
  - a property read (getProperty, setProperty, hasProperty, prop, textProp, intProp, boolProp,
    colourProp) against the properties, as above;
  - a change a view handles (is(what, "..."), equalsNoCase(what, "..."), is("..."),
    apply("..."), applyEach({...})) against the properties and the structural changes the
    window model notifies (notify("Tabs"), ...);
  - a host control's value read from its snapshot (text("..."), number("..."), flag("..."))
    against the keys the host controls put in their snapshots ({"Key", Variant(...)}).
Prints one line per unknown name ("file:line: reason") and exits 1 when there is any.
"""
import glob
import json
import os
import re
import sys

SOURCE_ENDINGS = (".h", ".cpp")
# A literal that only starts a name (ctl("Diag" + group)) is no name of its own: each
# pattern wants the literal to end the argument.
CONTROL_RE = re.compile(
    r'\b(?:ctl|ctlAs<[^<>]*>|statusBar|menu|loadCaption|controlArray|arrayIndices)\(\s*"([^"]*)"\s*[,)]')
EVENT_RE = re.compile(r'\bon\(\s*"([^"]*)"\s*,\s*"([^"]*)"\s*,')
PROPERTY_RE = re.compile(r'\b(?:setProperty|getProperty)\(\s*"([^"]*)"\s*[,)]')
# A control kept by name: `KeptControl<T> member{"Name"}` (or with parentheses).
KEPT_RE = re.compile(r'\bKeptControl<[^;{}()"]*>\s*\w*\s*[{(]\s*"([^"]*)"\s*[})]')
# The front end's property reads, the changes its views handle, and host-control snapshot reads.
FRONT_PROPERTY_RE = re.compile(
    r'\b(?:setProperty|getProperty|hasProperty|prop|textProp|intProp|boolProp|colourProp)\(\s*"([^"]*)"\s*[,)]')
FRONT_CHANGE_RE = re.compile(r'\b(?:(?:is|equalsNoCase)\(\s*what\s*,|is\(|apply\()\s*"([^"]*)"\s*\)')
FRONT_APPLY_EACH_RE = re.compile(r'\bapplyEach\(\s*\{([^{}]*)\}')
FRONT_SNAPSHOT_RE = re.compile(r'\b(?:text|number|flag)\(\s*"([^"]*)"\s*[,)]')
# What the window model notifies besides properties, and what the host controls' snapshots hold.
NOTIFIED_RE = re.compile(r'\bnotify\(\s*"([A-Za-z_][A-Za-z0-9_]*)"')
SNAPSHOT_KEY_RE = re.compile(r'\{\s*"([A-Za-z_][A-Za-z0-9_]*)"\s*,\s*Variant\(')
# Where the window model and the host controls name what they raise and declare.
RAISED_RE = re.compile(r'\b(?:raise|raiseEvent|fire)\((?:[^;"()]*,\s*)?"([A-Za-z_]+)"')
DECLARED_RE = re.compile(r'\b(?:declare\w*|add\w*|d)\(\s*(?:[\w:]+\s*,\s*)?"([A-Za-z_][A-Za-z0-9_]*)"')
# Events a form raises for itself, wired as the form's own members rather than by name.
FORM_EVENTS = {"Load", "Unload", "QueryUnload", "Resize", "Activate", "Deactivate"}


def literals(path, pattern):
    with open(path, encoding="utf-8", errors="replace") as f:
        text = f.read()
    for m in pattern.finditer(text):
        yield text.count("\n", 0, m.start()) + 1, m.groups()


def load_designs(root):
    """design path -> (control names, property names it sets)"""
    designs = {}
    for path in sorted(glob.glob(os.path.join(root, "velumor", "**", "design", "*.json"), recursive=True)):
        with open(path, encoding="utf-8") as f:
            d = json.load(f)
        names = {d.get("form", {}).get("name", "")}
        props = set(d.get("form", {}).get("props", {}))
        for c in d.get("controls", []):
            names.add(c.get("name", ""))
            props.update(c.get("props", {}))
        designs[os.path.relpath(path, root)] = ({n.lower() for n in names}, props)
    return designs


def designs_for(rel, designs):
    """The designs a source file's names must be found in (any one of them)."""
    folder = os.path.dirname(rel)
    while folder and folder != "velumor":
        own = [d for d in designs if os.path.dirname(os.path.dirname(d)) == folder]
        if own:
            return own
        folder = os.path.dirname(folder)
    return list(designs)


def sources(root, top):
    """(path, path from root) of every source file below `top`, in a stable order."""
    for folder, dirs, files in os.walk(os.path.join(root, top)):
        dirs.sort()
        for name in sorted(files):
            if name.endswith(SOURCE_ENDINGS):
                path = os.path.join(folder, name)
                yield path, os.path.relpath(path, root)


def known_from_sources(root, folders, pattern):
    found = set()
    for top in folders:
        for path, _rel in sources(root, top):
            for _line, groups in literals(path, pattern):
                found.add(groups[0])
    return found


def violations(root, counted=None):
    designs = load_designs(root)
    if not designs:
        yield "velumor: no window designs found"
        return
    events = known_from_sources(root, ("platform/ui", "tolvar/controls"), RAISED_RE) | FORM_EVENTS
    properties = known_from_sources(root, ("platform/ui", "tolvar/controls"), DECLARED_RE)
    for _names, props in designs.values():
        properties |= props
    lowered = {p.lower() for p in properties}
    for path, rel in sources(root, "velumor"):
        mine = designs_for(rel, designs)
        controls = set().union(*(designs[d][0] for d in mine))
        where = ", ".join(os.path.basename(d) for d in mine) if len(mine) < 4 else "any window design"
        for line, (control,) in list(literals(path, CONTROL_RE)) + list(literals(path, KEPT_RE)):
            if counted is not None:
                counted.append(control)
            if control.lower() not in controls:
                yield '%s:%d: no control "%s" in %s' % (rel, line, control, where)
        for line, (control, event) in literals(path, EVENT_RE):
            if control.lower() not in controls:
                yield '%s:%d: no control "%s" in %s' % (rel, line, control, where)
            if event not in events:
                yield '%s:%d: no control raises the event "%s"' % (rel, line, event)
        for line, (prop,) in literals(path, PROPERTY_RE):
            if prop.lower() not in lowered:
                yield '%s:%d: no control declares the property "%s"' % (rel, line, prop)
    yield from front_end_violations(root, lowered)


def front_end_violations(root, properties):
    """The property names the front end reads, the changes it handles and the host-control
    snapshot keys it reads; `properties` lower-case."""
    changes = properties | {n.lower() for n in known_from_sources(root, ("platform/ui",), NOTIFIED_RE)}
    # A snapshot is looked up without case, as properties are.
    snapshot = {k.lower() for k in known_from_sources(root, ("tolvar/controls",), SNAPSHOT_KEY_RE)}
    for path, rel in sources(root, "frontend"):
        for line, (prop,) in literals(path, FRONT_PROPERTY_RE):
            if prop.lower() not in properties:
                yield '%s:%d: no control declares the property "%s"' % (rel, line, prop)
        handled = list(literals(path, FRONT_CHANGE_RE))
        for line, (names,) in literals(path, FRONT_APPLY_EACH_RE):
            handled += [(line, (n,)) for n in re.findall(r'"([^"]*)"', names)]
        for line, (change,) in handled:
            if change.lower() not in changes:
                yield '%s:%d: no control notifies the change "%s"' % (rel, line, change)
        for line, (key,) in literals(path, FRONT_SNAPSHOT_RE):
            if key.lower() not in snapshot:
                yield '%s:%d: no host control puts "%s" in its snapshot' % (rel, line, key)


def main(argv):
    root = argv[1] if len(argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    counted = []
    found = list(violations(root, counted))
    for v in found:
        print(v)
    if found:
        print("%d name(s) the designs do not know" % len(found))
        return 1
    print("names: the %d control look-ups by name, the events and the properties all exist" % len(counted))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
