#!/usr/bin/env python3
"""Times package extraction against unzip, 7-Zip and bsdtar on the same packages, in one run.

Builds two packages (not kept in the repository): a tour-like package of about 300 MB (thousands
of deflated text files, incompressible JPEG-like tiles of 20-200 KB, two media files of about
30 MB) and a package of 20,000 tiny entries. Each extractor runs several times into a fresh
folder with the package in the page cache; the table gives median wall time, the ratio of each
peer's median to ours (above 1: we are faster) and the median peak resident set.

usage: bench/extract/run.py [--tool build/src/testtool/orbelune-testtool] [--runs 5] [--work DIR]
"""
import argparse
import random
import re
import shutil
import statistics
import subprocess
import sys
import time
import zipfile
from pathlib import Path

MiB = 1024 * 1024
WORDS = ("panorama visite scene hotspot vue salle jardin entree escalier cuisine lumiere "
         "tile level pitch yaw fov image media audio video script style index project").split()


def text_blob(rng, size):
    words = []
    length = 0
    while length < size:
        word = rng.choice(WORDS)
        words.append(word)
        length += len(word) + 1
    return " ".join(words)[:size].encode()


def jpeg_like(rng, size):
    # JPEG markers around incompressible bytes: deflate can do nothing with them either.
    return b"\xff\xd8\xff\xe0\x00\x10JFIF\x00" + rng.randbytes(size - 13) + b"\xff\xd9"


def build_tour(path):
    rng = random.Random(1)
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED, compresslevel=6) as archive:
        archive.writestr("project.json", '{"name": "Visite de test"}')
        archive.writestr("web/", b"")
        for scene in range(40):
            folder = f"web/tour/scenes/scene{scene:02d}"
            for index in range(60):
                archive.writestr(f"{folder}/data{index:03d}.xml", text_blob(rng, rng.randint(1000, 20000)))
            for index in range(55):
                archive.writestr(f"{folder}/tiles/{index:03d}.jpg", jpeg_like(rng, rng.randint(20_000, 200_000)))
        for index in range(2):
            archive.writestr(f"web/tour/media/video{index}.mp4", rng.randbytes(30 * MiB))
        archive.writestr("web/tour/index.html", b"<html><head></head><body></body></html>")


def build_tiny(path):
    rng = random.Random(2)
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED, compresslevel=6) as archive:
        for index in range(20_000):
            archive.writestr(f"web/tiny/{index // 1000:02d}/{index:05d}.txt", text_blob(rng, rng.randint(10, 200)))


def peak_rss_kib(stderr):
    match = re.search(r"Maximum resident set size \(kbytes\): (\d+)", stderr)
    return int(match.group(1)) if match else 0


def time_one(command, output):
    if output.exists():
        shutil.rmtree(output)
    output.mkdir()
    started = time.perf_counter()
    finished = subprocess.run(["/usr/bin/time", "-v", *command], stdout=subprocess.DEVNULL,
                              stderr=subprocess.PIPE, text=True)
    elapsed = time.perf_counter() - started
    if finished.returncode != 0:
        sys.exit(f"failed: {' '.join(command)}\n{finished.stderr}")
    return elapsed, peak_rss_kib(finished.stderr)


def extractors(tool, package, output):
    return {
        "orbelune-testtool extract": [str(tool), "extract", str(package), str(output)],
        "unzip -q": ["unzip", "-q", str(package), "-d", str(output)],
        "7zz x": ["7zz", "x", "-bd", "-bso0", "-bsp0", "-y", f"-o{output}", str(package)],
        "bsdtar -xf": ["bsdtar", "-xf", str(package), "-C", str(output)],
    }


def bench(name, package, tool, runs, output):
    size = package.stat().st_size / MiB
    with zipfile.ZipFile(package) as archive:
        entries = len(archive.infolist())
    package.read_bytes()  # into the page cache
    print(f"\n{name}: {size:.0f} MiB, {entries} entries, median of {runs} runs")
    print(f"{'extractor':28} {'median s':>9} {'ratio':>7} {'peak RSS MiB':>13}")
    commands = extractors(tool, package, output)
    times = {label: [] for label in commands}
    rss = {label: [] for label in commands}
    # Interleaved, so that a slow moment of the machine falls on every extractor alike.
    for _ in range(runs):
        for label, command in commands.items():
            elapsed, peak = time_one(command, output)
            times[label].append(elapsed)
            rss[label].append(peak)
    ours = statistics.median(times["orbelune-testtool extract"])
    for label in commands:
        median = statistics.median(times[label])
        print(f"{label:28} {median:9.3f} {median / ours:7.2f} {statistics.median(rss[label]) / 1024:13.1f}")
    shutil.rmtree(output, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--tool", default="build/src/testtool/orbelune-testtool")
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--work", default="/tmp/orbelune-bench-extract")
    options = parser.parse_args()
    tool = Path(options.tool).resolve()
    work = Path(options.work)
    work.mkdir(parents=True, exist_ok=True)
    packages = {"tour package": (work / "tour.orbelune", build_tour),
                "tiny entries": (work / "tiny.orbelune", build_tiny)}
    for path, build in packages.values():
        if not path.exists():
            print(f"building {path}", flush=True)
            build(path)
    print("ratio: the extractor's median time over ours (above 1: ours is faster)")
    for name, (path, _) in packages.items():
        bench(name, path, tool, options.runs, work / "out")


main()
