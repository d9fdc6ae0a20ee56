#!/usr/bin/env python3
"""Finishes the page in OUT after Emscripten wrote index.html/.js/.wasm/.data there: copies the
manifest, the icons and the fonts fetched on demand beside it, and writes the service worker
(sw.js) with the build's name, a hash of every file it keeps, so a changed file is a new build.

    build_page.py WEB_SRC OUT [--on-demand SRC@NAME ...]

Run by the link of the page (src/app/CMakeLists.txt); run it again on OUT after changing a file
there by hand (the browser test does, to deploy a second build)."""
import argparse
import hashlib
import json
import shutil
import sys
from pathlib import Path

# What the page needs to start and to be installed; the service worker keeps all of it.
PAGE = ["index.html", "index.js", "index.wasm", "index.data", "manifest.webmanifest"]


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("web_src", type=Path, help="src/app/web")
    ap.add_argument("out", type=Path, help="the page's folder")
    ap.add_argument("--on-demand", action="append", default=[], metavar="SRC@NAME",
                    help="a file the page fetches only when it needs it, copied to OUT/NAME")
    args = ap.parse_args()
    src, out = args.web_src, args.out

    shutil.copyfile(src / "manifest.webmanifest", out / "manifest.webmanifest")
    (out / "icons").mkdir(exist_ok=True)
    icons = sorted(p.name for p in (src / "icons").glob("*.png"))
    for name in icons:
        shutil.copyfile(src / "icons" / name, out / "icons" / name)
    for spec in args.on_demand:
        file, _, name = spec.partition("@")
        if not name:
            sys.exit(f"build_page.py: --on-demand {spec}: expected SRC@NAME")
        (out / name).parent.mkdir(parents=True, exist_ok=True)
        shutil.copyfile(file, out / name)

    kept = PAGE + [f"icons/{n}" for n in icons]
    digest = hashlib.sha256()
    for name in kept:
        path = out / name
        if not path.is_file():
            sys.exit(f"build_page.py: {path} is missing")
        digest.update(name.encode() + b"\0" + hashlib.sha256(path.read_bytes()).digest())
    build = digest.hexdigest()[:16]
    worker = (src / "sw.js").read_text()
    for marker in ("'@BUILD@'", "@FILES@"):
        if marker not in worker:
            sys.exit(f"build_page.py: {src / 'sw.js'} lacks its marker {marker}")
    worker = worker.replace("'@BUILD@'", json.dumps(build)).replace("@FILES@", json.dumps(kept))
    (out / "sw.js").write_text(worker)
    print(f"build_page.py: build {build}, {len(kept)} files kept by the service worker")


if __name__ == "__main__":
    main()
