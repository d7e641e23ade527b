#!/usr/bin/env python3
"""Decodes a picture file with Pillow, which shares no code with Tarnwick.

usage: decode_image.py FILE OUT.rgba

Writes the full-size picture as rows of R, G, B, A bytes from the top to OUT.rgba and prints its
width and height. Pillow reads DDS files of DXT1/3/5, BC4 (FourCC ATI1), and with the DX10 header
BC5, BC6H and BC7.
"""
import sys

from PIL import Image


def main(argv):
    if len(argv) != 2:
        raise SystemExit(__doc__)
    image = Image.open(argv[0])
    image.load()
    with open(argv[1], "wb") as out:
        out.write(image.convert("RGBA").tobytes())
    print(image.size[0], image.size[1], image.mode)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
