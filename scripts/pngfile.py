"""PNG files with the standard library alone, for the scripts that draw the
pictures the program ships (draw-chart-picture.py, draw-pictures.py)."""

import struct
import zlib


def png(width, height, rows, alpha=False):
    """The PNG of `height` rows, each `width` pixels of 8-bit RGB (RGBA with
    `alpha`) as bytes, top row first."""
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    raw = b"".join(b"\x00" + bytes(row) for row in rows)
    colour_type = 6 if alpha else 2
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, colour_type, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))
