"""What the content generators share: the JSON layout of the files they write, and writing
them or checking them for drift.

    files = {path: document, ...}
    sys.exit(content_files.main(__doc__, files))   # --check compares instead of writing
"""

import argparse
import json
import pathlib
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
CONTENT = ROOT / "content"


def dump(value, indent=0):
    """JSON with short lists and small objects on one line, the rest one item a line."""
    pad = "  " * indent
    inner = "  " * (indent + 1)
    flat = json.dumps(value)
    if not isinstance(value, (dict, list)) or len(pad) + len(flat) <= 96 and "children" not in flat:
        return flat
    if isinstance(value, list):
        return "[\n" + ",\n".join(inner + dump(v, indent + 1) for v in value) + "\n" + pad + "]"
    items = [inner + json.dumps(k) + ": " + dump(v, indent + 1) for k, v in value.items()]
    return "{\n" + ",\n".join(items) + "\n" + pad + "}"


def main(doc, documents):
    """Writes each document to its path, or with --check reports the files that differ."""
    parser = argparse.ArgumentParser(description=doc.splitlines()[0])
    parser.add_argument("--check", action="store_true", help="compare instead of writing")
    args = parser.parse_args()
    stale = []
    for path, document in documents.items():
        text = dump(document) + "\n"
        if args.check:
            if not path.exists() or path.read_text() != text:
                stale.append(path)
        else:
            path.parent.mkdir(parents=True, exist_ok=True)
            path.write_text(text)
            print(f"wrote {path.relative_to(ROOT)}")
    if stale:
        for p in stale:
            print(f"out of date: {p.relative_to(ROOT)}", file=sys.stderr)
        return 1
    return 0
