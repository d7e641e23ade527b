#!/usr/bin/env python3
"""Checks DDS files with readers that share no code with Tarnwick.

usage: check_dds.py FILE.dds WIDTH HEIGHT X,Y,R,G,B,A [X,Y,R,G,B,A ...]

Pillow decodes the 24- and 32-bit RGB(A) layouts and DXT1/DXT5; ImageMagick decodes the 16-bit
layouts Pillow cannot read. The file must decode to WIDTH x HEIGHT with the given RGBA pixels, and
the mip levels its header declares must be exactly the pixel bytes it holds.
"""
import shutil
import struct
import subprocess
import sys

from PIL import Image

FOURCC_BLOCK_BYTES = {b"DXT1": 8, b"DXT3": 16, b"DXT5": 16}


def read_header(path):
    with open(path, "rb") as f:
        data = f.read()
    if data[:4] != b"DDS " or len(data) < 128:
        raise SystemExit(f"{path}: not a DDS file")
    fields = struct.unpack_from("<31I", data, 4)
    return {
        "height": fields[2],
        "width": fields[3],
        "mips": fields[6],
        "pf_flags": fields[19],
        "fourcc": data[84:88],
        "bits": fields[21],
        "pixel_bytes": len(data) - 128,
    }


def level_bytes(header, width, height):
    block = FOURCC_BLOCK_BYTES.get(header["fourcc"]) if header["pf_flags"] & 0x4 else None
    if block:
        return max(1, (width + 3) // 4) * max(1, (height + 3) // 4) * block
    return width * height * header["bits"] // 8


def declared_bytes(header):
    width, height, total = header["width"], header["height"], 0
    for _ in range(max(1, header["mips"])):
        total += level_bytes(header, width, height)
        width, height = max(1, width // 2), max(1, height // 2)
    return total


def decode_with_pillow(path):
    image = Image.open(path)
    image.load()
    return image.size, image.convert("RGBA")


def decode_with_imagemagick(path, width, height):
    convert = shutil.which("convert-im6.q16") or shutil.which("convert")
    if convert is None:
        raise SystemExit("ImageMagick's convert is missing (Debian package imagemagick)")
    raw = subprocess.run([convert, path + "[0]", "-depth", "8", "rgba:-"],
                         capture_output=True, check=True).stdout
    if len(raw) != width * height * 4:
        raise SystemExit(f"{path}: ImageMagick decoded {len(raw)} bytes, not {width}x{height} RGBA")
    return (width, height), Image.frombytes("RGBA", (width, height), raw)


def main(argv):
    if len(argv) < 4:
        raise SystemExit(__doc__)
    path, width, height = argv[0], int(argv[1]), int(argv[2])
    header = read_header(path)
    problems = []
    if declared_bytes(header) != header["pixel_bytes"]:
        problems.append(f"header declares {header['mips']} levels = {declared_bytes(header)} "
                        f"bytes, file holds {header['pixel_bytes']}")
    sixteen_bit = header["pf_flags"] & 0x40 and header["bits"] == 16
    if sixteen_bit:
        size, image = decode_with_imagemagick(path, header["width"], header["height"])
    else:
        size, image = decode_with_pillow(path)
    if size != (width, height):
        problems.append(f"decoded size {size}, expected {(width, height)}")
    for spec in argv[3:]:
        x, y, *rgba = (int(v) for v in spec.split(","))
        got = image.getpixel((x, y))
        if tuple(got) != tuple(rgba):
            problems.append(f"pixel ({x},{y}) is {tuple(got)}, expected {tuple(rgba)}")
    for problem in problems:
        print(f"{path}: {problem}", file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
