#!/usr/bin/python3
"""Sync with a Tiny Tiny RSS server: the first sync of many feeds, then incremental ones.

Starts a private server (scripts/ttrss-server) in a scratch folder, gives one
user FEEDS subscriptions of ARTICLES articles each (the server fetches them
through its proxy), adds the account to a fresh application folder and times
`tidewell-cli account sync --json` as whole processes:

  - first sync: every feed and article comes in;
  - nothing changed;
  - CHANGES state changes made on the server (half read, half starred), and the
    same undone (marked unread again, unstarred: an unread mark shows only in a
    feed's unread count, so those feeds' unread lists are read);
  - CHANGES state changes made in Tidewell (half read, half starred);
  - a full comparison (--full), which reads every feed's unread list.

Each incremental run is repeated (the server is put back each time) and the
best and median are printed. Run it against a Release build:

    /usr/bin/python3 bench/sync/sync_bench.py --cli build/release/bin/tidewell-cli [--feeds 100] [--articles 100]
"""

import argparse
import json
import os
import random
import statistics
import subprocess
import sys
import tempfile
import time
import urllib.request
import uuid

HERE = os.path.dirname(os.path.abspath(__file__))
SCRIPT = os.path.join(HERE, "..", "..", "scripts", "ttrss-server")
PYTHON = "/usr/bin/python3"


class Api:
    """The server's JSON API as the 'phone' that makes the server-side changes."""

    def __init__(self, url, user, password):
        self.url = url + "api/"
        self.sid = self.call({"op": "login", "user": user, "password": password})["session_id"]

    def call(self, body):
        if hasattr(self, "sid"):
            body = dict(body, sid=self.sid)
        request = urllib.request.Request(self.url, data=json.dumps(body).encode(),
                                         headers={"User-Agent": "sync-bench"})
        with urllib.request.urlopen(request, timeout=300) as answer:
            reply = json.load(answer)
        if reply["status"] != 0:
            raise RuntimeError("%s: %s" % (body["op"], reply))
        return reply["content"]

    def headlines(self, feed, view_mode="all_articles"):
        out, skip = [], 0
        while True:
            page = self.call({"op": "getHeadlines", "feed_id": feed, "view_mode": view_mode, "limit": 200,
                              "skip": skip, "order_by": "date_reverse"})
            out += page
            if len(page) < 200:
                return out
            skip += 200


def write_feed(folder, name, articles, tag):
    items = []
    for i in range(articles):
        items.append("<item><title>%s article %d</title><link>http://example.invalid/%s/%s/%d</link>"
                     "<pubDate>Mon, %02d Nov 2026 %02d:%02d:00 GMT</pubDate><description>&lt;p&gt;Article %d of "
                     "%s, with some text to carry.&lt;/p&gt;</description></item>"
                     % (name, i, tag, name, i, 1 + i % 28, i % 24, i % 60, i, name))
    path = os.path.join(folder, name)
    with open(path + ".tmp", "w") as f:
        f.write("<?xml version='1.0'?><rss version='2.0'><channel><title>%s</title>%s</channel></rss>"
                % (name, "".join(items)))
    os.replace(path + ".tmp", path)


def timed(command, stdin=None):
    started = time.monotonic()
    result = subprocess.run(command, input=stdin, capture_output=True, text=True)
    elapsed = time.monotonic() - started
    if result.returncode != 0:
        raise RuntimeError("%s failed: %s" % (" ".join(command), result.stderr))
    return elapsed, result.stdout


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cli", required=True)
    parser.add_argument("--feeds", type=int, default=100)
    parser.add_argument("--articles", type=int, default=100)
    parser.add_argument("--changes", type=int, default=50)
    parser.add_argument("--runs", type=int, default=5)
    args = parser.parse_args()
    print("load average before: %.2f %.2f %.2f" % os.getloadavg())
    rnd = random.Random(29)
    scratch = tempfile.mkdtemp(prefix="sync-bench-")
    server_dir = os.path.join(scratch, "server")
    home = os.path.join(scratch, "home")
    subprocess.run([PYTHON, SCRIPT, "start", server_dir], check=True, stdout=subprocess.DEVNULL)
    try:
        state = json.load(open(os.path.join(server_dir, "server.json")))
        subprocess.run([PYTHON, SCRIPT, "adduser", server_dir, "bench", "bench-pw"], check=True)
        api = Api(state["url"], "bench", "bench-pw")
        tag = uuid.uuid4().hex
        started = time.monotonic()
        for f in range(args.feeds):
            name = "feed%03d-%s.xml" % (f, tag[:8])
            write_feed(state["feeds_dir"], name, args.articles, tag)
            api.call({"op": "subscribeToFeed", "feed_url": state["feed_base"] + name})
        subprocess.run([PYTHON, SCRIPT, "update", server_dir], check=True)
        feeds = api.call({"op": "getFeeds", "cat_id": -3})
        total = len(api.headlines(-4))
        print("server: %d feeds, %d articles, ready in %.1f s" % (len(feeds), total, time.monotonic() - started))
        if total != args.feeds * args.articles:
            raise RuntimeError("the server holds %d articles, not %d" % (total, args.feeds * args.articles))

        cli = [args.cli, "--home", home]
        timed(cli + ["account", "add", "ttrss", state["url"], "--user", "bench", "--password-stdin", "--name",
                     "bench"], stdin="bench-pw\n")
        sync = cli + ["account", "sync", "bench", "--json"]
        rows = []
        first, out = timed(sync)
        report = json.loads(out)
        rows.append(("first sync (%d feeds x %d articles)" % (args.feeds, args.articles), [first],
                     "%d new items" % report["new_items"]))

        samples = [timed(sync)[0] for _ in range(args.runs)]
        rows.append(("incremental, nothing changed", samples, ""))

        ids = [h["id"] for h in api.headlines(-4)]
        half = args.changes // 2
        samples, undone = [], []
        for _ in range(args.runs):
            chosen = rnd.sample(ids, args.changes)
            read, starred = chosen[:half], chosen[half:]
            api.call({"op": "updateArticle", "article_ids": ",".join(map(str, read)), "mode": 0, "field": 2})
            api.call({"op": "updateArticle", "article_ids": ",".join(map(str, starred)), "mode": 1, "field": 0})
            elapsed, out = timed(sync)
            got = json.loads(out)["received"]
            if got["read"] != len(read) or got["starred"] != len(starred):
                raise RuntimeError("received %s" % got)
            samples.append(elapsed)
            # Back as it was: marked unread and unstarred on the server, which
            # shows only in the feeds' counts (their unread lists are read).
            api.call({"op": "updateArticle", "article_ids": ",".join(map(str, read)), "mode": 1, "field": 2})
            api.call({"op": "updateArticle", "article_ids": ",".join(map(str, starred)), "mode": 0, "field": 0})
            elapsed, out = timed(sync)
            got = json.loads(out)["received"]
            if got["unread"] != len(read) or got["unstarred"] != len(starred):
                raise RuntimeError("received %s" % got)
            undone.append(elapsed)
        rows.append(("incremental, %d changes on the server (read, starred)" % args.changes, samples, ""))
        rows.append(("incremental, %d changes on the server (unread, unstarred)" % args.changes, undone, ""))

        listing = json.loads(timed(cli + ["list", "--json"])[1])
        local_feeds = [f["id"] for c in listing["categories"] for f in c["feeds"] if f.get("account") == "bench"]
        samples = []
        for _ in range(args.runs):
            marks = []
            for _ in range(args.changes):
                feed = rnd.choice(local_feeds)
                items = [json.loads(line) for line in timed(cli + ["items", feed])[1].splitlines()]
                marks.append((feed, rnd.choice(items)["id"]))
            for n, (feed, item) in enumerate(marks):
                timed(cli + (["mark-read", feed, item] if n < half else ["star", feed, item]))
            elapsed, out = timed(sync)
            sent = json.loads(out)["sent"]
            if sent["read"] + sent["starred"] == 0:
                raise RuntimeError("sent %s" % sent)
            samples.append(elapsed)
            for n, (feed, item) in enumerate(marks):
                timed(cli + (["mark-unread", feed, item] if n < half else ["star", "--off", feed, item]))
            timed(sync)
        rows.append(("incremental, %d changes made in Tidewell" % args.changes, samples, ""))

        samples = [timed(sync[:-1] + ["--full", "--json"])[0] for _ in range(args.runs)]
        rows.append(("full comparison (--full)", samples, ""))

        print("%-58s %9s %9s  %s" % ("", "best s", "median s", ""))
        print("load average after: %.2f %.2f %.2f" % os.getloadavg())
        for name, values, note in rows:
            print("%-58s %9.2f %9.2f  %s" % (name, min(values), statistics.median(values), note))
    finally:
        subprocess.run([PYTHON, SCRIPT, "stop", server_dir])


if __name__ == "__main__":
    main()
