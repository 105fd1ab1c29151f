"""What a screen reader sees of a program, read through AT-SPI (pyatspi).

Import after DesktopSession.use_in_this_process(): the accessibility client
connects to the bus named in the environment when it is first used.
"""

import pyatspi

from gi.repository import Atspi, GLib

import desktop_session
from desktop_session import TestFailure, wait_for

def _pump_events():
    context = GLib.MainContext.default()
    while context.pending():
        context.iteration(False)


desktop_session.POLL_HOOKS.append(_pump_events)

# Roles a screen reader cannot name to its user.
VAGUE_ROLES = {pyatspi.ROLE_INVALID, pyatspi.ROLE_UNKNOWN, pyatspi.ROLE_EXTENDED}
CELL_ROLES = {pyatspi.ROLE_TABLE_CELL, pyatspi.ROLE_TREE_ITEM, pyatspi.ROLE_LIST_ITEM}


def same(a, b):
    """Whether two handles stand for one object of the program (each look gives a new handle)."""
    if a is None or b is None:
        return False
    try:
        return a.path == b.path and a.get_process_id() == b.get_process_id()
    except Exception:
        return False


def has(obj, state):
    try:
        return obj.getState().contains(state)
    except Exception:  # the object went away while it was read
        return False


def name(obj):
    try:
        return obj.name or ""
    except Exception:
        return ""


def description(obj):
    try:
        return obj.description or ""
    except Exception:
        return ""


def role(obj):
    try:
        return obj.getRole()
    except Exception:
        return pyatspi.ROLE_INVALID


def children(obj):
    try:
        count = obj.childCount
    except Exception:
        return []
    out = []
    for i in range(count):
        try:
            child = obj.getChildAtIndex(i)
        except Exception:
            child = None
        if child is not None:
            out.append(child)
    return out


def walk(obj, showing_only=True):
    """obj and everything below it; hidden parts are left out (nobody can reach them)."""
    stack = [obj]
    while stack:
        current = stack.pop()
        if showing_only and current is not obj and not has(current, pyatspi.STATE_SHOWING):
            continue
        yield current
        stack.extend(reversed(children(current)))


def describe(obj):
    try:
        role_name = obj.getRoleName()
    except Exception:
        role_name = "?"
    return "%s %r (%s)" % (role_name, name(obj), description(obj))


def _registered(pid):
    """Whether the registry lists a program with this process id (asked on the bus, past every cache)."""
    from gi.repository import Gio
    import os
    flags = Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION
    bus = Gio.DBusConnection.new_for_address_sync(os.environ["AT_SPI_BUS_ADDRESS"], flags, None, None)
    try:
        children = bus.call_sync("org.a11y.atspi.Registry", "/org/a11y/atspi/accessible/root",
                                 "org.a11y.atspi.Accessible", "GetChildren", None, None, 0, -1, None).unpack()[0]
        for name, _path in children:
            owner = bus.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                  "GetConnectionUnixProcessID", GLib.Variant("(s)", (name,)), None, 0, -1, None)
            if owner.unpack()[0] == pid:
                return True
        return False
    finally:
        bus.close_sync(None)


def application(pid):
    # The client's list of programs is read once and then follows events:
    # it is first read when the program is there.
    wait_for(lambda: _registered(pid), "the program on the accessibility bus")

    def find():
        desktop = pyatspi.Registry.getDesktop(0)
        for app in children(desktop):
            try:
                if app.get_process_id() == pid:
                    return app
            except Exception:
                continue
        return None

    app = wait_for(find, "the program in the accessibility client's list")
    # Nothing is kept from one look to the next: each answer comes from the
    # program as it is now, not from what its last events left in a cache.
    app.set_cache_mask(Atspi.Cache.NONE)
    return app


def windows(app):
    return [w for w in children(app) if has(w, pyatspi.STATE_SHOWING)]


def window_named(app, prefix, timeout=60.0):
    return wait_for(lambda: next((w for w in windows(app) if name(w).startswith(prefix)), None),
                    "a window named %r" % prefix, timeout)


def active_window(app):
    return next((w for w in windows(app) if has(w, pyatspi.STATE_ACTIVE)), None)


def find(root, predicate):
    return next((o for o in walk(root) if predicate(o)), None)


def find_all(root, predicate):
    return [o for o in walk(root) if predicate(o)]


class FocusTracker:
    """Follows the focus as a screen reader does: by the focus events the program sends.

    Menus and pop-ups are no children of the program's windows on the bus;
    what the keyboard is on is known from the events alone.
    """

    def __init__(self):
        self.current = None
        pyatspi.Registry.registerEventListener(self._changed, "object:state-changed:focused")

    def _changed(self, event):
        if event.detail1 == 1:
            self.current = event.source


_tracker = None


def track_focus():
    global _tracker
    if _tracker is None:
        _tracker = FocusTracker()
    return _tracker


def focused(app):
    """What has the keyboard focus: a control, a menu entry, or a list's or tree's current row (its first cell)."""
    _pump_events()
    current = _tracker.current if _tracker is not None else None
    if current is not None and has(current, pyatspi.STATE_FOCUSED):
        if role(current) in (pyatspi.ROLE_TABLE, pyatspi.ROLE_TREE_TABLE, pyatspi.ROLE_TREE, pyatspi.ROLE_LIST):
            cell = next((c for c in children(current) if has(c, pyatspi.STATE_FOCUSED) and role(c) in CELL_ROLES),
                        None)
            if cell is not None:
                return cell
        return current
    return None


def wait_focus(app, predicate, what, timeout=30.0):
    return wait_for(lambda: (lambda f: f if f is not None and predicate(f) else None)(focused(app)),
                    "the focus on " + what, timeout)


def text_of(obj):
    try:
        text = obj.queryText()
        return text.getText(0, -1)
    except Exception:
        return ""


def extents(obj):
    try:
        box = obj.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        return box.x, box.y, box.width, box.height
    except Exception:
        return None


def unnamed_controls(root):
    """Every control the keyboard reaches below root that a screen reader could not name or place."""
    faults = []
    for obj in walk(root):
        if not has(obj, pyatspi.STATE_FOCUSABLE):
            continue
        if not name(obj).strip() or role(obj) in VAGUE_ROLES:
            parent = obj.parent
            faults.append(describe(obj) + " in " + (describe(parent) if parent else "nothing"))
    return faults


def table_rows(table):
    """The rows of a table or tree as lists of cells (header cells left out)."""
    try:
        t = table.queryTable()
    except NotImplementedError:
        raise TestFailure(describe(table) + " has no table interface")
    rows = []
    for r in range(t.nRows):
        row = []
        for c in range(t.nColumns):
            cell = t.getAccessibleAt(r, c)
            if cell is not None and has(cell, pyatspi.STATE_SHOWING):
                row.append(cell)
        rows.append(row)
    return rows


def check(condition, message):
    if not condition:
        raise TestFailure(message)
