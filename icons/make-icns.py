"""Packs PNG files into an Apple icon container: "icns", the total length, then one
(type, length, PNG bytes) chunk per image; lengths are big-endian and count their own header."""
import struct
import sys


def main(output, *images):
    chunks = b""
    for image in images:
        path, kind = image.rsplit(":", 1)
        with open(path, "rb") as source:
            data = source.read()
        chunks += kind.encode("ascii") + struct.pack(">I", len(data) + 8) + data
    with open(output, "wb") as target:
        target.write(b"icns" + struct.pack(">I", len(chunks) + 8) + chunks)


if __name__ == "__main__":
    main(*sys.argv[1:])
