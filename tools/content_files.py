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


def png(width, height, rgba):
    """An RGBA8 PNG of `rgba` (rows top first, four bytes a pixel), the same bytes each run."""
    import struct
    import zlib

    def chunk(kind, body):
        out = struct.pack(">I", len(body)) + kind + body
        return out + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)

    rows = b"".join(b"\0" + bytes(rgba[y * width * 4:(y + 1) * width * 4]) for y in range(height))
    return (b"\x89PNG\r\n\x1a\n" +
            chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))


def main(doc, documents):
    """Writes each document to its path, or with --check reports the files that differ."""
    parser = argparse.ArgumentParser(description=doc.splitlines()[0])
    parser.add_argument("--check", action="store_true", help="compare instead of writing")
    args = parser.parse_args()
    stale = []
    for path, document in documents.items():
        # Bytes (a picture) are written as they are, anything else as JSON.
        data = document if isinstance(document, bytes) else (dump(document) + "\n").encode()
        if args.check:
            if not path.exists() or path.read_bytes() != data:
                stale.append(path)
        else:
            path.parent.mkdir(parents=True, exist_ok=True)
            path.write_bytes(data)
            print(f"wrote {path.relative_to(ROOT)}")
    if stale:
        for p in stale:
            print(f"out of date: {p.relative_to(ROOT)}", file=sys.stderr)
        return 1
    return 0
