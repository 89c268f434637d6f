#!/usr/bin/env python3
"""Draws the gallery's few small pictures and its sprite sheet (run once; the output is kept).

Only the standard library: pixels are computed here and written as RGBA PNG with zlib.
"""
import math
import os
import struct
import zlib

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "assets")


def write_png(path, width, height, pixels):
    rows = b"".join(b"\x00" + bytes(pixels[y * width * 4:(y + 1) * width * 4]) for y in range(height))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as out:
        out.write(png)


def canvas(width, height):
    return bytearray(width * height * 4)


def put(pixels, width, x, y, rgba):
    i = (y * width + x) * 4
    pixels[i:i + 4] = bytes(max(0, min(255, int(c))) for c in rgba)


def coin(size):
    px = canvas(size, size)
    r = size / 2 - 1
    for y in range(size):
        for x in range(size):
            dx, dy = x + 0.5 - size / 2, y + 0.5 - size / 2
            d = math.hypot(dx, dy)
            if d > r:
                continue
            edge = min(1.0, r - d)
            light = 0.75 + 0.25 * (-dx - dy) / (r * 1.4)
            rim = d > r * 0.8
            base = (230, 170, 30) if rim else (255, 214, 70)
            put(px, size, x, y, (base[0] * light, base[1] * light, base[2] * light * 0.8, 255 * edge))
    return px


def gem(size):
    px = canvas(size, size)
    c = size / 2
    for y in range(size):
        for x in range(size):
            dx, dy = x + 0.5 - c, y + 0.5 - c
            if abs(dx) + abs(dy) * 0.8 > c * 0.92:
                continue
            facet = (1 if dx > 0 else 0) + (2 if dy > 0 else 0)
            shade = (1.0, 0.8, 0.65, 0.5)[facet]
            sparkle = 60 if abs(dx + c * 0.3) + abs(dy + c * 0.3) < c * 0.12 else 0
            put(px, size, x, y, (200 * shade + sparkle, 30 * shade + sparkle, 90 * shade + sparkle, 255))
    return px


def star(size):
    px = canvas(size, size)
    c = size / 2
    for y in range(size):
        for x in range(size):
            dx, dy = x + 0.5 - c, y + 0.5 - c
            a = math.atan2(dy, dx)
            reach = c * (0.55 + 0.4 * abs(math.cos(2.5 * a)))
            if math.hypot(dx, dy) <= reach:
                put(px, size, x, y, (255, 240 - 60 * (dy / c + 1) / 2, 90, 255))
    return px


def blit(sheet, sheet_w, tile, tile_w, tile_h, ox, oy, rotated=False):
    for y in range(tile_h):
        for x in range(tile_w):
            i = (y * tile_w + x) * 4
            if rotated:
                # Turned a quarter clockwise: picture (x, y) lands at (tile_h - 1 - y, x).
                tx, ty = ox + tile_h - 1 - y, oy + x
            else:
                tx, ty = ox + x, oy + y
            j = (ty * sheet_w + tx) * 4
            sheet[j:j + 4] = tile[i:i + 4]


def bar(width, height):
    px = canvas(width, height)
    for y in range(height):
        for x in range(width):
            t = y / (height - 1)
            put(px, width, x, y, (60 + 120 * t, 180 - 60 * t, 255, 255))
    return px


def main():
    os.makedirs(HERE, exist_ok=True)
    write_png(os.path.join(HERE, "coin.png"), 64, 64, coin(64))
    write_png(os.path.join(HERE, "gem.png"), 96, 96, gem(96))
    # The sheet: a coin, a star trimmed to its middle, and a bar stored turned.
    sheet_w, sheet_h = 128, 96
    sheet = canvas(sheet_w, sheet_h)
    blit(sheet, sheet_w, coin(48), 48, 48, 0, 0)
    full_star = star(64)
    trimmed = bytearray()
    for y in range(8, 56):
        trimmed += full_star[(y * 64 + 8) * 4:(y * 64 + 56) * 4]
    blit(sheet, sheet_w, trimmed, 48, 48, 48, 0)
    blit(sheet, sheet_w, bar(80, 24), 80, 24, 96, 0, rotated=True)
    write_png(os.path.join(HERE, "sheet.png"), sheet_w, sheet_h, sheet)
    plist = """<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
    <key>frames</key>
    <dict>
        <key>sheet_coin.png</key>
        <dict>
            <key>frame</key><string>{{0,0},{48,48}}</string>
            <key>offset</key><string>{0,0}</string>
            <key>rotated</key><false/>
            <key>sourceColorRect</key><string>{{0,0},{48,48}}</string>
            <key>sourceSize</key><string>{48,48}</string>
        </dict>
        <key>sheet_star.png</key>
        <dict>
            <key>frame</key><string>{{48,0},{48,48}}</string>
            <key>offset</key><string>{0,0}</string>
            <key>rotated</key><false/>
            <key>sourceColorRect</key><string>{{8,8},{48,48}}</string>
            <key>sourceSize</key><string>{64,64}</string>
        </dict>
        <key>sheet_bar.png</key>
        <dict>
            <key>frame</key><string>{{96,0},{80,24}}</string>
            <key>offset</key><string>{0,0}</string>
            <key>rotated</key><true/>
            <key>sourceColorRect</key><string>{{0,0},{80,24}}</string>
            <key>sourceSize</key><string>{80,24}</string>
        </dict>
    </dict>
    <key>metadata</key>
    <dict>
        <key>format</key><integer>2</integer>
        <key>size</key><string>{128,96}</string>
        <key>textureFileName</key><string>sheet.png</string>
    </dict>
</dict>
</plist>
"""
    with open(os.path.join(HERE, "sheet.plist"), "w") as out:
        out.write(plist)
    with open(os.path.join(HERE, "broken.png"), "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\nthis is not a picture")


if __name__ == "__main__":
    main()
