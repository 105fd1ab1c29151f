"""A private desktop for testing Tidewell the way a screen-reader user meets it.

Everything a test needs runs under its own process ids and is stopped by
them: an X server (Xvfb), a session bus that activates nothing by itself,
the accessibility bus (at-spi2-core's launcher, with its own bus and
registry as its children), a window manager (openbox), the feed server (a
thread of this process, on 127.0.0.1 only) and the program.
"""

import http.server
import os
import signal
import subprocess
import threading
import time

from pathlib import Path


class TestFailure(AssertionError):
    pass


# Run before each look at a condition (the accessibility client's events).
POLL_HOOKS = []


def wait_for(condition, what, timeout=60.0, interval=0.05):
    """Polls condition until it gives a true value, at most timeout seconds."""
    deadline = time.monotonic() + timeout
    while True:
        for hook in POLL_HOOKS:
            hook()
        value = condition()
        if value:
            return value
        if time.monotonic() > deadline:
            raise TestFailure("gave up waiting for " + what)
        time.sleep(interval)


def _children_of(pid):
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            stat = Path("/proc", entry, "stat").read_text()
        except OSError:
            continue
        # The command name may hold blanks and brackets: the fields follow its last ")".
        fields = stat[stat.rfind(")") + 2:].split()
        if len(fields) > 1 and int(fields[1]) == pid:
            found.append(int(entry))
    return found


def _descendants(pid):
    out = []
    for child in _children_of(pid):
        out.extend(_descendants(child))
        out.append(child)
    return out


def _alive(pid):
    try:
        state = Path("/proc", str(pid), "stat").read_text()
    except OSError:
        return False
    return state[state.rfind(")") + 2:].split()[0] != "Z"


class FeedServer:
    """Serves the files of a folder on 127.0.0.1; "IMAGE_BASE" in a feed becomes its own address."""

    def __init__(self, folder):
        root = Path(folder)

        class Handler(http.server.BaseHTTPRequestHandler):
            def do_GET(self):
                path = root / os.path.basename(self.path.split("?")[0])
                if not path.is_file():
                    self.send_error(404)
                    return
                body = path.read_bytes()
                kind = "application/octet-stream"
                if path.suffix == ".xml":
                    body = body.replace(b"IMAGE_BASE", ("http://127.0.0.1:%d" % self.server.server_address[1]).encode())
                    kind = "application/rss+xml; charset=utf-8"
                elif path.suffix == ".png":
                    kind = "image/png"
                self.send_response(200)
                self.send_header("Content-Type", kind)
                self.send_header("Content-Length", str(len(body)))
                self.end_headers()
                self.wfile.write(body)

            def log_message(self, *args):
                pass

        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        self.base = "http://127.0.0.1:%d" % self.server.server_address[1]
        self.thread = threading.Thread(target=self.server.serve_forever, daemon=True)
        self.thread.start()

    def stop(self):
        self.server.shutdown()
        self.server.server_close()


class DesktopSession:
    def __init__(self, scratch):
        self.scratch = Path(scratch)
        self.logs = self.scratch / "logs"
        self.logs.mkdir(parents=True, exist_ok=True)
        self.started = []  # (name, Popen), in the order started
        self.a11y_address = None
        self.env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "DBUS_SESSION_BUS_ADDRESS",
                                                                       "AT_SPI_BUS_ADDRESS", "QT_QPA_PLATFORM",
                                                                       "WAYLAND_DISPLAY")}
        self.env["XDG_RUNTIME_DIR"] = str(self.scratch)

    def _start(self, name, argv, **kwargs):
        log = open(self.logs / (name + ".log"), "wb")
        kwargs.setdefault("stdout", log)
        process = subprocess.Popen(argv, env=kwargs.pop("env", self.env), stderr=log, stdin=subprocess.DEVNULL,
                                   **kwargs)
        self.started.append((name, process))
        return process

    def start(self):
        self._start_x()
        self._start_session_bus()
        self._start_accessibility_bus()
        self._start_window_manager()
        return self

    def _start_x(self):
        read_end, write_end = os.pipe()
        self._start("xvfb", ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x800x24", "-nolisten", "tcp"],
                    pass_fds=(write_end,))
        os.close(write_end)
        with os.fdopen(read_end) as pipe:
            display = pipe.readline().strip()
        if not display:
            raise TestFailure("Xvfb did not start: " + (self.logs / "xvfb.log").read_text())
        self.env["DISPLAY"] = ":" + display

    def _start_session_bus(self):
        # No service directories: nothing starts on this bus unless the test starts it.
        config = self.scratch / "session-bus.conf"
        config.write_text(
            '<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"\n'
            ' "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">\n'
            "<busconfig><type>session</type><listen>unix:dir=%s</listen><auth>EXTERNAL</auth>"
            '<policy context="default"><allow send_destination="*" eavesdrop="true"/><allow eavesdrop="true"/>'
            '<allow own="*"/></policy></busconfig>\n' % self.scratch)
        bus = self._start("session-bus", ["dbus-daemon", "--config-file", str(config), "--nofork", "--print-address"],
                          stdout=subprocess.PIPE)
        address = bus.stdout.readline().decode().strip()
        if not address:
            raise TestFailure("the session bus did not start: " + (self.logs / "session-bus.log").read_text())
        self.env["DBUS_SESSION_BUS_ADDRESS"] = address

    def _bus(self, address):
        from gi.repository import Gio
        flags = Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION
        return Gio.DBusConnection.new_for_address_sync(address, flags, None, None)

    def _start_accessibility_bus(self):
        from gi.repository import GLib
        # The launcher keeps "screen reader on" in GSettings: in memory here,
        # there being no settings service on this bus.
        self._start("at-spi-bus", ["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"],
                    env=dict(self.env, GSETTINGS_BACKEND="memory"))
        bus = self._bus(self.env["DBUS_SESSION_BUS_ADDRESS"])

        def has_owner():
            reply = bus.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                  "NameHasOwner", GLib.Variant("(s)", ("org.a11y.Bus",)), None, 0, -1, None)
            return reply.unpack()[0]

        wait_for(has_owner, "the accessibility bus")
        # What a screen reader says when it starts: the toolkits switch their bridges on.
        for prop in ("IsEnabled", "ScreenReaderEnabled"):
            bus.call_sync("org.a11y.Bus", "/org/a11y/bus", "org.freedesktop.DBus.Properties", "Set",
                          GLib.Variant("(ssv)", ("org.a11y.Status", prop, GLib.Variant("b", True))), None, 0, -1, None)
        # For this process's client only: a program given the address in its
        # environment (Qt 6.4) connects before it listens and never registers.
        self.a11y_address = bus.call_sync("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress", None, None,
                                          0, -1, None).unpack()[0]
        bus.close_sync(None)
        # The registry runs before any program starts, as on a desktop.
        a11y = self._bus(self.a11y_address)
        a11y.call_sync("org.a11y.atspi.Registry", "/org/a11y/atspi/accessible/root", "org.freedesktop.DBus.Properties",
                       "Get", GLib.Variant("(ss)", ("org.a11y.atspi.Accessible", "ChildCount")), None, 0, -1, None)
        a11y.close_sync(None)

    def _start_window_manager(self):
        self._start("openbox", ["openbox", "--sm-disable"])

        def managed():
            out = subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], env=self.env, capture_output=True,
                                 text=True)
            return "window id" in out.stdout

        wait_for(managed, "the window manager")

    def use_in_this_process(self):
        """The accessibility client of this process talks to this desktop (before pyatspi is imported)."""
        for key in ("DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "XDG_RUNTIME_DIR"):
            os.environ[key] = self.env[key]
        os.environ["AT_SPI_BUS_ADDRESS"] = self.a11y_address

    def start_program(self, argv, extra_env, name="tidewell"):
        env = dict(self.env)
        env.update(extra_env)
        return self._start(name, argv, env=env)

    def key(self, *keys):
        """Keys through the X server's test extension, as a keyboard types them."""
        subprocess.run(["xdotool", "key", "--delay", "40"] + list(keys), env=self.env, check=True)

    def type_text(self, text):
        subprocess.run(["xdotool", "type", "--delay", "40", text], env=self.env, check=True)

    def screenshot(self, path):
        subprocess.run(["import", "-window", "root", str(path)], env=self.env, check=True)

    def log_of(self, name):
        path = self.logs / (name + ".log")
        return path.read_text(errors="replace") if path.exists() else ""

    def stop(self):
        """Stops what was started, the last first, and before each what it started in turn, by process id.

        Children go before their parents, so that each parent is still there
        to collect them.
        """
        for _name, process in reversed(self.started):
            for pid in _descendants(process.pid):
                _terminate(pid)
            try:
                process.terminate()
                process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()
        self.started.clear()


def _terminate(pid):
    try:
        os.kill(pid, signal.SIGTERM)
    except ProcessLookupError:
        return
    deadline = time.monotonic() + 10
    while _alive(pid) and time.monotonic() < deadline:
        time.sleep(0.05)
    if _alive(pid):
        os.kill(pid, signal.SIGKILL)
    # Collected by its parent, which is still running.
    deadline = time.monotonic() + 5
    while Path("/proc", str(pid)).exists() and time.monotonic() < deadline:
        time.sleep(0.05)
