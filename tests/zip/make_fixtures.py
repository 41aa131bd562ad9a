#!/usr/bin/env python3
"""Builds the ZIP reader's test archives into the folder given as the only argument.

Archives of the real writers (Info-ZIP zip, 7-Zip's 7zz, Python's zipfile) hold the files of
source/, which the tests compare against. No writer here puts Zstandard (93) or xz (95) into a
ZIP, and none writes hostile names or damaged records on purpose, so those archives are
assembled below from raw records, with data compressed by the real zstd and xz tools.
"""
import lzma
import os
import random
import shutil
import struct
import subprocess
import sys
import zipfile
import zlib
from pathlib import Path

out = Path(sys.argv[1]).resolve()
source = out / "source"

SOURCE_FILES = ["text.txt", "large.txt", "random.bin", "empty.txt", "folder/nested.txt"]


def write_source():
    (source / "folder").mkdir(parents=True)
    line = "{:06d}: Orbelune tour text, panoramas, tiles and media.\n"
    (source / "text.txt").write_text("".join(line.format(i) for i in range(2000)))
    # Larger than the reader's one-call limit and its 256 KiB buffers, so it is streamed.
    (source / "large.txt").write_text("".join(line.format(i) for i in range(40000)))
    (source / "random.bin").write_bytes(random.Random(7).randbytes(300_000))
    (source / "empty.txt").write_bytes(b"")
    (source / "folder/nested.txt").write_text("nested\n")


def run(*command):
    subprocess.run(command, cwd=source, check=True, stdout=subprocess.DEVNULL)


def real_writers():
    run("zip", "-q", "-r", "-X", str(out / "infozip_deflate.zip"), ".")
    run("zip", "-q", "-r", "-X", "-0", str(out / "infozip_stored.zip"), ".")
    for method in ["Deflate", "Deflate64", "BZip2", "LZMA", "PPMd"]:
        run("7zz", "a", "-bd", "-tzip", f"-mm={method}", str(out / f"7zip_{method.lower()}.zip"), *SOURCE_FILES)
    for method in ["AES256", "ZipCrypto"]:
        run("7zz", "a", "-bd", "-tzip", "-psecret", f"-mem={method}", str(out / f"7zip_{method.lower()}.zip"),
            "text.txt")
    # A non-ASCII name as each writer stores it: Info-ZIP keeps the raw bytes without the UTF-8
    # flag here, 7-Zip sets the flag.
    names = out / "names_source"
    names.mkdir()
    (names / "café.txt").write_text("café\n")
    subprocess.run(["zip", "-q", "-X", str(out / "names_infozip.zip"), "café.txt"], cwd=names, check=True)
    subprocess.run(["7zz", "a", "-bd", "-tzip", str(out / "names_7zip.zip"), "café.txt"], cwd=names, check=True,
                   stdout=subprocess.DEVNULL)
    methods = {"stored": zipfile.ZIP_STORED, "deflate": zipfile.ZIP_DEFLATED, "bzip2": zipfile.ZIP_BZIP2,
               "lzma": zipfile.ZIP_LZMA}
    for label, method in methods.items():
        with zipfile.ZipFile(out / f"python_{label}.zip", "w", compression=method) as archive:
            for name in SOURCE_FILES:
                archive.write(source / name, name)
    with zipfile.ZipFile(out / "python_zip64.zip", "w", compression=zipfile.ZIP_DEFLATED) as archive:
        for name in SOURCE_FILES:
            with archive.open(name, "w", force_zip64=True) as entry:
                entry.write((source / name).read_bytes())


# Raw records, for what no writer produces.

def raw_deflate(data):
    compressor = zlib.compressobj(9, zlib.DEFLATED, -15)
    return compressor.compress(data) + compressor.flush()


def tool(command, data):
    return subprocess.run(command, input=data, check=True, stdout=subprocess.PIPE).stdout


class Entry:
    def __init__(self, name, data=b"", method=0, compressed=None, flags=None, extra=b"", crc=None, size=None):
        self.name = name if isinstance(name, bytes) else name.encode()
        self.flags = flags if flags is not None else (0x800 if not self.name.isascii() else 0)
        self.method = method
        self.data = compressed if compressed is not None else data
        self.crc = crc if crc is not None else zlib.crc32(data)
        self.size = size if size is not None else len(data)
        self.extra = extra


def build(entries, zip64=False, spoil_local=()):
    body, directory = bytearray(), bytearray()
    for index, e in enumerate(entries):
        offset = len(body)
        signature = b"PK\x03\x04" if index not in spoil_local else b"PK\x03\x05"
        body += signature + struct.pack("<HHHHHIIIHH", 20, e.flags, e.method, 0, 0x21, e.crc, len(e.data),
                                        e.size, len(e.name), 0)
        body += e.name + e.data
        sizes = (len(e.data), e.size, offset)
        extra = e.extra
        if zip64:
            extra = struct.pack("<HHQQQ", 0x0001, 24, e.size, len(e.data), offset) + extra
            sizes = (0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF)
        directory += b"PK\x01\x02" + struct.pack("<HHHHHHIIIHHHHHII", 0x031E, 20, e.flags, e.method, 0, 0x21,
                                                 e.crc, sizes[0], sizes[1], len(e.name), len(extra), 0, 0, 0, 0,
                                                 sizes[2])
        directory += e.name + extra
    directory_offset = len(body)
    archive = body + directory
    count, size, offset = len(entries), len(directory), directory_offset
    if zip64:
        record_offset = len(archive)
        archive += b"PK\x06\x06" + struct.pack("<QHHIIQQQQ", 44, 45, 45, 0, 0, count, count, size, offset)
        archive += b"PK\x06\x07" + struct.pack("<IQI", 0, record_offset, 1)
        count, size, offset = 0xFFFF, 0xFFFFFFFF, 0xFFFFFFFF
    archive += b"PK\x05\x06" + struct.pack("<HHHHIIH", 0, 0, count, count, size, offset, 0)
    return bytes(archive)


def save(name, entries, **options):
    (out / name).write_bytes(build(entries, **options))


def unicode_path(raw_name, unicode_name):
    data = struct.pack("<BI", 1, zlib.crc32(raw_name)) + unicode_name.encode()
    return struct.pack("<HH", 0x7075, len(data)) + data


def spoil(data, position=0):
    return data[:position] + bytes([data[position] ^ 0xFF]) + data[position + 1:]


def own_archives():
    files = [(name, (source / name).read_bytes()) for name in SOURCE_FILES]
    save("zstd.zip", [Entry(n, d, 93, tool(["zstd", "-q", "-c"], d)) for n, d in files])
    save("xz.zip", [Entry(n, d, 95, tool(["xz", "-c"], d)) for n, d in files])
    save("zip64.zip", [Entry(n, d, 8, raw_deflate(d)) for n, d in files], zip64=True)

    # Each entry holds its expected decoded name.
    save("names.zip", [
        Entry(b"caf\x82.txt", "café.txt".encode(), flags=0),
        Entry("naïve.txt".encode(), "naïve.txt".encode(), flags=0x800),
        Entry(b"bad\xff\xc3(.txt", "bad\ufffd\ufffd(.txt".encode(), flags=0x800),
        Entry(b"raw.txt", "日本語.txt".encode(), extra=unicode_path(b"raw.txt", "日本語.txt")),
        Entry(b"stale\x82.txt", "staleé.txt".encode(), flags=0, extra=unicode_path(b"other.txt", "wrong.txt")),
    ])
    save("unsafe.zip", [Entry(name, b"evil\n") for name in [
        "../evil.txt", "/evil.txt", "\\evil.txt", "C:evil.txt", "c:\\evil.txt", "a/../../evil.txt",
        "nul\0.txt", "//server/share/evil.txt", "\\\\server\\share\\evil.txt", "./../evil.txt"]] + [
        Entry("a/../b.txt", b"b\n"), Entry("web\\tour\\index.html", b"<html>\n"), Entry("./", b""),
        Entry("./c/./d.txt", b"d\n"), Entry("kept.txt", b"kept\n")])
    save("duplicate.zip", [Entry("dup.txt", b"first, and longer\n"), Entry("dup.txt", b"second\n")])
    save("empty_name.zip", [Entry("before.txt", b"before\n"), Entry("", b"x"), Entry("after.txt", b"after\n")])
    save("dot_file.zip", [Entry("before.txt", b"before\n"), Entry(".", b"x"), Entry("after.txt", b"after\n")])

    # One bad entry between two good ones: what stays on disk shows where extraction stopped.
    def between(bad):
        return [Entry("before.txt", b"before\n"), bad, Entry("after.txt", b"after\n")]

    text = (source / "text.txt").read_bytes()
    save("encrypted_traditional.zip", between(Entry("secret.txt", text, 8, raw_deflate(text), flags=1)))
    save("encrypted_aes.zip", between(Entry("secret.txt", text, 99, raw_deflate(text), flags=1)))
    save("unsupported_method.zip", between(Entry("imploded.txt", text, 6, text)))
    save("bad_local_header.zip", between(Entry("bad.txt", text)), spoil_local=(1,))
    save("corrupt_stored.zip", between(Entry("bad.txt", text, 0, spoil(text, 100), crc=zlib.crc32(text))))
    save("corrupt_deflate.zip", between(Entry("bad.txt", text, 8, b"\xff" + raw_deflate(text)[1:])))
    save("truncated_deflate.zip", between(Entry("bad.txt", text, 8, raw_deflate(text)[:200])))
    save("wrong_size.zip", between(Entry("bad.txt", text, 8, raw_deflate(text), size=len(text) - 1)))
    save("corrupt_bzip2.zip", between(Entry("bad.txt", text, 12, spoil(tool(["bzip2", "-c"], text)))))
    lzma = zipfile.LZMACompressor()  # the ZIP LZMA header, then the raw LZMA data
    lzma_data = lzma.compress(text) + lzma.flush()
    save("corrupt_lzma.zip", between(Entry("bad.txt", text, 14, lzma_data[:4] + b"\xff" + lzma_data[5:])))
    save("corrupt_zstd.zip", between(Entry("bad.txt", text, 93, spoil(tool(["zstd", "-q", "-c"], text)))))
    save("corrupt_xz.zip", between(Entry("bad.txt", text, 95, spoil(tool(["xz", "-c"], text)))))
    save("corrupt_deflate64.zip", between(Entry("bad.txt", text, 9, b"\x07" + raw_deflate(text)[1:])))

    # A large, highly compressible entry: extraction must not hold it in memory.
    zeros = bytes(128 * 1024 * 1024)
    packed = raw_deflate(zeros)
    save("large_zeros.zip", [Entry("zeros.bin", zeros, 8, packed)])
    save("large_zeros_bad_crc.zip", [Entry("zeros.bin", zeros, 8, packed, crc=zlib.crc32(zeros) ^ 1)])

    decoder_memory(text)
    hostile_packages()

    (out / "not_a_zip.orbelune").write_text("This is a plain text file, not a tour package.\n")
    whole = (out / "infozip_deflate.zip").read_bytes()
    (out / "truncated.zip").write_bytes(whole[: len(whole) // 2])


# The dictionary that xz and LZMA data ask their decoder to allocate, as the strongest standard
# settings write it, and as hostile data may claim it.

def xz_claiming(data, dictionary_code):
    """xz data whose block header claims another LZMA2 dictionary size:
    (2 | code & 1) << (code // 2 + 11) bytes, 40 meaning 4 GiB - 1."""
    packed = bytearray(tool(["xz", "-0", "-c"], data))
    header_size = (packed[12] + 1) * 4  # the block header follows the 12-byte stream header
    assert packed[13] == 0 and packed[14:16] == b"\x21\x01", "one LZMA2 filter, no sizes"
    packed[16] = dictionary_code
    packed[12 + header_size - 4:12 + header_size] = struct.pack("<I", zlib.crc32(packed[12:12 + header_size - 4]))
    return bytes(packed)


def zip_lzma(data, preset=6, dictionary=None):
    """An LZMA entry's data: the ZIP LZMA header, then the raw LZMA stream; `dictionary` replaces
    the size that the properties claim."""
    options = {"id": lzma.FILTER_LZMA1, "preset": preset}
    compressor = lzma.LZMACompressor(lzma.FORMAT_RAW, filters=[options])
    raw = compressor.compress(data) + compressor.flush()
    properties = bytearray(lzma._encode_filter_properties(options))
    if dictionary is not None:
        properties[1:5] = struct.pack("<I", dictionary)
    return struct.pack("<BBH", 9, 20, len(properties)) + bytes(properties) + raw


def decoder_memory(text):
    save("xz_9e.zip", [Entry("text.txt", text, 95, tool(["xz", "-9e", "-c"], text))])
    save("lzma_9e.zip", [Entry("text.txt", text, 14, zip_lzma(text, 9 | lzma.PRESET_EXTREME))])
    # Read from a pipe, 7-Zip cannot fit the dictionary to the data and writes its ultra level's own.
    subprocess.run(["7zz", "a", "-bd", "-tzip", "-mm=LZMA", "-mx=9", "-sitext.txt", str(out / "7zip_lzma_ultra.zip")],
                   input=text, check=True, stdout=subprocess.DEVNULL)
    save("xz_dict_256m.zip", [Entry("text.txt", text, 95, xz_claiming(text, 32))])
    save("xz_dict_384m.zip", [Entry("text.txt", text, 95, xz_claiming(text, 33))])
    # No match reaches back further than the entry's data, so the claim is cut to that.
    save("lzma_dict_4g_small.zip", [Entry("text.txt", text, 14, zip_lzma(text, dictionary=0xFFFFFFFF))])


def hostile_packages():
    """Small packages that expand into what the opener must handle in bounded memory."""
    zeros = bytes(64 * 1024 * 1024)
    save("xz_dict_4g.zip", [Entry("zeros.bin", zeros, 95, xz_claiming(zeros, 40))])
    zeros = bytes(300 * 1024 * 1024)
    save("lzma_dict_4g.zip", [Entry("zeros.bin", zeros, 14, zip_lzma(zeros, preset=0, dictionary=0xFFFFFFFF))])
    del zeros
    page = b"<html><head><title>t</title>" + b"<!-- padding -->" * (4 * 1024 * 1024) + b"</head><body></body></html>"
    save("large_page.zip", [Entry("web/tour/index.html", page, 8, raw_deflate(page))])
    project = b'{"name":"Grande visite","tiles":[' + b"0," * (50 * 1000 * 1000) + b"0]}"
    save("large_project.zip", [Entry("project.json", project, 8, raw_deflate(project)),
                               Entry("web/tour/index.html", b"<head></head>")])
    hostile_project_files()


def hostile_project_files():
    """project.json files that small packages expand into: long runs of what a reader need not
    keep, and long strings and numbers. Made one at a time, each 100-400 MB."""
    name = '"name":"Visite étendue"'.encode()
    files = {
        "project_spaces.zip": lambda: b"{" + name + b"}" + b" \n" * (200 * 1000 * 1000),
        "project_nulls.zip": lambda: b"{" + name + b',"scenes":[' + b"null," * (20 * 1000 * 1000) + b"null]}",
        "project_arrays.zip": lambda: b"{" + name + b',"scenes":[' + b"[]," * (33 * 1000 * 1000) + b"[]]}",
        "project_long_string.zip": lambda: b'{"notes":"' + b"a" * (300 * 1000 * 1000) + b'",' + name + b"}",
        "project_long_number.zip": lambda: b"{" + name + b',"ratio":1.' + b"5" * (300 * 1000 * 1000) + b"}",
        # Too large for a double, so the document has no name.
        "project_long_integer.zip": lambda: b"{" + name + b',"count":1' + b"5" * (300 * 1000 * 1000) + b"}",
    }
    for archive, make in files.items():
        project = make()
        save(archive, [Entry("project.json", project, 8, raw_deflate(project)),
                       Entry("web/tour/index.html", b"<head></head>")])
        del project


def main():
    if out.exists():
        shutil.rmtree(out)
    out.mkdir(parents=True)
    write_source()
    real_writers()
    own_archives()


main()
