#!/usr/bin/env python3
"""Draws the program icon, 32x32 in 16 colours: a window whose lower half fades out."""
import struct
import sys

# The standard 16-colour palette (B, G, R, 0).
PALETTE = [(0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128), (128, 0, 128), (0, 128, 128),
           (192, 192, 192), (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0), (0, 0, 255),
           (255, 0, 255), (0, 255, 255), (255, 255, 255)]
BLACK, NAVY, SILVER, WHITE, RED = 0, 1, 7, 15, 12


def pixel(x, y):
    if not (2 <= x <= 29 and 4 <= y <= 27):
        return None  # transparent
    if x in (2, 29) or y in (4, 27):
        return BLACK
    if y <= 8:
        return NAVY
    if y >= 17 and (x + y) % 2 == 0:
        return SILVER  # the hidden half
    if abs((x - 6) - (y - 10)) <= 1 and 10 <= y <= 26:
        return RED
    return WHITE


def main(path):
    xor = bytearray()
    and_mask = bytearray()
    for y in range(31, -1, -1):  # bottom-up rows
        row = bytearray()
        bits = 0
        mask_row = bytearray()
        for x in range(32):
            p = pixel(x, y)
            nib = 0 if p is None else p
            if x % 2 == 0:
                row.append(nib << 4)
            else:
                row[-1] |= nib
            bits = (bits << 1) | (1 if p is None else 0)
            if x % 8 == 7:
                mask_row.append(bits)
                bits = 0
        xor += row
        and_mask += mask_row
    header = struct.pack('<IiiHHIIiiII', 40, 32, 64, 1, 4, 0, len(xor) + len(and_mask), 0, 0, 16, 0)
    palette = b''.join(struct.pack('BBBB', b, g, r, 0) for (b, g, r) in PALETTE)
    image = header + palette + bytes(xor) + bytes(and_mask)
    icondir = struct.pack('<HHH', 0, 1, 1) + struct.pack('<BBBBHHII', 32, 32, 16, 0, 1, 4, len(image), 22)
    with open(path, 'wb') as f:
        f.write(icondir + image)


if __name__ == '__main__':
    main(sys.argv[1])
