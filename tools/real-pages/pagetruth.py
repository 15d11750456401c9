#!/usr/bin/env python3
"""One real page: its one-bit 300 dpi picture and its ground truth, both from the PDF.

    pagetruth.py PDF PAGE OUT_PREFIX

writes OUT_PREFIX.png (one bit, 300 dpi in pHYs; rendered by pdftoppm without anti-aliasing,
pictures screened with an 8 x 8 ordered dither) and OUT_PREFIX.truth. The truth holds, in pixels of
that picture (inclusive):
  - text blocks and their lines from pdftotext -bbox-layout, each numbered by the first of its
    words in the content stream (pdftotext -raw: the order in which the page was typeset);
  - rules, pictures and tables from the drawing: the page rendered by Ghostscript without its
    text at 50 dpi; thin long marks are rules, the other marks clustered are pictures; a stack of
    equally long rules with text between (three or more, or two under a "Table" caption) is a
    table, and so is a drawn cluster under a "Table" caption;
  - the raster images of the page (pdfimages -list) as a count, to check the pictures against.
A block whose centre lies in a picture is a label, one in a table a cell; those are not scored
as text. Nothing is labelled by hand.
"""
import os
import re
import struct
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET
import zlib

DPI = 300
LOW = 50  # the drawing's resolution
NUMBER = r'\s*([0-9]+|[IVX]+\b|[A-Z][0-9]+)'
CAPTION = re.compile(r'^(Figure|FIGURE|Fig\.|FIG\.|Table|TABLE|Algorithm|Listing)' + NUMBER)
TABLE_CAPTION = re.compile(r'^(Table|TABLE)' + NUMBER)


def run(*args):
    subprocess.run(args, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def read_pnm(path):
    data = open(path, 'rb').read()
    fields, pos = [], 0
    while len(fields) < (3 if data[:2] == b'P4' else 4):
        while data[pos:pos + 1].isspace():
            pos += 1
        if data[pos:pos + 1] == b'#':
            pos = data.index(b'\n', pos) + 1
            continue
        end = pos
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[pos:end])
        pos = end
    return int(fields[1]), int(fields[2]), data[pos + 1:]


# The 8 x 8 ordered dither (Bayer): grey g is black at (x, y) when g < its threshold there.
BAYER = [[0, 32, 8, 40, 2, 34, 10, 42], [48, 16, 56, 24, 50, 18, 58, 26], [12, 44, 4, 36, 14, 46, 6, 38],
         [60, 28, 52, 20, 62, 30, 54, 22], [3, 35, 11, 43, 1, 33, 9, 41], [51, 19, 59, 27, 49, 17, 57, 25],
         [15, 47, 7, 39, 13, 45, 5, 37], [63, 31, 55, 23, 61, 29, 53, 21]]


def screen(width, height, grey):
    """One-bit rows (set bit black, rows padded to bytes) of a grey page through the dither."""
    stride = (width + 7) // 8
    tables = [[bytes((1 << (7 - p)) if g * 64 < (BAYER[r][p] * 2 + 1) * 128 else 0 for g in range(256))
               for p in range(8)] for r in range(8)]
    out = []
    for y in range(height):
        row = grey[y * width:(y + 1) * width] + b'\xff' * (stride * 8 - width)
        bits = 0
        for p in range(8):
            bits |= int.from_bytes(row[p::8].translate(tables[y % 8][p]), 'big')
        out.append(bits.to_bytes(stride, 'big'))
    return b''.join(out)


def write_png_1bit(path, width, height, rows):
    """One-bit rows (set bit black) as a one-bit grey PNG (set bit white) at 300 dpi."""
    stride = (width + 7) // 8
    flip = bytes(255 - b for b in range(256))
    raw = b''.join(b'\0' + rows[y * stride:(y + 1) * stride].translate(flip) for y in range(height))

    def chunk(kind, body):
        return struct.pack('>I', len(body)) + kind + body + struct.pack('>I', zlib.crc32(kind + body) & 0xffffffff)

    per_metre = int(DPI / 0.0254 + 0.5)
    png = b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', width, height, 1, 0, 0, 0, 0))
    png += chunk(b'pHYs', struct.pack('>IIB', per_metre, per_metre, 1))
    png += chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b'')
    open(path, 'wb').write(png)


def box(el, scale):
    x0 = int(float(el.get('xMin')) * scale)
    y0 = int(float(el.get('yMin')) * scale)
    x1 = max(x0, int(float(el.get('xMax')) * scale + 0.999) - 1)
    y1 = max(y0, int(float(el.get('yMax')) * scale + 0.999) - 1)
    return [x0, y0, x1, y1]


def strip_ns(root):
    for el in root.iter():
        el.tag = el.tag.split('}')[-1]
    return root


def parse_html(path):
    text = open(path, encoding='utf-8').read()
    text = re.sub(r'<!DOCTYPE[^>]*>', '', text)
    text = re.sub(r'<meta[^>]*>', '', text)
    text = re.sub(r'[\x00-\x08\x0b\x0c\x0e-\x1f]', '', text)  # control glyphs of math fonts
    text = re.sub(r'&(?!(amp|lt|gt|quot|apos|#[0-9]+);)', '&amp;', text)
    return strip_ns(ET.fromstring(text))


def text_blocks(pdf, page, tmp):
    layout, raw = os.path.join(tmp, 'layout.html'), os.path.join(tmp, 'raw.html')
    run('pdftotext', '-f', str(page), '-l', str(page), '-bbox-layout', pdf, layout)
    run('pdftotext', '-f', str(page), '-l', str(page), '-raw', '-bbox', pdf, raw)
    root = parse_html(layout)
    pg = root.find('.//page')
    scale = DPI / 72.0
    # the content-stream order of the words, by their boxes
    order = {}
    for i, w in enumerate(parse_html(raw).iter('word')):
        order.setdefault(tuple(box(w, scale)), i)
    blocks = []
    for b in pg.iter('block'):
        lines, words, first = [], [], None
        for ln in b.iter('line'):
            lines.append(box(ln, scale))
            for w in ln.iter('word'):
                words.append(w.text or '')
                k = order.get(tuple(box(w, scale)))
                if k is not None and (first is None or k < first):
                    first = k
        if not words:
            continue
        blocks.append({'box': box(b, scale), 'lines': lines, 'text': ' '.join(words),
                       'first': first if first is not None else 10 ** 9})
    blocks = join_along_lines(blocks)
    width = int(float(pg.get('width')) * scale + 0.5)
    height = int(float(pg.get('height')) * scale + 0.5)
    return width, height, blocks


def join_along_lines(blocks):
    """One-line blocks on one baseline less than two line heights apart (a heading's number and
    its words) are one block, as a reader sees them."""
    joined = True
    while joined:
        joined = False
        for a in blocks:
            for b in blocks:
                if a is b or len(a['lines']) != 1 or len(b['lines']) != 1:
                    continue
                ha, hb = a['box'][3] - a['box'][1] + 1, b['box'][3] - b['box'][1] + 1
                common = min(a['box'][3], b['box'][3]) - max(a['box'][1], b['box'][1]) + 1
                gap = b['box'][0] - a['box'][2]
                if common * 10 < 7 * min(ha, hb) or not 0 <= gap < 2 * max(ha, hb):
                    continue
                a['box'] = [a['box'][0], min(a['box'][1], b['box'][1]), b['box'][2], max(a['box'][3], b['box'][3])]
                a['lines'] = [a['box'][:]]
                a['text'] += ' ' + b['text']
                a['first'] = min(a['first'], b['first'])
                blocks.remove(b)
                joined = True
                break
            if joined:
                break
    return blocks


def components(w, h, ink):
    """8-connected pieces of the ink mask as boxes [x0, y0, x1, y1, pixels]."""
    seen = bytearray(w * h)
    out = []
    for start in range(w * h):
        if not ink[start] or seen[start]:
            continue
        seen[start] = 1
        stack = [start]
        x0 = x1 = start % w
        y0 = y1 = start // w
        n = 0
        while stack:
            p = stack.pop()
            n += 1
            x, y = p % w, p // w
            x0, x1, y0, y1 = min(x0, x), max(x1, x), min(y0, y), max(y1, y)
            for dy in (-1, 0, 1):
                yy = y + dy
                if yy < 0 or yy >= h:
                    continue
                for dx in (-1, 0, 1):
                    xx = x + dx
                    if 0 <= xx < w:
                        q = yy * w + xx
                        if ink[q] and not seen[q]:
                            seen[q] = 1
                            stack.append(q)
        out.append([x0, y0, x1, y1, n])
    return out


def overlaps(a, b, m=0):
    return a[0] - m <= b[2] and b[0] - m <= a[2] and a[1] - m <= b[3] and b[1] - m <= a[3]


def inside(p, b):
    return b[0] <= p[0] <= b[2] and b[1] <= p[1] <= b[3]


def centre(b):
    return ((b[0] + b[2]) // 2, (b[1] + b[3]) // 2)


def drawing(pdf, page, tmp, blocks):
    out = os.path.join(tmp, 'drawing.pgm')
    run('gs', '-q', '-dNOPAUSE', '-dBATCH', '-dSAFER', '-dShowAnnots=false', '-sDEVICE=pgmraw', '-r%d' % LOW,
        '-dTextAlphaBits=4', '-dGraphicsAlphaBits=4', '-dFILTERTEXT', '-dFirstPage=%d' % page,
        '-dLastPage=%d' % page, '-sOutputFile=' + out, pdf)
    w, h, grey = read_pnm(out)
    ink = bytes(1 if v < 250 else 0 for v in grey[:w * h])
    up = DPI / LOW
    pieces = components(w, h, ink)
    rules, marks = [], []
    for c in pieces:
        cw, ch = c[2] - c[0] + 1, c[3] - c[1] + 1
        if (ch <= 2 and cw >= 10) or (cw <= 2 and ch >= 10):
            rules.append(c)
        elif cw >= 3 or ch >= 3:
            marks.append(c)
    # marks within a tenth of an inch of each other are one drawing
    clusters = [m[:4] for m in marks]
    merged = True
    while merged:
        merged = False
        for i in range(len(clusters)):
            for j in range(i + 1, len(clusters)):
                if overlaps(clusters[i], clusters[j], 5):
                    a, b = clusters[i], clusters[j]
                    clusters[i] = [min(a[0], b[0]), min(a[1], b[1]), max(a[2], b[2]), max(a[3], b[3])]
                    del clusters[j]
                    merged = True
                    break
            if merged:
                break
    # rules inside a drawing (grid lines, axes) belong to it
    free_rules = [r for r in rules if not any(overlaps(r, c, 1) for c in clusters if c[2] - c[0] >= 20 and c[3] - c[1] >= 20)]
    big = lambda b: b[2] - b[0] + 1 >= 20 and b[3] - b[1] + 1 >= 20

    def scaled(b):
        return [int(b[0] * up), int(b[1] * up), int((b[2] + 1) * up) - 1, int((b[3] + 1) * up) - 1]

    captions = [b for b in blocks if CAPTION.match(b['text'])]

    def caption_of(b):
        best, dist = None, DPI // 2
        for c in captions:
            if c['box'][0] > b[2] or c['box'][2] < b[0]:
                continue
            d = c['box'][1] - b[3] if c['box'][1] > b[3] else b[1] - c['box'][3] if c['box'][3] < b[1] else 0
            if 0 <= d <= dist:
                best, dist = c, d
        return best

    tables, pictures = [], []
    # stacks of equally long horizontal rules with text between
    horizontal = sorted((scaled(r) for r in free_rules if r[3] - r[1] <= 2 and r[2] - r[0] >= 50), key=lambda r: r[1])
    used = set()
    for i, r in enumerate(horizontal):
        if i in used:
            continue
        stack = [i]
        for j in range(i + 1, len(horizontal)):
            s = horizontal[j]
            last = horizontal[stack[-1]]
            if abs(s[0] - r[0]) <= 18 and abs(s[2] - r[2]) <= 18 and s[1] - last[3] <= int(2.5 * DPI):
                stack.append(j)
        top, bottom = horizontal[stack[0]], horizontal[stack[-1]]
        t = [min(horizontal[k][0] for k in stack), top[1], max(horizontal[k][2] for k in stack), bottom[3]]
        between = [b for b in blocks if inside(centre(b['box']), t)]
        cap = caption_of(t)
        is_table = between and (len(stack) >= 3 or (cap and TABLE_CAPTION.match(cap['text'])))
        if len(stack) >= 2 and is_table and not (cap and not TABLE_CAPTION.match(cap['text'])):
            tables.append(t)
            used.update(stack)
    for c in clusters:
        if not big(c):
            continue
        b = scaled(c)
        if any(overlaps(b, t) for t in tables):
            continue
        cap = caption_of(b)
        (tables if cap and TABLE_CAPTION.match(cap['text']) else pictures).append(b)
    rule_boxes = [scaled(r) for i, r in enumerate(free_rules)]
    return rules and rule_boxes or [], pictures, tables


def raster_images(pdf, page):
    listing = subprocess.run(['pdfimages', '-f', str(page), '-l', str(page), '-list', pdf], check=True,
                             capture_output=True, text=True).stdout.splitlines()[2:]
    return sum(1 for line in listing if line.split()[2:3] == ['image'])


def main():
    pdf, page, prefix = sys.argv[1], int(sys.argv[2]), sys.argv[3]
    with tempfile.TemporaryDirectory() as tmp:
        # grey without anti-aliasing (its one-bit mode is not repeatable), then the dither
        run('pdftoppm', '-r', str(DPI), '-gray', '-aa', 'no', '-aaVector', 'no', '-hide-annotations',
            '-f', str(page), '-l', str(page), '-singlefile', pdf, os.path.join(tmp, 'page'))
        width, height, grey = read_pnm(os.path.join(tmp, 'page.pgm'))
        write_png_1bit(prefix + '.png', width, height, screen(width, height, grey))
        _, _, blocks = text_blocks(pdf, page, tmp)
        rules, pictures, tables = drawing(pdf, page, tmp, blocks)
        images = raster_images(pdf, page)
    for b in blocks:
        c = centre(b['box'])
        if any(inside(c, p) for p in pictures):
            b['kind'] = 'label'
        elif any(inside(c, t) for t in tables):
            b['kind'] = 'cell'
        elif CAPTION.match(b['text']):
            b['kind'] = 'caption'
        else:
            b['kind'] = 'text'
    ranked = sorted(range(len(blocks)), key=lambda i: (blocks[i]['first'], i))
    for order, i in enumerate(ranked, 1):
        blocks[i]['order'] = order
    with open(prefix + '.truth', 'w') as f:
        f.write('page %d %d %d\n' % (width, height, DPI))
        f.write('images %d\n' % images)
        for b in blocks:
            f.write('block %s %d %d %d %d %d %d %s\n' % (b['kind'], *b['box'], b['order'], len(b['lines']),
                                                       b['text'][:40].replace('\n', ' ')))
        for p in pictures:
            f.write('picture %d %d %d %d\n' % tuple(p))
        for t in tables:
            f.write('table %d %d %d %d\n' % tuple(t))
        for r in rules:
            f.write('rule %d %d %d %d\n' % tuple(r))


if __name__ == '__main__':
    main()
