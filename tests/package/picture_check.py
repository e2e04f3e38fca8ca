#!/usr/bin/env python3
"""Fails unless a PNG (8-bit RGB or RGBA, as the game writes them) shows a picture: many
colours, and much of it unlike its most common colour (a blank or one-colour frame is not).
    picture_check.py FILE
"""
import collections
import struct
import sys
import zlib


def pixels(path):
    data = open(path, "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        sys.exit("FAIL: %s is not a PNG" % path)
    pos, idat, w = 8, b"", 0
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            w, h, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            if depth != 8 or colour not in (2, 6) or interlace:
                sys.exit("FAIL: unexpected PNG format")
            bpp = 3 if colour == 2 else 4
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    raw = zlib.decompress(idat)
    stride = w * bpp
    prev = bytearray(stride)
    out = []
    for y in range(h):
        f = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b = prev[i]
            c = prev[i - bpp] if i >= bpp else 0
            if f == 1:
                line[i] = (line[i] + a) & 255
            elif f == 2:
                line[i] = (line[i] + b) & 255
            elif f == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        prev = line
        out.extend(bytes(line[i:i + 3]) for i in range(0, stride, bpp))
    return w, h, out


def main():
    w, h, px = pixels(sys.argv[1])
    counts = collections.Counter(px)
    common = counts.most_common(1)[0][1]
    unlike = 1 - common / len(px)
    print("%dx%d, %d colours, %.0f%% unlike the most common one" % (w, h, len(counts), 100 * unlike))
    if len(counts) < 50 or unlike < 0.05:
        sys.exit("FAIL: the picture is blank")


if __name__ == "__main__":
    main()
