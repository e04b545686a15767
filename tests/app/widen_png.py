# Writes a copy of an 8-bit RGBA PNG (not interlaced) padded with transparent pixels to a square of the given side,
# the original in the top left corner: a picture of that size whose glyphs stay where the font's table says.
#   widen_png.py <source.png> <target.png> <side>
import struct, sys, zlib

source, target, side = sys.argv[1], sys.argv[2], int(sys.argv[3])
data = open(source, 'rb').read()
assert data[:8] == b'\x89PNG\r\n\x1a\n', 'not a PNG'
at, idat = 8, b''
while at < len(data):
    length, kind = struct.unpack('>I4s', data[at:at + 8])
    body = data[at + 8:at + 8 + length]
    if kind == b'IHDR':
        width, height, depth, colour, _, _, interlace = struct.unpack('>IIBBBBB', body)
        assert (depth, colour, interlace) == (8, 6, 0), 'only 8-bit RGBA, not interlaced'
    elif kind == b'IDAT':
        idat += body
    at += 12 + length
raw, stride, rows, previous = zlib.decompress(idat), width * 4, [], bytearray(width * 4)
for y in range(height):
    kind, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
    for x in range(stride):
        a = line[x - 4] if x >= 4 else 0
        b = previous[x]
        c = previous[x - 4] if x >= 4 else 0
        if kind == 1:
            line[x] = (line[x] + a) & 255
        elif kind == 2:
            line[x] = (line[x] + b) & 255
        elif kind == 3:
            line[x] = (line[x] + (a + b) // 2) & 255
        elif kind == 4:
            p = a + b - c
            pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
            line[x] = (line[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
    rows.append(bytes(line))
    previous = line

def chunk(kind, body):
    return struct.pack('>I', len(body)) + kind + body + struct.pack('>I', zlib.crc32(kind + body) & 0xFFFFFFFF)

packer, empty, out = zlib.compressobj(6), b'\0' * (side * 4 + 1), []
for y in range(side):
    out.append(packer.compress(b'\0' + rows[y] + b'\0' * ((side - width) * 4) if y < height else empty))
out.append(packer.flush())
with open(target, 'wb') as f:
    f.write(b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', side, side, 8, 6, 0, 0, 0)))
    f.write(chunk(b'IDAT', b''.join(out)) + chunk(b'IEND', b''))
