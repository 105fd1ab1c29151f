#!/usr/bin/python3
"""The test server behaves as the sync tests expect: ttrss_server_check.py SCRIPT DIR

A fresh user logs in through the JSON API, subscribes a feed served through the
proxy, and the server fetches it again at once when asked (its feed cache must
not answer with an older copy); a session answers only the User-Agent it was
opened with.
"""
import json
import os
import subprocess
import sys
import urllib.request
import uuid

script, folder = sys.argv[1], sys.argv[2]
state = json.load(open(os.path.join(folder, "server.json")))
api = state["url"] + "api/"
agent = "tidewell-server-check"


def call(body, user_agent=agent):
    request = urllib.request.Request(api, data=json.dumps(body).encode(), headers={"User-Agent": user_agent})
    with urllib.request.urlopen(request, timeout=30) as answer:
        return json.load(answer)


def write_feed(name, count, tag):
    items = "".join("<item><title>%s %d</title><link>http://example.invalid/%s/%d</link><guid>%s-%d</guid>"
                    "</item>" % (tag, i, tag, i, tag, i) for i in range(count))
    path = os.path.join(state["feeds_dir"], name)
    with open(path + ".tmp", "w") as f:
        f.write("<?xml version='1.0'?><rss version='2.0'><channel><title>Check</title>%s</channel></rss>" % items)
    os.replace(path + ".tmp", path)


def expect(condition, what):
    if not condition:
        print("FAILED: " + what, file=sys.stderr)
        sys.exit(1)


login = "check-" + uuid.uuid4().hex[:8]
subprocess.run([script, "adduser", folder, login, "secret"], check=True)
answer = call({"op": "login", "user": login, "password": "secret"})
expect(answer["status"] == 0, "login: %s" % answer)
sid = answer["content"]["session_id"]

tag = uuid.uuid4().hex
name = tag + ".xml"
write_feed(name, 3, tag)
answer = call({"op": "subscribeToFeed", "sid": sid, "feed_url": state["feed_base"] + name})
expect(answer["content"]["status"]["code"] == 1, "subscribe: %s" % answer)
feed = answer["content"]["status"]["feed_id"]
for count in (3, 4):
    write_feed(name, count, tag)
    call({"op": "updateFeed", "sid": sid, "feed_id": feed})
    answer = call({"op": "getHeadlines", "sid": sid, "feed_id": feed})
    expect(len(answer["content"]) == count, "%d headlines after an update: %s" % (count, answer))

answer = call({"op": "getFeeds", "sid": sid, "cat_id": -3}, user_agent="another agent")
expect(answer["content"].get("error") == "NOT_LOGGED_IN", "a session bound to its User-Agent: %s" % answer)
print("ok")
