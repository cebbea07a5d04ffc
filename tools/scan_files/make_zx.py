#!/usr/bin/env python3
"""Writes the scan configuration files shipped in data/zx/.

A scan file is 1536 bytes: byte 9 is the XOR of the other 1535 bytes, bytes
32..95 the description in GBK (the file's name without ".zx"), the rest is
what the controller reads to drive the module. Our files put the module's
geometry at 96: width, height (16-bit big-endian), scan (1/n), colours, data
and OE levels, then zeros.
"""
import os
import sys

MODULES = [
    # description, width, height, scan, colours, data level, OE level
    ("通用P10单红", 32, 16, 4, 1, 0, 0),
    ("通用P10双色", 32, 16, 4, 2, 0, 0),
    ("户外P16全彩", 16, 16, 2, 3, 1, 0),
]


def scan_file(description, width, height, scan, colours, data_level, oe_level):
    b = bytearray(1536)
    b[0:8] = b"LED_SCAN"
    name = description.encode("gbk")
    assert len(name) < 64
    b[32:32 + len(name)] = name
    b[96:104] = bytes([width >> 8, width & 0xFF, height >> 8, height & 0xFF, scan, colours, data_level, oe_level])
    check = 0
    for i, v in enumerate(b):
        if i != 9:
            check ^= v
    b[9] = check
    return bytes(b)


def main(folder):
    os.makedirs(folder, exist_ok=True)
    for m in MODULES:
        with open(os.path.join(folder, m[0] + ".zx"), "wb") as f:
            f.write(scan_file(*m))
    with open(os.path.join(folder, "order.ini"), "wb") as f:
        lines = ["[Order]", "counts=%d" % len(MODULES)]
        lines += ["%d=%s.zx" % (i, m[0]) for i, m in enumerate(MODULES)]
        f.write(("\r\n".join(lines) + "\r\n").encode("gbk"))


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..", "data", "zx"))
