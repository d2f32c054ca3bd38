#!/usr/bin/env python3
"""Writes a ZIP archive for the tests with Python's own zipfile module.

    make_zip.py ARCHIVE MODE ENTRY=SOURCE...

MODE is one of
  stored      entries stored as they are
  deflated    entries deflated
  zip64       deflated, with ZIP64 size fields in the headers
  descriptor  deflated, written to a stream that cannot seek, so the sizes
              and checksums follow each entry in a data descriptor
  cp437       deflated, names written in the DOS code page (no UTF-8 flag)
  bomb        one entry ENTRY of the bytes SOURCE names: "gpx:N" is a GPX
              document padded with N spaces, deflated without holding it
ENTRY is the name inside the archive; an ENTRY ending in "/" is a folder.
"""
import ctypes
import ctypes.util
import sys
import time
import zipfile
import zlib


class DosNameInfo(zipfile.ZipInfo):
    """Names in code page 437, as DOS and old Windows archivers wrote them."""

    def _encodeFilenameFlags(self):
        return self.filename.encode("cp437"), self.flag_bits


class Unseekable:
    def __init__(self, out):
        self.out = out

    def write(self, data):
        return self.out.write(data)

    def flush(self):
        self.out.flush()


def entries(pairs):
    for pair in pairs:
        name, _, source = pair.partition("=")
        yield name, source


def write_bomb(path, name, spec):
    """A GPX document with gigabytes of blanks in it, packed a thousand to one.

    The blanks go in blocks of 1 MiB, each packed once after a full flush
    (which makes every block's packed bytes the same) and repeated, and the
    checksum is combined by zlib's crc32_combine: nothing is packed or
    summed byte by byte, so the archive takes a moment to write."""
    padding = int(spec.split(":")[1])
    head = b'<?xml version="1.0" encoding="utf-8"?>\n<gpx version="1.0">'
    tail = b"</gpx>\n"
    block = b" " * (1 << 20)
    blocks, rest = divmod(padding, len(block))
    compressor = zlib.compressobj(9, zlib.DEFLATED, -15)
    packed = [compressor.compress(head) + compressor.flush(zlib.Z_FULL_FLUSH)]
    packed_block = compressor.compress(block) + compressor.flush(zlib.Z_FULL_FLUSH)
    packed.append(packed_block * blocks)
    packed.append(compressor.compress(block[:rest] + tail) + compressor.flush())
    libz = ctypes.CDLL(ctypes.util.find_library("z"))
    libz.crc32_combine64.restype = ctypes.c_ulong
    libz.crc32_combine64.argtypes = [ctypes.c_ulong, ctypes.c_ulong, ctypes.c_int64]
    crc = zlib.crc32(head)
    block_crc = zlib.crc32(block)
    for _ in range(blocks):
        crc = libz.crc32_combine64(crc, block_crc, len(block))
    crc = zlib.crc32(block[:rest] + tail, crc)
    data = b"".join(packed)
    size = len(head) + padding + len(tail)
    # ZIP64 fields: the inflated size is past 4 GB. Written by hand, since
    # zipfile would have to inflate the whole to write it.
    encoded = name.encode("ascii")
    extra = b"\x01\x00\x10\x00" + size.to_bytes(8, "little") + len(data).to_bytes(8, "little")
    local = (b"PK\x03\x04" + (45).to_bytes(2, "little") + b"\x00\x00" + b"\x08\x00" + b"\x00\x00\x21\x00"
             + crc.to_bytes(4, "little") + b"\xff\xff\xff\xff" * 2 + len(encoded).to_bytes(2, "little")
             + len(extra).to_bytes(2, "little") + encoded + extra)
    central = (b"PK\x01\x02" + (45).to_bytes(2, "little") + (45).to_bytes(2, "little") + b"\x00\x00"
               + b"\x08\x00" + b"\x00\x00\x21\x00" + crc.to_bytes(4, "little") + b"\xff\xff\xff\xff" * 2
               + len(encoded).to_bytes(2, "little") + len(extra).to_bytes(2, "little") + b"\x00\x00" * 3
               + b"\x00\x00\x00\x00" + (0).to_bytes(4, "little") + encoded + extra)
    directory_offset = len(local) + len(data)
    end = (b"PK\x05\x06" + b"\x00\x00" * 2 + (1).to_bytes(2, "little") * 2 + len(central).to_bytes(4, "little")
           + directory_offset.to_bytes(4, "little") + b"\x00\x00")
    with open(path, "wb") as out:
        out.write(local + data + central + end)


def main():
    path, mode, pairs = sys.argv[1], sys.argv[2], sys.argv[3:]
    if mode == "bomb":
        name, source = next(entries(pairs))
        write_bomb(path, name, source)
        return
    compression = zipfile.ZIP_STORED if mode == "stored" else zipfile.ZIP_DEFLATED
    out = open(path, "wb")
    target = Unseekable(out) if mode == "descriptor" else out
    with zipfile.ZipFile(target, "w", compression) as archive:
        for name, source in entries(pairs):
            if name.endswith("/"):
                archive.writestr(name, b"")
                continue
            with open(source, "rb") as data:
                content = data.read()
            info = (DosNameInfo if mode == "cp437" else zipfile.ZipInfo)(name, time.localtime()[:6])
            info.compress_type = compression
            if mode == "zip64":
                with archive.open(info, "w", force_zip64=True) as entry:
                    entry.write(content)
            else:
                archive.writestr(info, content)
    out.close()


if __name__ == "__main__":
    main()
