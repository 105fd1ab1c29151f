#!/usr/bin/python3
"""Items parsed against items stored at a feed's first check, over a folder of real feeds.

Serves every file of the folder (default: the shared corpus) from a local HTTP server on 127.0.0.1,
subscribes each one that `tidewell-cli add-feed` accepts in a fresh application folder, runs
`tidewell-cli check` once and counts what `tidewell-cli items` lists, next to what
`tidewell-cli parse` finds in the same document. Prints one line per feed that lost items and the totals.

    /usr/bin/python3 bench/corpus-first-check/corpus_first_check.py \
        [--cli build/release/bin/tidewell-cli] [--corpus ../shared/corpus/feeds] [--all]
"""

import argparse
import json
import http.server
import os
import subprocess
import sys
import tempfile
import threading


def serve(root):
    class Handler(http.server.BaseHTTPRequestHandler):
        def do_GET(self):
            path = os.path.join(root, os.path.basename(self.path.split("?")[0]))
            if not os.path.isfile(path):
                self.send_error(404)
                return
            with open(path, "rb") as f:
                body = f.read()
            self.send_response(200)
            self.send_header("Content-Type", "application/xml")
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)

        def log_message(self, *args):
            pass

    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


def identity(row):
    """Items of one document that are one item: the same link, else the same guid, else the same content."""
    if row["id"]:
        return ("link", row["id"])
    if row.get("guid"):
        return ("guid", row["guid"])
    return ("content", row["title"], row["datekey"], row["content"] or row["description"])


def run(cli, home, *args):
    env = dict(os.environ, TIDEWELL_HOME=home, QT_QPA_PLATFORM="offscreen")
    return subprocess.run([cli, *args], env=env, capture_output=True, text=True, timeout=120)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser()
    parser.add_argument("--cli", default=os.path.join(here, "../../build/release/bin/tidewell-cli"))
    parser.add_argument("--corpus", default=os.path.join(here, "../../../shared/corpus/feeds"))
    parser.add_argument("--all", action="store_true", help="print every feed, not only those that lost items")
    args = parser.parse_args()
    corpus = os.path.abspath(args.corpus)
    server = serve(corpus)
    port = server.server_address[1]
    parsed_total = distinct_total = stored_total = feeds = 0
    with tempfile.TemporaryDirectory() as scratch:
        for name in sorted(os.listdir(corpus)):
            path = os.path.join(corpus, name)
            if not os.path.isfile(path) or name.startswith("LICENSE") or name.endswith((".txt", "README")):
                continue
            parsed = run(args.cli, scratch, "parse", "--type", "auto", "--base", "http://127.0.0.1/", path)
            if parsed.returncode != 0:
                continue
            rows = [json.loads(line) for line in parsed.stdout.splitlines() if line.startswith("{")]
            count = len(rows)
            distinct = len({identity(r) for r in rows})
            home = os.path.join(scratch, name)
            os.makedirs(home)
            added = run(args.cli, home, "add-feed", "http://127.0.0.1:%d/%s" % (port, name), "--category", "Corpus")
            if added.returncode != 0:
                continue
            feed_id = added.stdout.strip().splitlines()[-1].strip()
            run(args.cli, home, "check", feed_id)
            items = run(args.cli, home, "items", feed_id)
            stored = sum(1 for line in items.stdout.splitlines() if line.startswith("{"))
            feeds += 1
            parsed_total += count
            distinct_total += distinct
            stored_total += stored
            if args.all or stored != count:
                print("%-45s parsed %5d  distinct %5d  stored %5d" % (name, count, distinct, stored))
    server.shutdown()
    print("%d feeds: %d items parsed (%d distinct), %d stored at the first check (%d distinct items lost)"
          % (feeds, parsed_total, distinct_total, stored_total, distinct_total - stored_total))


if __name__ == "__main__":
    sys.exit(main())
