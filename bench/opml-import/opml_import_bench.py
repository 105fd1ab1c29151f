#!/usr/bin/python3
"""Subscribing: an OPML import of many local feeds, and single feed validations.

Generates N feeds in a few categories (RSS, ATOM and podcasts, a few slow ones,
some web pages that are no feed and some missing addresses), serves them from
a local HTTP server on 127.0.0.1 and times, each in a fresh application
folder, `tidewell-cli import-opml` of the whole list and `tidewell-cli
add-feed` of one feed (the feed dialog's validation followed by the store).
Peak memory comes from /usr/bin/time -v. Checks that every feed was added or
refused as it should be, and prints one table.

    /usr/bin/python3 bench/opml-import/opml_import_bench.py \
        [--cli build/rel/bin/tidewell-cli] [--sizes 100,500] [--threads 8] [--reps 5] [--adds 20]
"""

import argparse
import os
import re
import shutil
import statistics
import sys
import tempfile
import time
from xml.sax.saxutils import quoteattr

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "scheduled-check"))
import scheduled_check_bench as shared  # noqa: E402  (the server, the environment and the timed run)

SLOW_DELAY = 0.5  # seconds before a slow feed answers


def make_feeds(count):
    """i -> (kind, body, etag, last_modified) as scheduled_check_bench serves them."""
    feeds = shared.make_feeds(count, seed=5)
    for i, (kind, body, etag, modified) in list(feeds.items()):
        if i % 3 == 1:
            # The same items as an ATOM document, so both detections are timed.
            titles = re.findall(rb"<item><title>([^<]*)</title>", body)
            entries = b"".join(b"<entry><title>%s</title><id>urn:%d:%d</id></entry>" % (t, i, n)
                               for n, t in enumerate(titles))
            body = (b'<?xml version="1.0"?><feed xmlns="http://www.w3.org/2005/Atom"><title>Feed %d</title>%s</feed>'
                    % (i, entries)) if kind in ("ok", "slow") else body
        elif i % 3 == 2 and kind in ("ok", "slow"):
            body = body.replace(b'<rss version="2.0">',
                                b'<rss version="2.0" xmlns:itunes="http://www.itunes.com/dtds/podcast-1.0.dtd">')
            body = body.replace(b"<description>d</description>",
                                b"<description>d</description><itunes:summary>s</itunes:summary>", 1)
        feeds[i] = (kind, body, etag, modified)
    return feeds


def opml(urls, categories=8):
    groups = {}
    for n, url in enumerate(urls):
        groups.setdefault(n % categories, []).append(
            "<outline text=%s xmlUrl=%s/>" % (quoteattr("Feed %d" % n), quoteattr(url)))
    body = "".join("<outline text=%s>%s</outline>" % (quoteattr("Category %d" % c), "".join(lines))
                   for c, lines in sorted(groups.items()))
    return '<?xml version="1.0"?><opml version="2.0"><head><title>Bench</title></head><body>%s</body></opml>\n' % body


def fresh_home(folder, threads):
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "AppCfg.cfg"), "w", newline="\n") as out:
        out.write("[check]\nconcurrency=%d\n" % threads)
    with open(os.path.join(folder, "feeds.fdb"), "w") as out:
        out.write("<categories/>\n")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    root = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
    parser.add_argument("--cli", default=os.path.join(root, "build", "rel", "bin", "tidewell-cli"))
    parser.add_argument("--sizes", default="100,500")
    parser.add_argument("--threads", type=int, default=8)
    parser.add_argument("--reps", type=int, default=5)
    parser.add_argument("--adds", type=int, default=20, help="single add-feed runs to time")
    args = parser.parse_args()
    if not os.access(args.cli, os.X_OK):
        raise SystemExit("no tidewell-cli at %s (build the Release tree first)" % args.cli)
    shared.SLOW_DELAY[0] = SLOW_DELAY

    work = tempfile.mkdtemp(prefix="tidewell-bench-")
    env = shared.isolated_env(work)
    rows = []
    try:
        for size in [int(s) for s in args.sizes.split(",")]:
            feeds = make_feeds(size)
            server = shared.serve(feeds, shared.Counters())
            port = server.server_address[1]
            urls = ["http://127.0.0.1:%d/f/%d.xml" % (port, i) for i in range(size)]
            listing = os.path.join(work, "list-%d.opml" % size)
            with open(listing, "w") as out:
                out.write(opml(urls))
            refused_expected = sum(1 for kind, _, _, _ in feeds.values() if kind in ("broken", "missing"))
            walls, peaks = [], []
            for rep in range(args.reps):
                home = os.path.join(work, "import-%d-%d" % (size, rep))
                fresh_home(home, args.threads)
                wall, rss, out = shared.timed([args.cli, "--home", home, "import-opml", listing], env)
                lines = out.decode().splitlines()
                added = sum(1 for line in lines if line.startswith("added\t"))
                refused = sum(1 for line in lines if line.startswith("refused\t"))
                if added != size - refused_expected or refused != refused_expected:
                    raise SystemExit("import of %d feeds: %d added, %d refused; expected %d refused"
                                     % (size, added, refused, refused_expected))
                walls.append(wall)
                peaks.append(rss)
            rows.append(("import-opml", size, statistics.median(walls), min(walls), statistics.median(peaks)))
            if size == int(args.sizes.split(",")[0]):
                walls, peaks = [], []
                plain = [urls[i] for i, (kind, _, _, _) in feeds.items() if kind == "ok"]
                for rep in range(args.adds):
                    home = os.path.join(work, "add-%d" % rep)
                    fresh_home(home, args.threads)
                    wall, rss, out = shared.timed(
                        [args.cli, "--home", home, "add-feed", plain[rep % len(plain)], "--category", "Bench"], env)
                    if not re.match(rb"^[0-9A-F-]{36}\s*$", out):
                        raise SystemExit("add-feed printed %r" % out)
                    walls.append(wall)
                    peaks.append(rss)
                rows.append(("add-feed", 1, statistics.median(walls), min(walls), statistics.median(peaks)))
            server.shutdown()
            server.server_close()
    finally:
        shutil.rmtree(work, ignore_errors=True)

    print("%-12s  %5s  %12s  %10s  %12s" % ("command", "feeds", "median wall", "best", "peak RSS"))
    for command, size, wall, best, rss in rows:
        print("%-12s  %5d  %10.3f s  %8.3f s  %9.1f MB" % (command, size, wall, best, rss))
    print("downloads at once: %d ([check] concurrency); slow feeds answer after %.1f s" % (args.threads, SLOW_DELAY))


if __name__ == "__main__":
    main()
