"""An application folder with three local feeds, as the accessibility test needs it."""

import shutil
import subprocess

from pathlib import Path

GAZETTE_ID = "5A7C2E10-3B4D-4E5F-8A9B-0C1D2E3F4A5B"
NOTICES_ID = "6B8D3F21-4C5E-4F60-9BAC-1D2E3F4A5B6C"
RELEASES_ID = "AFC17365-8092-43A4-DFE0-5B6C7D8E9FA0"

NOTICES = """<?xml version="1.0" encoding="UTF-8"?>
<rss version="2.0"><channel><title>Harbour Office Notices</title><link>http://127.0.0.1/</link>
<description>Notices</description>
<item><title>Berth 4 closed for dredging</title><link>http://127.0.0.1/notices/1</link>
<pubDate>Thu, 10 Dec 2026 09:00:00 GMT</pubDate><description>Berth 4 is closed until Friday.</description></item>
<item><title>Winter mooring fees</title><link>http://127.0.0.1/notices/2</link>
<pubDate>Wed, 09 Dec 2026 09:00:00 GMT</pubDate><description>The fees for the winter are unchanged.</description></item>
</channel></rss>
"""

RELEASES = """<?xml version="1.0" encoding="UTF-8"?>
<feed xmlns="http://www.w3.org/2005/Atom"><title>Tidewell Releases</title><id>urn:tidewell:releases</id>
<updated>2026-12-10T10:00:00Z</updated>
<entry><title>Tidewell 1.1 released</title><id>urn:tidewell:1.1</id><link href="http://127.0.0.1/releases/1.1"/>
<updated>2026-12-10T10:00:00Z</updated><summary>Keyboard shortcuts of your own.</summary></entry>
<entry><title>Tidewell 1.0.1 released</title><id>urn:tidewell:1.0.1</id><link href="http://127.0.0.1/releases/1.0.1"/>
<updated>2026-12-01T10:00:00Z</updated><summary>Fixes.</summary></entry>
</feed>
"""


def make(scratch, source_dir, base, cli):
    """Writes the served feeds, the application folder and the per-user store; returns the environment."""
    scratch = Path(scratch)
    serve = scratch / "serve"
    home = scratch / "home"
    settings = scratch / "settings"
    for folder in (serve, home, settings):
        folder.mkdir(parents=True, exist_ok=True)
    shutil.copy(Path(source_dir) / "tests/data/ui/feeds/coastal-gazette.xml", serve / "coastal-gazette.xml")
    (serve / "harbour-notices.xml").write_text(NOTICES)
    (serve / "releases.xml").write_text(RELEASES)
    (home / "feeds.fdb").write_text(
        '<categories><category name="Local News">'
        '<feed name="Coastal Gazette" type="0" id="%s">%s/coastal-gazette.xml</feed>'
        '<feed name="Harbour Office Notices" type="0" id="%s">%s/harbour-notices.xml</feed></category>'
        '<category name="Technology"><feed name="Tidewell Releases" type="1" id="%s">%s/releases.xml</feed>'
        "</category></categories>" % (GAZETTE_ID, base, NOTICES_ID, base, RELEASES_ID, base))
    # Not a first run: no language question, no help page, no splash.
    (settings / "user.ini").write_text("[Settings]\nLanguage=English\nshowHelp=0\n")
    (settings / "machine.ini").write_text("[Settings]\nchkSplash=1\n")
    env = {"TIDEWELL_HOME": str(home), "TIDEWELL_SETTINGS_DIR": str(settings)}

    def config(*args):
        subprocess.run([cli] + list(args), env=dict(env, QT_QPA_PLATFORM="offscreen"), check=True,
                       capture_output=True)

    # The releases feed is on the schedule: its first check finds two new items.
    (home / "AppCfg.cfg").write_text(
        "[app]\nconfirm=1\npics=0\n[schdl]\nena=0\nfrq=-1\nalr=1\nsnd=0\n"
        "s_1=1\x05%s\x05%s/releases.xml\x05Tidewell Releases\n" % (RELEASES_ID, base))
    config("email", "set", "--server", "127.0.0.1", "--port", "2525", "--security", "none", "--from-name",
           "Reader", "--from-email", "reader@example.org")
    return env
