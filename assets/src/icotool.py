#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 Gli autori di Vortalmo
"""Packs Vortalmo's icons and cursor into Windows .ico / .cur files.

Only the standard library is used, so the bit depth, palette, AND mask and
hot spot come out exactly as written here.

    icotool.py ico4  OUT.ico  A.png [B.png ...]   16-colour icon, one image per PNG
    icotool.py ico24 OUT.ico  A.png [B.png ...]   24-bit icon, one image per PNG
    icotool.py cur   OUT.cur  ART.txt             monochrome cursor from pixel art

The PNGs are the 8-bit RGB or RGBA files written by rsvg-convert.  A pixel whose
alpha is below one half becomes transparent (AND bit set, colour black).

The cursor art is a text file: lines starting with ';' are comments, a line
"hotspot X Y" gives the hot spot, and every other line is one row of pixels:
'.' transparent, '#' black, 'o' white.
"""

import struct
import sys
import zlib


# ---------------------------------------------------------------- PNG input

def read_png_rgba(path):
    """Returns (width, height, rows) where rows[y][x] = (r, g, b, a)."""
    with open(path, 'rb') as f:
        data = f.read()
    if data[:8] != b'\x89PNG\r\n\x1a\n':
        raise ValueError(f'{path}: not a PNG file')
    pos = 8
    idat = b''
    width = height = None
    while pos < len(data):
        length, kind = struct.unpack('>I4s', data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b'IHDR':
            width, height, depth, ctype, _, _, interlace = struct.unpack('>IIBBBBB', body)
            if depth != 8 or ctype not in (2, 6) or interlace != 0:
                raise ValueError(f'{path}: expected 8-bit RGB or RGBA, not interlaced')
        elif kind == b'IDAT':
            idat += body
        elif kind == b'IEND':
            break
    raw = zlib.decompress(idat)
    bpp = 4 if ctype == 6 else 3
    stride = width * bpp
    rows = []
    prev = bytearray(stride)
    pos = 0
    for _ in range(height):
        ftype = raw[pos]
        line = bytearray(raw[pos + 1:pos + 1 + stride])
        pos += 1 + stride
        for i in range(stride):
            left = line[i - bpp] if i >= bpp else 0
            up = prev[i]
            upleft = prev[i - bpp] if i >= bpp else 0
            if ftype == 1:
                line[i] = (line[i] + left) & 0xFF
            elif ftype == 2:
                line[i] = (line[i] + up) & 0xFF
            elif ftype == 3:
                line[i] = (line[i] + ((left + up) >> 1)) & 0xFF
            elif ftype == 4:
                p = left + up - upleft
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - upleft)
                pred = left if pa <= pb and pa <= pc else (up if pb <= pc else upleft)
                line[i] = (line[i] + pred) & 0xFF
        if bpp == 4:
            rows.append([tuple(line[x * 4:x * 4 + 4]) for x in range(width)])
        else:
            rows.append([tuple(line[x * 3:x * 3 + 3]) + (255,) for x in range(width)])
        prev = line
    return width, height, rows


# ------------------------------------------------------------ 16 colours

WEIGHTS = (3, 4, 2)   # rough eye sensitivity to red, green, blue


def distance(a, b):
    return sum(w * (x - y) ** 2 for w, x, y in zip(WEIGHTS, a, b))


def median_cut(counts, boxes_wanted):
    """Splits a {colour: count} histogram into at most boxes_wanted colours."""
    boxes = [list(counts.items())]

    def spread(box):
        best = (0, 0)
        for ch in range(3):
            values = [c[ch] for c, _ in box]
            best = max(best, ((max(values) - min(values)) * WEIGHTS[ch], ch))
        return best

    while len(boxes) < boxes_wanted:
        candidates = [(spread(b)[0] * sum(n for _, n in b) ** 0.5, i)
                      for i, b in enumerate(boxes) if len(b) > 1]
        if not candidates:
            break
        score, i = max(candidates)
        if score == 0:
            break
        box = boxes.pop(i)
        ch = spread(box)[1]
        box.sort(key=lambda item: item[0][ch])
        total = sum(n for _, n in box)
        run = 0
        cut = 1
        for k, (_, n) in enumerate(box):
            run += n
            if run * 2 >= total:
                cut = min(max(k + 1, 1), len(box) - 1)
                break
        boxes += [box[:cut], box[cut:]]

    palette = []
    for box in boxes:
        total = sum(n for _, n in box)
        top_colour, top_count = max(box, key=lambda item: item[1])
        if top_count * 2 >= total:
            # a flat area dominates: keep its exact colour
            palette.append(top_colour)
        else:
            palette.append(tuple(round(sum(c[ch] * n for c, n in box) / total)
                                 for ch in range(3)))
    return palette


def to_16_colours(rows):
    """Returns (palette, index rows, mask rows); palette[0] is black."""
    counts = {}
    for row in rows:
        for r, g, b, a in row:
            if a >= 128:
                counts[(r, g, b)] = counts.get((r, g, b), 0) + 1
    counts.pop((0, 0, 0), None)
    if len(counts) <= 15:
        colours = sorted(counts)
    else:
        colours = median_cut(counts, 15)
    palette = [(0, 0, 0)] + sorted(set(colours) - {(0, 0, 0)})
    palette += [(0, 0, 0)] * (16 - len(palette))
    cache = {}
    index_rows, mask_rows = [], []
    for row in rows:
        idx, mask = [], []
        for r, g, b, a in row:
            if a < 128:
                idx.append(0)
                mask.append(1)
                continue
            c = (r, g, b)
            if c not in cache:
                cache[c] = min(range(16), key=lambda i: distance(c, palette[i]))
            idx.append(cache[c])
            mask.append(0)
        index_rows.append(idx)
        mask_rows.append(mask)
    return palette, index_rows, mask_rows


# -------------------------------------------------------------- bitmaps

def pack_rows(rows, bpp, pixel_bytes):
    """Bottom-up rows, each padded to 4 bytes."""
    out = bytearray()
    for row in reversed(rows):
        line = pixel_bytes(row, bpp)
        line += bytes(-len(line) % 4)
        out += line
    return bytes(out)


def bits(row, bpp):
    out = bytearray()
    per_byte = 8 // bpp
    for i in range(0, len(row), per_byte):
        byte = 0
        chunk = row[i:i + per_byte]
        for k in range(per_byte):
            value = chunk[k] if k < len(chunk) else 0
            byte |= value << (8 - bpp * (k + 1))
        out.append(byte)
    return out


def bgr(row, _bpp):
    out = bytearray()
    for r, g, b in row:
        out += bytes((b, g, r))
    return out


def dib(width, height, bpp, palette, xor_rows, mask_rows):
    """BITMAPINFOHEADER + palette + XOR bitmap + AND mask, as in .ico/.cur."""
    xor = pack_rows(xor_rows, bpp, bgr if bpp == 24 else bits)
    and_mask = pack_rows(mask_rows, 1, bits)
    header = struct.pack('<IiiHHIIiiII', 40, width, height * 2, 1, bpp, 0,
                         len(xor) + len(and_mask), 0, 0, len(palette), 0)
    pal = b''.join(bytes((b, g, r, 0)) for r, g, b in palette)
    return header + pal + xor + and_mask


def container(kind, images):
    """images: list of (width, height, colour_count, field1, field2, blob).
    For icons field1/field2 are planes and bit count; for cursors they are
    the hot spot's x and y."""
    out = bytearray(struct.pack('<HHH', 0, kind, len(images)))
    offset = 6 + 16 * len(images)
    for w, h, colours, f1, f2, blob in images:
        out += struct.pack('<BBBBHHII', w % 256, h % 256, colours, 0, f1, f2,
                           len(blob), offset)
        offset += len(blob)
    for *_, blob in images:
        out += blob
    return bytes(out)


# -------------------------------------------------------------- commands

def make_ico4(out, pngs):
    images = []
    for path in pngs:
        w, h, rows = read_png_rgba(path)
        palette, idx, mask = to_16_colours(rows)
        images.append((w, h, 16, 1, 4, dib(w, h, 4, palette, idx, mask)))
    return container(1, images)


def make_ico24(out, pngs):
    images = []
    for path in pngs:
        w, h, rows = read_png_rgba(path)
        colour = [[(r, g, b) if a >= 128 else (0, 0, 0) for r, g, b, a in row] for row in rows]
        mask = [[0 if a >= 128 else 1 for *_, a in row] for row in rows]
        images.append((w, h, 0, 1, 24, dib(w, h, 24, [], colour, mask)))
    return container(1, images)


def make_cur(out, art_path):
    hot = None
    rows = []
    with open(art_path, encoding='utf-8') as f:
        for line in f:
            line = line.rstrip('\n')
            if not line or line.startswith(';'):
                continue
            if line.startswith('hotspot'):
                _, x, y = line.split()
                hot = (int(x), int(y))
                continue
            rows.append(line)
    if hot is None:
        raise ValueError(f'{art_path}: no hotspot line')
    h = len(rows)
    w = max(len(r) for r in rows)
    if (w, h) != (32, 32):
        raise ValueError(f'{art_path}: art is {w}x{h}, expected 32x32')
    xor, mask = [], []
    for r in rows:
        r = r.ljust(w, '.')
        for ch in r:
            if ch not in '.#o':
                raise ValueError(f'{art_path}: unexpected character {ch!r}')
        xor.append([1 if ch == 'o' else 0 for ch in r])
        mask.append([1 if ch == '.' else 0 for ch in r])
    if rows[hot[1]][hot[0]] == '.':
        raise ValueError(f'{art_path}: hot spot on a transparent pixel')
    blob = dib(w, h, 1, [(0, 0, 0), (255, 255, 255)], xor, mask)
    return container(2, [(w, h, 2, hot[0], hot[1], blob)])


def main(argv):
    if len(argv) < 4 or argv[1] not in ('ico4', 'ico24', 'cur'):
        sys.stderr.write(__doc__)
        return 2
    kind, out, inputs = argv[1], argv[2], argv[3:]
    if kind == 'ico4':
        data = make_ico4(out, inputs)
    elif kind == 'ico24':
        data = make_ico24(out, inputs)
    else:
        data = make_cur(out, inputs[0])
    with open(out, 'wb') as f:
        f.write(data)
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
