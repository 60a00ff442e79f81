#!/usr/bin/env python3
"""A promotion server of one's own: writes a sample promotion tree and serves it on 127.0.0.1.

    python3 tools/promo_server.py [--port 8765] [--dir build/promo-tree] [--write-only]

then, in another shell:

    scripts/play --promo-url http://127.0.0.1:8765 --geo-url http://127.0.0.1:8765

The tree has the layout the game's promotion downloader reads:

  /inst/inst_links.html           eight store links, one per full-screen picture
  /inst/1.jpg .. /inst/8.jpg      the full-screen pictures (also under /potrait/inst/)
  /<package id>/links.html        this game's list of other games (native ids)
  /<part 2>/<part 1>.html         a game's page: its store link, then its name
  /<part 2>/<part 1>.jpg          its icon
  /1.html .. /5.html              more-games links
  /prouser.html                   the hidden unlock's text ("sniper-unlock")
  /json/ and /json                a geo reply (country "Germany")

Pictures come from tools/promo_pictures.py (PNG bytes under the .jpg names; the game reads
either). The tree is written once and reused; --fresh writes it again. Only 127.0.0.1 is
listened on.
"""
import argparse
import functools
import http.server
import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import promo_pictures  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
CONFIG = json.load(open(os.path.join(ROOT, "content", "promotion.json")))
PACKAGE = CONFIG["package_id"]
STORE = "https://play.google.com/store/apps/details?id="

# (native id, display name); the id's part 2 is the folder, part 1 the file name.
GAMES = [
    ("mountain-shooter-studio", "Mountain Shooter"),
    ("desert-ops-studio", "Desert Ops"),
    ("city-hunter-studio", "City Hunter"),
    ("coast-guard-studio", "Coast Guard"),
    ("night-sniper-studio", "Night Sniper"),
    ("jungle-strike-studio", "Jungle Strike"),
]
INST_GAMES = ["mountain.shooter", "desert.ops", "city.hunter", "coast.guard", "night.sniper",
              "jungle.strike", "arctic.sniper", "canyon.raid"]
UNLOCK = "sniper-unlock"


def cut(native_id):
    first = native_id.find("-")
    second = native_id.find("-", first + 1) if first >= 0 else -1
    if second < 0:
        return native_id, ""
    rest = native_id[second + 1:]
    r1 = rest.find("-")
    r2 = rest.find("-", r1 + 1) if r1 >= 0 else -1
    return native_id[:second], rest if r2 < 0 else rest[:r2]


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    mode = "wb" if isinstance(data, bytes) else "w"
    with open(path, mode) as f:
        f.write(data)


def write_tree(top):
    links = ",\n".join(STORE + "com.sniperstudio." + g for g in INST_GAMES) + "\n"
    for folder in ("inst", os.path.join("potrait", "inst")):
        write(os.path.join(top, folder, "inst_links.html"), links)
    for n in range(1, 9):
        path = os.path.join(top, "inst", f"{n}.jpg")
        promo_pictures.write(path, promo_pictures.interstitial(n - 1))
        with open(path, "rb") as f:
            write(os.path.join(top, "potrait", "inst", f"{n}.jpg"), f.read())
    write(os.path.join(top, PACKAGE, "links.html"), ",".join(g for g, _ in GAMES) + "\n")
    for look, (native_id, name) in enumerate(GAMES):
        part1, part2 = cut(native_id)
        package = "com.sniperstudio." + part1.replace("-", ".")
        write(os.path.join(top, part2, part1 + ".html"), f"{STORE}{package},{name}\n")
        promo_pictures.write(os.path.join(top, part2, part1 + ".jpg"), promo_pictures.icon(look))
    for n in range(1, 6):
        write(os.path.join(top, f"{n}.html"),
              "https://play.google.com/store/apps/developer?id=" + CONFIG["developer"] + "\n")
    write(os.path.join(top, "prouser.html"), UNLOCK + "\n")
    # The first service's reply has the country name as its fifth piece, the second's as
    # its seventh (the game cuts them at commas, colons and quotes).
    write(os.path.join(top, "json", "index.html"), '{"countryCode":"DE","country":"Germany","status":"success"}')
    write(os.path.join(top, "json.html"), '{"ip":"127.0.0.1","country_code":"DE","country_name":"Germany"}')
    write(os.path.join(top, ".complete"), "")


class Handler(http.server.SimpleHTTPRequestHandler):
    def do_GET(self):
        if self.path == "/json":  # the second geo service asks without the slash
            self.path = "/json.html"
        super().do_GET()

    def log_message(self, fmt, *args):
        sys.stderr.write("promo server: " + fmt % args + "\n")


def main():
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("--port", type=int, default=8765)
    p.add_argument("--dir", default=os.path.join(ROOT, "build", "promo-tree"))
    p.add_argument("--fresh", action="store_true", help="write the tree again")
    p.add_argument("--write-only", action="store_true", help="write the tree and stop")
    a = p.parse_args()
    if a.fresh or not os.path.exists(os.path.join(a.dir, ".complete")):
        print("writing the sample promotion tree in", a.dir, flush=True)
        write_tree(a.dir)
    if a.write_only:
        return
    server = http.server.ThreadingHTTPServer(("127.0.0.1", a.port),
                                             functools.partial(Handler, directory=a.dir))
    url = f"http://127.0.0.1:{server.server_address[1]}"
    print(f"serving {a.dir} at {url}\n  scripts/play --promo-url {url} --geo-url {url}", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
