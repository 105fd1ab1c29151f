#!/usr/bin/python3
"""Tidewell as a screen reader meets it, on a private desktop.

Usage: accessibility_test.py BIN_DIR SOURCE_DIR

Every window the program shows is walked through AT-SPI: each control the
keyboard reaches must have a name and a role, the item list's rows their
title, date and read state, the tree's nodes their unread counts, and the
Tab key must go through a dialog's controls in the order they are shown.
Then a reader who has only the keyboard reads three items, stars one, deletes
one, marks the feed read, reaches the new-items pop-up and searches; every
step is checked through AT-SPI alone, as a screen reader would hear it.
"""

import sys
import tempfile

from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))

from desktop_session import DesktopSession, FeedServer, TestFailure, wait_for  # noqa: E402
import fixture  # noqa: E402

failures = []


def expect(condition, message):
    if not condition:
        failures.append(message)
        print("FAIL: " + message, flush=True)


def main():
    bin_dir, source_dir = Path(sys.argv[1]), Path(sys.argv[2])
    with tempfile.TemporaryDirectory(prefix="tidewell-a11y-") as scratch:
        session = DesktopSession(scratch)
        server = None
        try:
            session.start()
            session.use_in_this_process()
            (Path(scratch) / "serve").mkdir()
            server = FeedServer(Path(scratch) / "serve")
            env = fixture.make(scratch, source_dir, server.base, str(bin_dir / "tidewell-cli"))
            # The program's leaks are the unit tests' business; here it is stopped by its id.
            env["ASAN_OPTIONS"] = "detect_leaks=0"
            program = session.start_program([str(bin_dir / "tidewell")], env)
            import walkthrough
            walkthrough.run(session, program, expect)
        except TestFailure as failure:
            failures.append(str(failure))
            print("FAIL: " + str(failure), flush=True)
            shot = Path(scratch) / "failure.png"
            try:
                session.screenshot(shot)
                print("screen at the failure: kept as " + str(keep(shot)))
            except Exception as error:  # no screen to keep
                print("no screenshot: %s" % error)
        finally:
            session.stop()
            if server is not None:
                server.stop()
            if failures:
                print(session.log_of("tidewell")[-4000:])
    print("%d failed" % len(failures) if failures else "all checks passed")
    return 1 if failures else 0


def keep(shot):
    target = Path(tempfile.gettempdir()) / "tidewell-a11y-failure.png"
    target.write_bytes(shot.read_bytes())
    return target


if __name__ == "__main__":
    sys.exit(main())
