"""The screen-reader user's session: every window walked, then reading by keyboard alone.

Keys go in through the X server as a keyboard types them; what follows is
read back through AT-SPI only. Each wait polls the accessibility tree for
the state it expects, with a bound.
"""

import pyatspi

import atspi_tools as at
from desktop_session import TestFailure, wait_for

import os
DEBUG = bool(os.environ.get("TIDEWELL_A11Y_DEBUG"))
LIST_ROLES = (pyatspi.ROLE_TABLE, pyatspi.ROLE_TREE_TABLE, pyatspi.ROLE_TREE, pyatspi.ROLE_LIST)


class Reader:
    def __init__(self, session, app, expect):
        self.session = session
        self.app = app
        self.expect = expect

    # --- what the reader hears -------------------------------------------------

    def focused(self):
        return at.focused(self.app)

    def focus_key(self):
        f = self.focused()
        return None if f is None else (at.role(f), at.name(f), at.extents(f))

    def wait_focus(self, predicate, what, timeout=30.0):
        return at.wait_focus(self.app, predicate, what, timeout)

    def list_named(self, root, name):
        return at.find(root, lambda o: at.role(o) in LIST_ROLES and at.name(o) == name)

    def cell_in(self, table):
        return lambda o: at.same(o, table) or (at.role(o) in at.CELL_ROLES and at.same(o.parent, table))

    def check_names(self, root, where):
        for fault in at.unnamed_controls(root):
            self.expect(False, "%s: a control without a name or role: %s" % (where, fault))

    # --- what the reader does --------------------------------------------------

    def press(self, *keys):
        self.session.key(*keys)

    def press_until_focus(self, key, predicate, what, limit=25):
        for _ in range(limit):
            f = self.focused()
            if DEBUG:
                print("focus:", at.describe(f) if f is not None else None, flush=True)
            if f is not None and predicate(f):
                return f
            before = self.focus_key()
            self.press(key)
            try:
                wait_for(lambda: self.focus_key() != before, "the focus to move on " + key, timeout=5)
            except TestFailure:
                pass  # one control only: the focus stays
        raise TestFailure("%s never reached %s" % (key, what))

    def open_menu(self, keys, item, popup=False):
        """Opens a menu by its keys and goes down to an entry with the arrow keys, as a reader does.

        A menu of the menu bar opens on its first entry; a pop-up menu opens
        on none, and the first Down goes to its first entry.
        """
        self.press(*keys)
        if popup:
            self.press("Down")
        entry = self.wait_focus(lambda f: at.role(f) in (pyatspi.ROLE_MENU_ITEM, pyatspi.ROLE_CHECK_MENU_ITEM),
                                "an entry of the menu", timeout=20)
        menu = entry.parent
        names = [at.name(c) for c in at.children(menu)]
        if item not in names:
            raise TestFailure("the menu has no %r: %r" % (item, names))
        for _ in range(len(names) + 2):
            current = self.focused()
            if current is not None and at.name(current) == item:
                self.press("Return")
                wait_for(lambda: not at.has(menu, pyatspi.STATE_SHOWING), "the menu to close", timeout=20)
                return
            before = self.focus_key()
            self.press("Down")
            wait_for(lambda: self.focus_key() != before, "the menu's next entry", timeout=10)
        raise TestFailure("the arrow keys never reached %r" % item)

    def active_window(self, prefix, timeout=30.0):
        return wait_for(lambda: (lambda w: w if w is not None and at.name(w).startswith(prefix) else None)(
            at.active_window(self.app)), "the active window %r" % prefix, timeout)

    def tab_order(self, window, where):
        """Tab goes through the window's controls top to bottom, left to right, and comes round again."""
        order = []
        for _ in range(40):
            key = self.focus_key()
            if key is None:
                raise TestFailure(where + ": nothing has the focus")
            if order and key == order[0]:
                break
            order.append(key)
            self.press("Tab")
            try:
                wait_for(lambda: self.focus_key() != key, "Tab to move on", timeout=5)
            except TestFailure:
                break
        else:
            self.expect(False, where + ": Tab never came round to the first control")
        # The first control of the round is the first in reading order; start there.
        boxes = [(k, k[2]) for k in order if k[2] is not None]
        if not boxes:
            return
        first = min(range(len(boxes)), key=lambda i: (boxes[i][1][1], boxes[i][1][0]))
        boxes = boxes[first:] + boxes[:first]
        for (a, box_a), (b, box_b) in zip(boxes, boxes[1:]):
            same_row = abs(box_a[1] - box_b[1]) <= 6
            after = box_b[1] > box_a[1] + 6 or (same_row and box_b[0] >= box_a[0])
            self.expect(after, "%s: Tab goes from %r to %r, back against the reading order (%s to %s)" %
                        (where, a[1], b[1], box_a[:2], box_b[:2]))

    def check_dialog(self, keys, item, title, popup=False):
        """Opens a window from a menu, checks its names and its Tab order, and closes it with Escape."""
        self.open_menu(keys, item, popup)
        window = self.active_window(title)
        self.check_names(window, title)
        self.tab_order(window, title)
        self.press("Escape")
        wait_for(lambda: not at.has(window, pyatspi.STATE_SHOWING), "%r to close" % title, timeout=20)
        self.active_window("Tidewell by")


def run(session, program, expect):
    at.track_focus()
    app = at.application(program.pid)
    reader = Reader(session, app, expect)
    main = at.window_named(app, "Tidewell by")
    reader.active_window("Tidewell by")
    reader.check_names(main, "main window")

    # The tree: the keyboard finds the first feed and opens it.
    tree = wait_for(lambda: reader.list_named(main, "Categories and feeds"), "the tree")
    reader.press_until_focus("Tab", reader.cell_in(tree), "the tree")
    reader.press_until_focus("Down", lambda f: at.name(f).startswith("Coastal Gazette"), "the Coastal Gazette node")
    reader.press("Return")
    items = wait_for(lambda: reader.list_named(main, "Items"), "the viewer's item list")
    rows = wait_for(lambda: (lambda r: r if len(r) == 10 else None)(at.table_rows(items)), "the ten items")
    gazette = wait_for(lambda: at.find(tree, lambda o: at.name(o).startswith("Coastal Gazette,")),
                       "the tree to count the feed's unread items")
    expect("10 unread" in at.name(gazette), "the tree says %r of the feed with ten unread items" % at.name(gazette))
    for row in rows:
        names = [at.name(c) for c in row]
        expect(len(row) == 3 and all(n.strip() for n in names), "a row without its words: %r" % names)
        expect(at.description(row[0]).startswith("Unread"), "a new item is not unread: %r" % at.description(row[0]))
        expect("Coastal Gazette" in at.description(row[0]), "a row without its feed: %r" % at.description(row[0]))
    expect(at.name(rows[0][1]).startswith("10 Dec 2026"), "the first row's date: %r" % at.name(rows[0][1]))
    reader.check_names(main, "main window with a viewer")

    # Three items read with N, the next unread item.
    reader.press_until_focus("Tab", reader.cell_in(items), "the item list")
    preview = reader.list_named(main, "Item text") or at.find(main, lambda o: at.name(o) == "Item text")
    expect(preview is not None, "the item's text has no name")
    for index in range(3):
        reader.press("n")
        title = at.name(rows[index][0])
        reader.wait_focus(lambda f, t=title: at.name(f) == t, "item %d, %r" % (index + 1, title))
        wait_for(lambda c=rows[index][0]: at.description(c).startswith("Read"), "item %d to be read" % (index + 1))
        if preview is not None:
            wait_for(lambda t=title: t in at.text_of(preview), "the text of %r" % title)
    # The third one is starred.
    reader.press("s")
    wait_for(lambda: at.name(rows[2][2]) == "Starred", "the star of the third item")
    expect(", starred," in at.description(rows[2][0]), "a starred row says %r" % at.description(rows[2][0]))

    # Delete the third one: the question is spoken, and the focus stays on the list at the next row.
    fourth = at.name(rows[3][0])
    reader.press("Delete")
    question = reader.active_window("Continue?")
    reader.check_names(question, "the delete question")
    reader.press("Return")
    reader.wait_focus(lambda f: at.name(f) == fourth, "the row after the deleted one")

    # The item menu from the keyboard: mark the feed read; the focus stays.
    reader.open_menu(("shift+F10",), "Mark All as Read", popup=True)
    wait_for(lambda: all(at.description(r[0]).startswith("Read") for r in at.table_rows(items)),
             "every row to be read")
    wait_for(lambda: at.find(tree, lambda o: at.name(o) == "Coastal Gazette"), "the tree to drop the count")
    reader.wait_focus(reader.cell_in(items), "the list after marking it read")
    # Sorting, which the mouse does on the column headers.
    reader.open_menu(("shift+F10",), "Sort by Title", popup=True)
    wait_for(lambda: at.name(at.table_rows(items)[0][0]).startswith("Beach clean-up"), "the list sorted by title")
    reader.open_menu(("shift+F10",), "Sort by Date", popup=True)
    wait_for(lambda: at.name(at.table_rows(items)[0][0]).startswith("Harbour lights"), "the list sorted by date")

    # The tree's own menu from the keyboard.
    reader.press("F6")
    reader.wait_focus(reader.cell_in(tree), "the tree again")
    reader.press("Menu", "Down")
    entry = reader.wait_focus(lambda f: at.role(f) == pyatspi.ROLE_MENU_ITEM, "the feed menu")
    menu = entry.parent
    expect("Check for New Feed Items..." in [at.name(c) for c in at.children(menu)],
           "the tree's menu for a feed is not the Feeds menu: %s" % at.describe(menu))
    reader.check_names(menu, "the feed menu")
    reader.press("Escape")
    wait_for(lambda: not at.has(menu, pyatspi.STATE_SHOWING), "the feed menu to close")

    # The search window.
    reader.press("ctrl+f")
    search = reader.active_window("Search all items")
    reader.wait_focus(lambda f: at.name(f).startswith("Words to find"), "the search box")
    session.type_text("ferry")
    reader.press("Down")
    reader.wait_focus(lambda f: at.description(f).startswith("Ferry timetable"), "the found item")
    reader.check_names(search, "the search window")
    reader.tab_order(search, "the search window")
    reader.press("Escape")
    wait_for(lambda: not at.has(search, pyatspi.STATE_SHOWING), "the search window to close")
    reader.active_window("Tidewell by")

    # Every dialog of the menus, opened and closed by keyboard.
    reader.wait_focus(reader.cell_in(tree), "the tree after the search")
    for keys, item, title in [
        (("alt+m",), "Add New Category", "Add/Edit Category"),
        (("alt+d",), "Add New Feed", "Add New Feed"),
        (("alt+d",), "Edit Feed Details", "Edit Feed Details"),
        (("alt+d",), "Move to Category...", "Move Feed"),
        (("alt+t",), "Email Settings", "Email Settings"),
        (("alt+t",), "Scheduler", "Scheduler"),
        (("alt+t",), "Application Settings", "Application Settings"),
        (("alt+t",), "Keyboard Shortcuts...", "Keyboard Shortcuts"),
        (("alt+l",), "Change Languages", "Change Language"),
        (("alt+a",), "About this software", "About"),
    ]:
        reader.check_dialog(keys, item, title)
    reader.press("F6")
    reader.wait_focus(reader.cell_in(items), "the item list")
    reader.check_dialog(("shift+F10",), "Send as Email", "Send Email", popup=True)

    # A scheduled check finds new items: the pop-up is announced as a notification.
    reader.open_menu(("alt+t",), "Execute Schedule Now")
    note = wait_for(lambda: next((w for w in at.windows(app) if at.role(w) == pyatspi.ROLE_NOTIFICATION), None),
                    "the new-items notification")
    expect("Tidewell Releases" in at.description(note) + " ".join(at.name(o) for o in at.walk(note)),
           "the notification does not name the feed: %s" % at.describe(note))
    reader.press("ctrl+shift+N")
    reader.wait_focus(lambda f: "Tidewell Releases" in at.name(f), "the pop-up's line")
    reader.check_names(note, "the new-items pop-up")
    reader.press("Return")
    wait_for(lambda: any("Tidewell Releases" in at.description(r[0])
                         for t in at.find_all(main, lambda o: at.role(o) in LIST_ROLES and at.name(o) == "Items")
                         for r in at.table_rows(t) if r), "the announced feed's items")
    reader.press("ctrl+shift+N")
    reader.wait_focus(lambda f: "Tidewell Releases" in at.name(f), "the pop-up's line again")
    reader.press("Escape")
    wait_for(lambda: not any(at.role(w) == pyatspi.ROLE_NOTIFICATION for w in at.windows(app)),
             "the pop-up to go")

    # Leaving: the confirmation is a dialog like the others; "Close Now!" ends the program.
    reader.active_window("Tidewell by")
    reader.open_menu(("alt+f",), "Exit")
    confirm = reader.active_window("Confirm Close")
    reader.check_names(confirm, "the close confirmation")
    reader.tab_order(confirm, "the close confirmation")
    reader.press_until_focus("Tab", lambda f: at.name(f) == "Close Now!", "Close Now!")
    reader.press("space")
    wait_for(lambda: program.poll() is not None, "the program to end")
