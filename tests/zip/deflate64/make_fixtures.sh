#!/usr/bin/env bash
# Writes the Deflate64 test inputs and a ZIP of them made by 7-Zip into OUTDIR.
# Built in a scratch folder and renamed into place, so concurrent test processes can race safely.
set -euo pipefail
out=${1:?usage: make_fixtures.sh OUTDIR}
if [ -f "$out/fixtures.zip" ]; then exit 0; fi
command -v 7zz >/dev/null || { echo "7zz not found (Debian package 7zip)" >&2; exit 1; }
mkdir -p "$(dirname "$out")"
tmp=$(mktemp -d "$out.tmp.XXXXXX")
trap 'rm -rf "$tmp"' EXIT

python3 - "$tmp" <<'PY'
import os, random, sys
d = sys.argv[1]
rng = random.Random(64)
def write(name, data):
    with open(os.path.join(d, name), "wb") as f:
        f.write(data)

# Text: a small vocabulary gives many short and medium matches, plus dynamic Huffman blocks.
words = ("tour panorama viewer scene hotspot lens orbit north south tile cube sphere "
         "light shadow node link map floor room stair door window the a of and to in").split()
lines = []
while sum(map(len, lines)) < 300_000:
    lines.append(" ".join(rng.choice(words) for _ in range(rng.randint(4, 14))) + ".\n")
write("text.txt", "".join(lines).encode())

# Mostly incompressible bytes with some text between: stored blocks inside a compressed entry.
write("random.bin", rng.randbytes(100_000) + "".join(lines[:500]).encode() + rng.randbytes(100_000))

# One long run: matches far longer than 258 bytes.
write("run.bin", b"z" + b"\x00" * 400_000 + b"end")

# Blocks repeated 60000 and 40000 bytes back: only distance codes 31 and 30 reach them.
a, c = rng.randbytes(20_000), rng.randbytes(20_000)
write("far.bin", a + rng.randbytes(40_000) + a + c + rng.randbytes(20_000) + c)
PY

(cd "$tmp" && 7zz a -tzip -mm=Deflate64 -mx=9 fixtures.zip text.txt random.bin run.bin far.bin >/dev/null)
mv -T "$tmp" "$out" 2>/dev/null || true  # another process may have won the race
