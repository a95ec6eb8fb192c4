#!/usr/bin/env python3
# Draws the demo game's pictures as plain SVG, one palette and one outline style for all of
# them. Usage: python3 scripts/draw-art.py assets   (rewrites the pictures listed in
# assets/README.md; the random layouts are seeded, so a run without edits changes nothing).
import os, re, sys, math, random
OUT = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), '..', 'assets')
INK = '#3A3245'; SKIN = '#FFE3D3'; SKIN2 = '#F4C7B4'; BLUSH = '#F7A8A8'; WHITE = '#FFFFFF'
LW = 4  # outline width at 1x
def svg(w, h, body, defs=''):
    d = f'<defs>{defs}</defs>' if defs else ''
    return f'<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" viewBox="0 0 {w} {h}">{d}\n{body}\n</svg>\n'
def save(name, text):
    path = os.path.join(OUT, name + '.svg')
    os.makedirs(os.path.dirname(path), exist_ok=True)
    open(path, 'w').write(text)
def f(v): return f'{v:.1f}'.rstrip('0').rstrip('.')
def st(fill, lw=LW, extra=''):
    s = f'fill="{fill}"'
    if lw: s += f' stroke="{INK}" stroke-width="{f(lw)}" stroke-linejoin="round" stroke-linecap="round"'
    return s + extra
def circle(cx, cy, r, fill, lw=LW, extra=''): return f'<circle cx="{f(cx)}" cy="{f(cy)}" r="{f(r)}" {st(fill, lw, extra)}/>'
def ellipse(cx, cy, rx, ry, fill, lw=LW, extra=''): return f'<ellipse cx="{f(cx)}" cy="{f(cy)}" rx="{f(rx)}" ry="{f(ry)}" {st(fill, lw, extra)}/>'
def rect(x, y, w, h, fill, lw=LW, rx=0, extra=''): return f'<rect x="{f(x)}" y="{f(y)}" width="{f(w)}" height="{f(h)}" rx="{f(rx)}" {st(fill, lw, extra)}/>'
def path(d, fill, lw=LW, extra=''): return f'<path d="{d}" {st(fill, lw, extra)}/>'
def line(d, lw=LW, color=INK): return f'<path d="{d}" fill="none" stroke="{color}" stroke-width="{f(lw)}" stroke-linecap="round" stroke-linejoin="round"/>'
def lgrad(id, stops, x1=0, y1=0, x2=0, y2=1):
    s = ''.join(f'<stop offset="{o}%" stop-color="{c}"/>' for o, c in stops)
    return f'<linearGradient id="{id}" x1="{x1*100}%" y1="{y1*100}%" x2="{x2*100}%" y2="{y2*100}%">{s}</linearGradient>'

# ---------- characters ----------
CH = {
 'A': dict(hair='#6B4432', hair2='#8A5A40', cloth='#FFFFFF', collar='#34477A', accent='#E0604F', eye='#7A3E2E'),
 'B': dict(hair='#2E3550', hair2='#48557A', cloth='#E8F0F8', collar='#5D7FA8', accent='#5D7FA8', eye='#2E3550'),
 'C': dict(hair='#7A4A3A', hair2='#9A6450', cloth='#3F5E7A', collar='#2E4660', accent='#E8B94A', eye='#5A3426'),
 'G': dict(hair='#CFCAC4', hair2='#E6E2DD', cloth='#B88A6A', collar='#9A6E52', accent='#E0604F', eye='#5A4A42'),
}
def eyes(k, kind, cx, cy, s):
    """Eyes around (cx, cy) at scale s."""
    c = CH[k]; out = []
    dx = 34 * s
    for side in (-1, 1):
        x = cx + side * dx
        if kind == 1:
            out.append(ellipse(x, cy, 10*s, 14*s, c['eye'], 3*s))
            out.append(circle(x + 3*s, cy - 5*s, 3.5*s, WHITE, 0))
        elif kind == 2:
            out.append(line(f'M{f(x-12*s)} {f(cy+4*s)} q{f(12*s)} {f(-16*s)} {f(24*s)} 0', 4.5*s))
        elif kind == 3:
            out.append(circle(x, cy, 14*s, WHITE, 3.5*s))
            out.append(circle(x, cy, 7*s, c['eye'], 0))
            out.append(circle(x + 2*s, cy - 3*s, 2.5*s, WHITE, 0))
        else:
            out.append(ellipse(x, cy + 3*s, 9*s, 10*s, c['eye'], 3*s))
            out.append(line(f'M{f(x - side*14*s)} {f(cy-22*s)} l{f(side*24*s)} {f(-8*s)}', 3.5*s))
        if kind != 4:
            out.append(line(f'M{f(x-12*s)} {f(cy-24*s)} q{f(12*s)} {f(-6*s)} {f(24*s)} 0', 3*s, c['hair']))
    if k == 'B':  # Minato's glasses stay with his eyes
        for side in (-1, 1):
            out.append(f'<rect x="{f(cx+side*dx-20*s)}" y="{f(cy-17*s)}" width="{f(40*s)}" height="{f(32*s)}" rx="{f(9*s)}" fill="#FFFFFF" fill-opacity="0.15" stroke="{INK}" stroke-width="{f(3*s)}"/>')
        out.append(line(f'M{f(cx-14*s)} {f(cy-4*s)} h{f(28*s)}', 3*s))
    return ''.join(out)
def mouth(kind, cx, cy, s):
    if kind == 1: return line(f'M{f(cx-14*s)} {f(cy-3*s)} q{f(14*s)} {f(14*s)} {f(28*s)} 0', 4*s)
    if kind == 2: return path(f'M{f(cx-17*s)} {f(cy-6*s)} q{f(17*s)} {f(30*s)} {f(34*s)} 0 Z', '#C9505A', 3.5*s)
    if kind == 3: return ellipse(cx, cy, 7*s, 9*s, '#C9505A', 3.5*s)
    return line(f'M{f(cx-12*s)} {f(cy+3*s)} q{f(12*s)} {f(-8*s)} {f(24*s)} 0', 4*s)
def head(k, hx, hy, r, side=0, back=True):
    """Hair behind, face, hair in front. side shifts the side ponytail."""
    c = CH[k]; o = []
    if back:
        if k == 'A':
            o.append(path(f'M{f(hx+r*0.7)} {f(hy-r*0.5)} q{f(r*0.9)} {f(r*0.2)} {f(r*0.6)} {f(r*1.6)} q{f(-r*0.3)} {f(-r*0.6)} {f(-r*0.5)} {f(-r*1.0)} Z', c['hair']))
        if k == 'C':
            o.append(path(f'M{f(hx-r*1.08)} {f(hy-r*0.1)} q0 {f(r*1.0)} {f(r*0.3)} {f(r*1.05)} h{f(r*1.56)} q{f(r*0.3)} {f(-r*0.05)} {f(r*0.3)} {f(-r*1.05)} Z', c['hair']))
        if k == 'G':
            o.append(circle(hx, hy - r*1.05, r*0.42, c['hair']))
    o.append(circle(hx, hy, r, SKIN))
    o.append(ellipse(hx - r*0.55, hy + r*0.28, r*0.16, r*0.09, BLUSH, 0, ' opacity="0.7"'))
    o.append(ellipse(hx + r*0.55, hy + r*0.28, r*0.16, r*0.09, BLUSH, 0, ' opacity="0.7"'))
    # fringe
    if k == 'A':
        o.append(path(f'M{f(hx-r*1.02)} {f(hy+r*0.1)} q{f(-r*0.05)} {f(-r*1.15)} {f(r*1.02)} {f(-r*1.12)} q{f(r*1.05)} 0 {f(r*1.02)} {f(r*1.12)} q{f(-r*0.35)} {f(-r*0.55)} {f(-r*0.75)} {f(-r*0.52)} q{f(-r*0.2)} {f(r*0.25)} {f(-r*0.55)} {f(r*0.2)} q{f(-r*0.3)} {f(r*0.05)} {f(-r*0.74)} {f(r*0.42)} Z', c['hair']))
        o.append(rect(hx + r*0.35, hy - r*0.72, r*0.34, r*0.14, c['accent'], 3, r*0.07))
    elif k == 'B':
        o.append(path(f'M{f(hx-r*1.02)} {f(hy+r*0.05)} q{f(-r*0.02)} {f(-r*1.1)} {f(r*1.02)} {f(-r*1.1)} q{f(r*1.04)} 0 {f(r*1.02)} {f(r*1.1)} l{f(-r*0.3)} {f(-r*0.45)} l{f(-r*0.25)} {f(r*0.2)} l{f(-r*0.3)} {f(-r*0.35)} l{f(-r*0.3)} {f(r*0.3)} l{f(-r*0.3)} {f(-r*0.3)} l{f(-r*0.25)} {f(r*0.35)} Z', c['hair']))
    elif k == 'C':
        o.append(path(f'M{f(hx-r*1.08)} {f(hy+r*0.2)} q{f(-r*0.05)} {f(-r*1.28)} {f(r*1.08)} {f(-r*1.25)} q{f(r*1.13)} 0 {f(r*1.08)} {f(r*1.25)} q{f(-r*0.6)} {f(-r*0.35)} {f(-r*1.0)} {f(-r*0.7)} q{f(-r*0.5)} {f(r*0.45)} {f(-r*1.16)} {f(r*0.7)} Z', c['hair']))
        # station cap
        o.append(path(f'M{f(hx-r*0.95)} {f(hy-r*0.6)} q{f(r*0.1)} {f(-r*0.65)} {f(r*0.95)} {f(-r*0.65)} q{f(r*0.85)} 0 {f(r*0.95)} {f(r*0.65)} Z', c['cloth']))
        o.append(path(f'M{f(hx-r*1.05)} {f(hy-r*0.6)} h{f(r*2.1)} q{f(-r*1.05)} {f(r*0.3)} {f(-r*2.1)} 0 Z', '#24384D'))
        o.append(circle(hx, hy - r*0.95, r*0.13, c['accent'], 3))
    elif k == 'G':
        o.append(path(f'M{f(hx-r*1.02)} {f(hy)} q{f(-r*0.02)} {f(-r*1.1)} {f(r*1.02)} {f(-r*1.1)} q{f(r*1.04)} 0 {f(r*1.02)} {f(r*1.1)} q{f(-r*0.5)} {f(-r*0.75)} {f(-r*1.02)} {f(-r*0.7)} q{f(-r*0.52)} {f(-r*0.05)} {f(-r*1.02)} {f(r*0.7)} Z', c['hair']))
    return ''.join(o)
def body(k, cx, top, bottom, sw):
    """Shoulders and torso from `top` (the chin) down to the picture's bottom; sw = shoulder half-width."""
    c = CH[k]; o = []
    o.append(rect(cx - sw*0.16, top - 20, sw*0.32, 60, SKIN, LW))
    o.append(path(f'M{f(cx-sw)} {f(bottom+10)} L{f(cx-sw)} {f(top+sw*0.55)} q0 {f(-sw*0.42)} {f(sw*0.45)} {f(-sw*0.45)} h{f(sw*1.1)} q{f(sw*0.45)} 0 {f(sw*0.45)} {f(sw*0.45)} L{f(cx+sw)} {f(bottom+10)} Z', c['cloth']))
    if k == 'A':  # sailor collar and ribbon
        o.append(path(f'M{f(cx-sw*0.6)} {f(top+sw*0.1)} L{f(cx)} {f(top+sw*0.75)} L{f(cx+sw*0.6)} {f(top+sw*0.1)} L{f(cx+sw*0.85)} {f(top+sw*0.5)} L{f(cx)} {f(top+sw*1.05)} L{f(cx-sw*0.85)} {f(top+sw*0.5)} Z', c['collar']))
        o.append(path(f'M{f(cx)} {f(top+sw*0.78)} l{f(-sw*0.3)} {f(-sw*0.18)} v{f(sw*0.36)} Z M{f(cx)} {f(top+sw*0.78)} l{f(sw*0.3)} {f(-sw*0.18)} v{f(sw*0.36)} Z', c['accent']))
        o.append(path(f'M{f(cx-sw*0.08)} {f(top+sw*0.8)} l{f(-sw*0.14)} {f(sw*0.6)} h{f(sw*0.16)} Z M{f(cx+sw*0.08)} {f(top+sw*0.8)} l{f(sw*0.14)} {f(sw*0.6)} h{f(-sw*0.16)} Z', c['accent']))
    elif k == 'B':  # open collar shirt and a cardigan
        o.append(path(f'M{f(cx-sw*0.3)} {f(top+sw*0.08)} L{f(cx)} {f(top+sw*0.5)} L{f(cx+sw*0.3)} {f(top+sw*0.08)} L{f(cx+sw*0.2)} {f(top+sw*0.35)} L{f(cx)} {f(top+sw*0.55)} L{f(cx-sw*0.2)} {f(top+sw*0.35)} Z', WHITE))
        o.append(line(f'M{f(cx)} {f(top+sw*0.55)} V{f(bottom)}', LW))
        for i in range(4): o.append(circle(cx + 12, top + sw*0.75 + i*sw*0.45, 5, c['collar'], 2.5))
        o.append(path(f'M{f(cx-sw)} {f(bottom+10)} L{f(cx-sw)} {f(top+sw*0.55)} q0 {f(-sw*0.42)} {f(sw*0.45)} {f(-sw*0.45)} L{f(cx-sw*0.3)} {f(bottom+10)} Z', c['collar']))
        o.append(path(f'M{f(cx+sw)} {f(bottom+10)} L{f(cx+sw)} {f(top+sw*0.55)} q0 {f(-sw*0.42)} {f(-sw*0.45)} {f(-sw*0.45)} L{f(cx+sw*0.3)} {f(bottom+10)} Z', c['collar']))
    elif k == 'C':  # station uniform with a gold button row and a tie
        o.append(path(f'M{f(cx-sw*0.3)} {f(top+sw*0.08)} L{f(cx)} {f(top+sw*0.5)} L{f(cx+sw*0.3)} {f(top+sw*0.08)} Z', WHITE))
        o.append(path(f'M{f(cx-sw*0.06)} {f(top+sw*0.4)} h{f(sw*0.12)} l{f(sw*0.05)} {f(sw*0.5)} l{f(-sw*0.11)} {f(sw*0.12)} l{f(-sw*0.11)} {f(-sw*0.12)} Z', '#C9505A', 3))
        for i in range(4): o.append(circle(cx - sw*0.35, top + sw*0.9 + i*sw*0.4, 6, c['accent'], 2.5))
        o.append(rect(cx + sw*0.25, top + sw*0.9, sw*0.4, sw*0.12, c['accent'], 2.5, 4))
    elif k == 'G':
        o.append(path(f'M{f(cx-sw*0.35)} {f(top+sw*0.1)} L{f(cx)} {f(top+sw*1.2)} L{f(cx+sw*0.35)} {f(top+sw*0.1)} Z', '#F4EDE2'))
    return ''.join(o)

def standing(k, headx, heady, face=''):
    """A 420 x 1024 standing picture, its face left for the e and m layers unless `face` draws it."""
    r = 88
    return svg(420, 1024, body(k, 210, heady + r*0.85, 1024, 150) + head(k, headx, heady - 5, r) + face)
def layer(k, e=None, m=None):
    """A 150 x 130 e or m layer; its centre is the point the layers are placed at."""
    if e: return svg(150, 130, eyes(k, e, 75, 55, 0.9))
    return svg(150, 130, mouth(m, 75, 100, 0.9))
def bust(k, e, m, w=600, h=700):
    r = 150; hx, hy = w/2, 300
    return svg(w, h, body(k, hx, hy + r*0.85, h, 250) + head(k, hx, hy, r) + eyes(k, e, hx, hy - 5, 1.6) + mouth(m, hx, hy + 62, 1.6))
def small(k, e, m):
    r = 68; hx, hy = 105, 140
    return svg(210, 304, body(k, hx, hy + r*0.85, 304, 92) + head(k, hx, hy, r) + eyes(k, e, hx, hy - 3, 0.72) + mouth(m, hx, hy + 30, 0.72))

HEADS = {'A': (93, -70), 'B': (228, 0), 'C': (338, 0)}
for k, (emy, dx) in HEADS.items():
    y = 512 - emy
    save(f'lumoxImg/{k}stL', standing(k, 210 + (-25 - dx), y))
    save(f'lumoxImg/{k}stR', standing(k, 210 + (25 + dx), y))
    for i in range(1, 5):
        save(f'lumoxImg/{k}e{i}', layer(k, e=i))
        save(f'lumoxImg/{k}m{i}', layer(k, m=i))
# Grandma appears only in a memory, smiling: her face is drawn in, where the layers would sit.
GX, GY = 210 + 25, 400
save('lumoxImg/GstR', standing('G', GX, GY, eyes('G', 2, GX, GY - 10, 0.9) + mouth(1, GX, GY + 35, 0.9)))

def cat(w, h):
    cx, cy = w/2, h*0.62
    o = [ellipse(cx, cy + h*0.15, w*0.36, h*0.25, WHITE),
         path(f'M{f(cx+w*0.3)} {f(cy+h*0.3)} q{f(w*0.25)} {f(-h*0.05)} {f(w*0.12)} {f(-h*0.3)}', 'none', LW+4),
         circle(cx, cy - h*0.12, w*0.3, WHITE),
         path(f'M{f(cx-w*0.27)} {f(cy-h*0.2)} l{f(w*0.02)} {f(-h*0.2)} l{f(w*0.15)} {f(h*0.1)} Z', WHITE),
         path(f'M{f(cx+w*0.27)} {f(cy-h*0.2)} l{f(-w*0.02)} {f(-h*0.2)} l{f(-w*0.15)} {f(h*0.1)} Z', WHITE),
         path(f'M{f(cx-w*0.24)} {f(cy-h*0.24)} l{f(w*0.02)} {f(-h*0.1)} l{f(w*0.07)} {f(h*0.05)} Z M{f(cx+w*0.24)} {f(cy-h*0.24)} l{f(-w*0.02)} {f(-h*0.1)} l{f(-w*0.07)} {f(h*0.05)} Z', BLUSH, 0),
         line(f'M{f(cx-w*0.16)} {f(cy-h*0.12)} q{f(w*0.05)} {f(-h*0.04)} {f(w*0.1)} 0 M{f(cx+w*0.06)} {f(cy-h*0.12)} q{f(w*0.05)} {f(-h*0.04)} {f(w*0.1)} 0', 5),
         path(f'M{f(cx-8)} {f(cy-h*0.05)} h16 l-8 8 Z', BLUSH, 2.5),
         line(f'M{f(cx-w*0.42)} {f(cy-h*0.06)} l{f(w*0.16)} {f(h*0.02)} M{f(cx-w*0.42)} {f(cy)} l{f(w*0.16)} {f(-h*0.02)} M{f(cx+w*0.42)} {f(cy-h*0.06)} l{f(-w*0.16)} {f(h*0.02)} M{f(cx+w*0.42)} {f(cy)} l{f(-w*0.16)} {f(-h*0.02)}', 2.5)]
    return svg(w, h, ''.join(o))
save('lumoxImg/Kcat', cat(344, 520))

def train(w=1720, h=700, lead=True):
    o = []
    y0 = 150
    o.append(rect(20, y0, w - 40, 430, '#F4EAD2', LW+1, 40))
    o.append(rect(20, y0 + 300, w - 40, 60, '#3E8A6A', 0))
    o.append(rect(20, y0 + 370, w - 40, 14, '#E0604F', 0))
    o.append(rect(20, y0, w - 40, 430, 'none', LW+1, 40))
    for i in range(7):
        x = 120 + i * 220
        o.append(rect(x, y0 + 60, 150, 140, '#BFE2F2', LW, 14))
        o.append(line(f'M{x+20} {y0+170} l40 -90 M{x+70} {y0+180} l40 -90', 6, '#FFFFFF'))
    if lead:
        o.append(rect(w - 200, y0 + 40, 120, 240, '#DCCFB2', LW, 12))
    for x in (160, 420, w - 420, w - 160):
        o.append(circle(x, y0 + 470, 48, '#5B5566'))
        o.append(circle(x, y0 + 470, 16, '#C9C4CF', 3))
    o.append(rect(60, y0 - 30, w - 120, 30, '#9AA3AE', LW, 10))
    return svg(w, h, ''.join(o))
save('lumoxImg/Ttrain', train(lead=True))
save('lumoxImg/Utrain', train(lead=False))

# ---------- backgrounds ----------
W, H = 768, 1148
def clouds(rng, n, ymin, ymax, w=W, color='#FFFFFF', op=0.95, scale=1.0):
    o = []
    for _ in range(n):
        x = rng.uniform(0, w); y = rng.uniform(ymin, ymax); s = rng.uniform(0.6, 1.3) * scale
        o.append(f'<g opacity="{op}">' + ''.join(
            ellipse(x + dx*s, y + dy*s, rx*s, ry*s, color, 0) for dx, dy, rx, ry in
            ((0, 0, 90, 34), (-60, 10, 55, 26), (60, 8, 60, 28), (-10, -22, 50, 34), (30, -14, 46, 30))) + '</g>')
    return ''.join(o)
# A pan moves a sky and the background under it as one column: the sky's bottom row meets the
# background's top row. The colours of each column come from one ramp (column y, colour), cut
# into the sky and into the background's upper band, so the two meet in the same colour. A full
# fill reaches PAD units past the picture's edges: a picture drawn at a size that is no whole
# number of pixels would otherwise keep a part-covered last row, a dark line along the seam.
PAD = 4
WALL = '#F3E4CF'  # the room's wall, where the room's skies end
ROOM_SKY = [(0, '#6FB7E8'), (800, '#CDEBFA'), (H, WALL)]
ROOF_SKY = [(0, '#3A8AD6'), (H, '#62B1E8'), (H + 700, '#CDEFFC')]
TOWN_SKY = [(0, '#3F93D8'), (H, '#74BDEA'), (H + 560, '#D8F0FB')]  # the street and the promenade
DUSK_SKY = [(0, '#463C84'), (700, '#7C5A9C'), (H, '#B06C8E'), (H + 280, '#E58A6E'), (H + 620, '#F7C27A')]
NIGHT_SKY = [(0, '#0E1230'), (1600, '#1E2A5E'), (1950, '#3A4C86'), (2180, '#9A8AA8'), (2 * H, WALL)]
def mix(a, b, t):
    ca, cb = (int(a[i:i + 2], 16) for i in (1, 3, 5)), (int(b[i:i + 2], 16) for i in (1, 3, 5))
    return '#' + ''.join(f'{round(x + (y - x) * t):02X}' for x, y in zip(ca, cb))
def ramp_at(ramp, y):
    if y <= ramp[0][0]: return ramp[0][1]
    for (y0, c0), (y1, c1) in zip(ramp, ramp[1:]):
        if y <= y1: return mix(c0, c1, (y - y0) / (y1 - y0))
    return ramp[-1][1]
def column_fill(id, ramp, top, y0, y1, w=W):
    """A rect from y0 to y1 of a picture whose top row sits at `top` in the column, painted with
    that stretch of the ramp; returns (gradient, rect)."""
    ys = [y0 + top] + [y for y, _ in ramp if y0 + top < y < y1 + top] + [y1 + top]
    stops = [(f((y - top - y0) / (y1 - y0) * 100), ramp_at(ramp, y)) for y in ys]
    return lgrad(id, stops), rect(-PAD, y0, w + 2 * PAD, y1 - y0, f'url(#{id})', 0)
def sky_picture(ramp, seed, ncl, h=H, stars=0, sun=None, cloud_color='#FFFFFF', fine_from=None):
    """fine_from: where a steep end of the ramp gets a gradient of its own over the whole one, whose
    few colour steps over a tall picture would show there as bands."""
    rng = random.Random(seed)
    d, fill = column_fill('g', ramp, 0, -PAD, h + PAD)
    o = [fill]
    if fine_from is not None:
        d2, fine = column_fill('g2', ramp, 0, fine_from, h + PAD)
        d += d2; o.append(fine)
    for _ in range(stars):
        x, y, r = rng.uniform(0, W), rng.uniform(0, h * 0.85), rng.uniform(1.2, 3.2)
        o.append(circle(x, y, r, '#FFF8DC', 0, f' opacity="{rng.uniform(0.5, 1):.2f}"'))
    if sun: o.append(circle(*sun, '#FFE9A8', 0, ' opacity="0.9"'))
    o.append(clouds(rng, ncl, h * 0.1, h * 0.9, color=cloud_color, op=0.9))
    return svg(W, h, ''.join(o), d)
sky_art = {'sky_room': sky_picture(ROOM_SKY, 1, 7),
           'sky_roof': sky_picture(ROOF_SKY, 2, 5, sun=(600, 260, 70)),
           'sky_town': sky_picture(TOWN_SKY, 5, 6),
           'sky_dusk': sky_picture(DUSK_SKY, 3, 5, cloud_color='#FBD3C0'),
           'sky_night': sky_picture(NIGHT_SKY, 4, 2, h=2 * H, stars=140, cloud_color='#4A5A92',
                                        fine_from=1950)}
for name, text in sky_art.items(): save('lumoxImg/bg/' + name, text)

def room():
    o = [rect(0, 0, W, H, WALL, 0),
         rect(0, 820, W, 328, '#D9C48E', 0)]
    for i in range(5): o.append(line(f'M0 {860 + i*70} H{W}', 3, '#BFA972'))
    o.append(line(f'M{W/2} 820 V{H}', 3, '#BFA972'))
    # window with the morning sky
    o.append(rect(90, 140, 380, 420, '#A9D8F2', LW+2, 6))
    o.append(ellipse(200, 260, 70, 26, WHITE, 0) + ellipse(350, 330, 90, 30, WHITE, 0))
    o.append(line('M280 140 V560 M90 350 H470', LW+2))
    o.append(rect(70, 120, 420, 30, '#C08A5A', LW, 6))
    o.append(path('M70 150 q40 200 10 420 h-40 V150 Z', '#F2A7B5', LW) + path('M490 150 q-40 200 -10 420 h40 V150 Z', '#F2A7B5', LW))
    # closet with sliding doors, one open, boxes inside
    o.append(rect(520, 120, 248, 700, '#C08A5A', LW))
    o.append(rect(540, 140, 228, 660, '#7A5A44', LW))
    o.append(line('M540 470 H768', LW))
    o.append(rect(560, 380, 120, 90, '#E8C48A', LW, 6) + rect(600, 300, 100, 80, '#8CC0A0', LW, 6) + rect(570, 660, 170, 140, '#D6A46A', LW, 8))
    o.append(ellipse(650, 460, 60, 14, '#B0B8C8', LW))  # the tin
    # low desk and a cushion
    o.append(rect(80, 720, 360, 40, '#B57A4E', LW, 8) + rect(100, 760, 24, 120, '#9A6440', LW) + rect(396, 760, 24, 120, '#9A6440', LW))
    o.append(path('M200 710 l60 -30 l-10 30 Z', WHITE, 3))  # a paper plane on the desk
    o.append(ellipse(260, 960, 150, 50, '#E0604F', LW))
    return svg(W, H, ''.join(o))
save('lumoxImg/bg/room', room())

def street():
    d, band = column_fill('s', TOWN_SKY, H, -PAD, 520)
    o = [band, rect(0, 520, W, H - 520, '#CFC6B8', 0)]
    o.append(path(f'M300 520 L0 {H} H{W} L468 520 Z', '#E6DDCF', 0))
    o.append(line(f'M384 540 V{H}', 6, '#FFFFFF'))
    cols = ['#E0604F', '#8CC084', '#F2B84B', '#6FA8DC', '#C792C8', '#F29E6B']
    for side in (-1, 1):
        for i in range(4):
            near = 1 + i * 0.55
            x0 = 384 + side * (60 + 50 * near ** 1.6)
            w = 70 * near; top = 520 - 150 * near * 0.9; bot = 520 + 120 * near * 0.8
            x = x0 if side > 0 else x0 - w
            o.append(rect(x, top, w, bot - top, '#F3E4CF', LW))
            o.append(rect(x, top + (bot-top)*0.15, w, (bot-top)*0.12, cols[(i + (side > 0) * 3) % 6], LW))
            o.append(rect(x + w*0.12, top + (bot-top)*0.45, w*0.76, (bot-top)*0.45, '#8A6A54', LW))
    for i in range(9):  # festival lanterns on a wire
        x = 60 + i * 81; y = 180 + 30 * math.sin(i / 8 * math.pi)
        o.append(ellipse(x, y + 40, 18, 26, '#F7A35C' if i % 2 else '#E0604F', 3))
    o.append(line('M0 170 Q384 260 768 170', 3))
    return svg(W, H, ''.join(o), d)
save('lumoxImg/bg/street', street())

def roof():
    d, band = column_fill('s', ROOF_SKY, H, -PAD, 700)
    o = [band]
    rng = random.Random(7)
    o.append(clouds(rng, 3, 120, 420))
    o.append(rect(0, 520, W, 120, '#4F9BC4', 0))  # sea
    for i in range(12):  # town roofs below
        x = i * 70 - 20; hgt = rng.uniform(40, 90)
        o.append(rect(x, 640 - hgt, 64, hgt + 20, rng.choice(['#E8C4A0', '#D9A873', '#C9D6E0', '#F3E4CF']), 3))
        o.append(path(f'M{x-4} {640-hgt} l36 -26 l36 26 Z', rng.choice(['#6FA8DC', '#E0604F', '#7D8C99']), 3))
    o.append(rect(0, 660, W, H - 660, '#C9C9C9', 0))
    for i in range(6): o.append(line(f'M0 {720 + i*80} H{W}', 2, '#B0B0B0'))
    # fence
    o.append(line('M0 560 H768 M0 660 H768', 6, '#6E7E8C'))
    for i in range(0, 800, 24): o.append(line(f'M{i} 560 V660', 3, '#8595A3'))
    # water tower
    o.append(rect(540, 300, 180, 150, '#E6E6E6', LW, 20) + rect(560, 450, 20, 230, '#9AA3AE', LW) + rect(680, 450, 20, 230, '#9AA3AE', LW))
    o.append(rect(40, 760, 220, 30, '#A0A0A0', LW, 6))
    return svg(W, H, ''.join(o), d)
save('lumoxImg/bg/roof', roof())

def station():
    d, band = column_fill('s', DUSK_SKY, H, -PAD, 620)
    o = [band, circle(560, 560, 90, '#FFD98A', 0, ' opacity="0.9"')]
    o.append(rect(0, 560, W, 80, '#C86A5A', 0, extra=' opacity="0.6"'))  # sea at dusk
    o.append(rect(0, 620, W, 140, '#6A5A6E', 0))  # rails bed
    o.append(line('M0 660 H768 M0 720 H768', 6, '#3A3245'))
    for i in range(0, 800, 40): o.append(line(f'M{i} 650 v80', 5, '#5A4A52'))
    o.append(rect(0, 760, W, H - 760, '#D9A873', 0))  # platform
    o.append(rect(0, 760, W, 26, '#F3E4CF', LW))
    o.append(path('M0 786 H768 V800 H0 Z', '#F2B84B', 0))
    # roof over the platform
    o.append(path('M-10 120 L778 200 V240 L-10 170 Z', '#8A5A4A', LW))
    for x in (120, 660): o.append(rect(x, 200 if x < 400 else 230, 24, 560, '#7A5A54', LW))
    # bench and the name board (no letters)
    o.append(rect(380, 880, 260, 26, '#C08A5A', LW, 6) + rect(400, 906, 18, 70, '#7A5A44', LW) + rect(600, 906, 18, 70, '#7A5A44', LW))
    o.append(rect(200, 360, 260, 90, WHITE, LW, 10) + line('M230 405 h200', 8, '#3E8A6A'))
    o.append(rect(320, 450, 14, 120, '#7A5A54', LW))
    return svg(W, H, ''.join(o), d)
save('lumoxImg/bg/station', station())

def promenade():
    w = 2 * W
    d, band = column_fill('s', TOWN_SKY, H, -PAD, 560, w=w)
    d += lgrad('sea', [(0, '#3F8FBF'), (100, '#7CC3DE')])
    rng = random.Random(11)
    o = [band, clouds(rng, 6, 80, 420, w=w), rect(0, 540, w, 300, 'url(#sea)', 0)]
    for i in range(40):
        x, y = rng.uniform(0, w), rng.uniform(570, 820)
        o.append(line(f'M{x:.0f} {y:.0f} q20 -10 40 0', 3, '#FFFFFF'))
    o.append(path(f'M1180 560 q60 -70 140 -20 q50 -40 110 20 Z', '#6E9E78', LW))  # an island
    o.append(rect(0, 830, w, 60, '#BFB6A8', LW))  # sea wall
    o.append(rect(0, 890, w, H - 890, '#E6DDCF', 0))
    for i in range(0, w, 160):
        o.append(rect(i + 70, 640, 12, 250, '#5D6B78', LW))
        o.append(ellipse(i + 76, 636, 26, 14, '#F2B84B', LW))
    o.append(line(f'M0 760 H{w} M0 800 H{w}', 5, '#5D6B78'))
    for i in range(0, w, 48): o.append(line(f'M{i} 760 V830', 3, '#7D8C99'))
    # a boat and gulls
    o.append(path('M300 620 h160 l-30 40 h-100 Z', WHITE, LW) + line('M380 620 V540', LW) + path('M384 548 l50 60 h-50 Z', '#E0604F', 3))
    for x, y in ((900, 200), (980, 240), (1400, 160)): o.append(line(f'M{x} {y} q15 -15 30 0 q15 -15 30 0', 4))
    return svg(w, H, ''.join(o), d)
save('lumoxImg/bg/promenade', promenade())

# ---------- overlays and cards ----------
def plane(cx, cy, s, rot, fill=WHITE):
    pts = [(-60, 0), (60, -10), (-20, 30), (-40, 8)]
    def tr(x, y):
        a = math.radians(rot); return cx + s*(x*math.cos(a) - y*math.sin(a)), cy + s*(x*math.sin(a) + y*math.cos(a))
    p = [tr(*q) for q in pts]
    fold = tr(-10, 6)
    return path(f'M{f(p[0][0])} {f(p[0][1])} L{f(p[1][0])} {f(p[1][1])} L{f(p[2][0])} {f(p[2][1])} L{f(fold[0])} {f(fold[1])} Z', fill, LW*s**0.5) + \
           path(f'M{f(p[0][0])} {f(p[0][1])} L{f(p[1][0])} {f(p[1][1])} L{f(p[3][0])} {f(p[3][1])} Z', '#DCE6F0', LW*s**0.5)
for i, (rot, dy) in enumerate([(-8, 0), (4, 10), (-16, -8)], 1):
    save(f'Game/parts/plane{i}', svg(200, 200, line(f'M10 {140+dy} q40 -30 80 -20', 3, '#FFFFFF') + plane(110, 100 + dy, 1.2, rot)))
def eyecatch(n):
    d = lgrad('e', [(0, ['#6FB7E8', '#F29E6B', '#1E2A5E'][n-1]), (100, ['#E6F4FB', '#FBD3C0', '#5A6AA6'][n-1])])
    o = [rect(8, 8, 624, 384, 'url(#e)', LW+2, 28)]
    rng = random.Random(20 + n)
    if n == 1:
        o.append('<g transform="translate(50 0)">' + clouds(rng, 3, 290, 340, w=200, scale=0.6) + '</g>')
        o.append(plane(470, 170, 1.8, -12) + line('M120 330 q150 -40 260 -140', 4, '#FFFFFF'))
    elif n == 2:
        o.append(circle(150, 170, 60, '#FFE9A8', 0))
        o.append(rect(8, 250, 624, 142, '#C86A5A', 0, extra=' opacity="0.5"'))
        o.append(rect(40, 220, 300, 70, '#F4EAD2', LW, 14) + rect(40, 262, 300, 12, '#3E8A6A', 0))
        for i in range(4): o.append(rect(60 + i*70, 232, 44, 26, '#BFE2F2', 3, 5))
        o.append(line('M20 300 H620', 5))
    else:
        for _ in range(40): o.append(circle(rng.uniform(20, 620), rng.uniform(20, 380), rng.uniform(1.5, 3.5), '#FFF8DC', 0))
        o.append(rect(80, 150, 220, 150, '#BFE2F2', LW, 6) + path('M80 150 L190 240 L300 150', 'none', LW))
        o.append(plane(250, 110, 0.9, -20))
    o.append(rect(8, 8, 624, 384, 'none', LW+2, 28))
    return svg(640, 400, ''.join(o), d)
for n in (1, 2, 3): save(f'Game/parts/Eyecatch{n}', eyecatch(n))
save('Game/parts/oldday', svg(W, H, f'<rect width="{W}" height="{H}" fill="#C8A27A" opacity="0.35"/>'
     f'<rect x="0" y="0" width="{W}" height="{H}" fill="none" stroke="#7A5A3A" stroke-width="120" opacity="0.35"/>'
     f'<rect x="40" y="40" width="{W-80}" height="{H-80}" rx="40" fill="none" stroke="#F3E4CF" stroke-width="6" opacity="0.6"/>'))
# title logo and title background: a paper plane drawing a loop over a rising sun
logo = [circle(240, 170, 110, '#F7C27A', LW+2), circle(240, 170, 80, '#F29E6B', 0),
        line('M40 250 q120 -40 200 -60 q120 -30 110 -100 q-10 -60 -70 -40 q-60 30 10 80 q60 40 150 -10', 6, '#FFFFFF'),
        line('M40 250 q120 -40 200 -60 q120 -30 110 -100 q-10 -60 -70 -40 q-60 30 10 80 q60 40 150 -10', 2, INK),
        plane(440, 110, 1.3, -30)]
save('Common/parts/titleLogo', svg(480, 300, ''.join(logo)))
d = lgrad('t', [(0, '#5A4A8E'), (50, '#E58A6E'), (100, '#F7C27A')])
rng = random.Random(5)
save('lumoxImg/bg/title', svg(W, H, f'<rect width="{W}" height="{H}" fill="url(#t)"/>' + clouds(rng, 5, 100, 700, color='#FBD3C0', op=0.8) +
     rect(0, 900, W, 248, '#4F6E9E', 0) + ''.join(plane(rng.uniform(60, 700), rng.uniform(150, 850), rng.uniform(0.4, 0.8), rng.uniform(-30, 10)) for _ in range(6)), d))

# ---------- the viewer's tall pictures: the foreword and the making of ----------
def g(x, y, s, body): return f'<g transform="translate({f(x)} {f(y)}) scale({s})">{body}</g>'
_uses = [0]
def strip_svg(text):
    """The body of a picture drawn above, to place inside another; its gradients renamed apart."""
    _uses[0] += 1
    head, rest = text.split('\n', 1)
    defs = head[head.find('<defs>'):] if '<defs>' in head else ''
    body = defs + rest.rsplit('\n</svg>', 1)[0]
    for gid in re.findall(r'id="([^"]+)"', text):
        body = body.replace(f'id="{gid}"', f'id="{gid}{_uses[0]}"').replace(f'url(#{gid})', f'url(#{gid}{_uses[0]})')
    return body

def foreword():
    """A paper plane's way from the town by the sea up through the day, the dusk and the night."""
    w, h = 720, 3840
    d = lgrad('fw', [(0, '#0E1230'), (22, '#2A3470'), (40, '#8E5C9E'), (52, '#F29E6B'), (62, '#9FD3F0'), (100, '#E6F4FB')])
    rng = random.Random(31)
    o = [f'<rect width="{w}" height="{h}" fill="url(#fw)"/>']
    for _ in range(160):  # stars fade out toward the dusk
        y = rng.uniform(0, 1500)
        o.append(circle(rng.uniform(0, w), y, rng.uniform(1, 3.4), '#FFF8DC', 0, f' opacity="{1 - y / 1700:.2f}"'))
    o.append(circle(540, 300, 70, '#FFF3C4', 0) + circle(570, 285, 62, '#2A3470', 0))  # the moon
    o.append(circle(200, 1950, 110, '#FFD98A', 0, ' opacity="0.85"'))  # the setting sun
    o.append(clouds(rng, 5, 1700, 2200, w=w, color='#FBD3C0', op=0.8))
    o.append(clouds(rng, 8, 2350, 3200, w=w))
    # the trail of the plane, looping up the whole picture
    trail = 'M120 3520 C 600 3300, 80 3000, 420 2750 S 650 2300, 300 2050 S 60 1600, 380 1300 S 640 800, 480 500'
    o.append(line(trail, 7, '#FFFFFF') + line(trail, 2, INK))
    for x, y, s, r in ((150, 3480, 1.1, -40), (430, 2740, 0.9, -70), (300, 2050, 0.8, -100), (380, 1300, 0.7, -60), (480, 480, 0.9, -80)):
        o.append(plane(x, y, s, r))
    for x, y in ((520, 2600), (560, 2640), (140, 2900), (620, 3050)):
        o.append(line(f'M{x} {y} q12 -12 24 0 q12 -12 24 0', 4))
    # the town, the school and the sea at the bottom
    o.append(rect(0, 3560, w, 280, '#4F9BC4', 0))
    for i in range(12):
        x = i * 62; hgt = rng.uniform(50, 120)
        o.append(rect(x, 3600 - hgt, 58, hgt + 60, rng.choice(['#E8C4A0', '#D9A873', '#C9D6E0', '#F3E4CF']), 3))
        o.append(path(f'M{x-4} {3600-hgt} l33 -24 l33 24 Z', rng.choice(['#6FA8DC', '#E0604F', '#7D8C99']), 3))
    o.append(rect(380, 3440, 300, 220, '#F3E4CF', LW) + rect(380, 3420, 300, 24, '#C9C9C9', LW))
    for i in range(4): o.append(rect(400 + i * 70, 3480, 44, 50, '#BFE2F2', 3, 4))
    o.append(rect(0, 3680, w, 160, '#3F8FBF', 0))
    # two small figures on the roof, one waving
    o.append(g(470, 3330, 0.32, strip_svg(small('A', 2, 2))) + g(540, 3320, 0.32, strip_svg(small('B', 1, 1))))
    return svg(w, h, ''.join(o), d)

def making():
    """How a picture of the demo is made: palette, outline, layers, backgrounds and cards."""
    w, h = 720, 3840
    o = [rect(0, 0, w, h, '#F3E4CF', 0)]
    for y in range(0, h, 40): o.append(line(f'M0 {y} H{w}', 1, '#E6D3B8'))
    # 1. the palette
    pal = [INK, SKIN, BLUSH, '#6B4432', '#34477A', '#E0604F', '#2E3550', '#5D7FA8', '#3F5E7A', '#E8B94A', '#9FD3F0', '#F29E6B']
    o.append(rect(30, 30, 660, 300, WHITE, LW, 24))
    for i, c in enumerate(pal):
        o.append(circle(100 + (i % 6) * 104, 110 + (i // 6) * 130, 42, c))
    # 2. the outline: one stroke, round joins
    o.append(rect(30, 370, 660, 260, WHITE, LW, 24))
    o.append(line('M80 560 C 180 400, 300 620, 420 460 S 600 520, 650 420', 12, INK))
    o.append(line('M80 600 C 180 440, 300 660, 420 500 S 600 560, 650 460', 4, INK))
    # 3. a face in its layers: base, eyes, mouth, then together
    o.append(rect(30, 670, 660, 760, WHITE, LW, 24))
    base = strip_svg(standing('A', 255, 414))
    eyes_l = strip_svg(layer('A', e=1)); mouth_l = strip_svg(layer('A', m=1))
    o.append(g(50, 700, 0.55, base))
    o.append(g(290, 780, 1.3, rect(0, 0, 150, 130, 'none', 2, 10, ' stroke-dasharray="8 6"') + eyes_l))
    o.append(g(290, 980, 1.3, rect(0, 0, 150, 130, 'none', 2, 10, ' stroke-dasharray="8 6"') + mouth_l))
    o.append(g(470, 700, 0.55, base + g(255 - 75, 414 - 65, 1, eyes_l + mouth_l)))
    for y in (860, 1060): o.append(line(f'M255 {y} h25 m-10 -10 l10 10 l-10 10', 4))
    # 4. four expressions of the layers
    o.append(rect(30, 1470, 660, 420, WHITE, LW, 24))
    for i in range(4):
        o.append(g(60 + i * 160, 1500, 0.25, strip_svg(bust('A', [1, 3, 4, 2][i], [1, 3, 4, 2][i]))))
        o.append(g(60 + i * 160, 1700, 0.25, strip_svg(bust('B' if i % 2 else 'C', [2, 1, 3, 4][i], [1, 2, 3, 4][i]))))
    # 5. backgrounds as thumbnails, with the sky above each
    o.append(rect(30, 1930, 660, 980, WHITE, LW, 24))
    for i, (bg, sky) in enumerate((('room', 'sky_room'), ('roof', 'sky_roof'), ('station', 'sky_dusk'))):
        x = 60 + i * 212
        o.append(g(x, 1960, 0.25, strip_svg(sky_art[sky])) + g(x, 1960 + 287, 0.25, strip_svg(bg_thumb[bg])))
        o.append(rect(x, 1960, 192, 574, 'none', 3))
    o.append(g(60, 2580, 0.39, strip_svg(bg_thumb['promenade'])) + rect(60, 2580, 600, 448, 'none', 3))
    # 6. cards, the mosaic frames and the cat
    o.append(rect(30, 2950, 660, 860, WHITE, LW, 24))
    for i in range(3): o.append(g(60 + i * 212, 2980, 0.3, strip_svg(eyecatch(i + 1))))
    for i in range(3): o.append(g(80 + i * 200, 3140, 0.8, plane(100, 100, 1.2, [-8, 4, -16][i])))
    o.append(g(230, 3340, 0.8, strip_svg(cat(344, 520))))
    return svg(w, h, ''.join(o))

# thumbnails reuse the backgrounds drawn above
bg_thumb = {'room': room(), 'roof': roof(), 'station': station(), 'promenade': promenade()}
save('lumoxImg/scn_jp/Maegaki', foreword())
save('lumoxImg/scn_jp/Making', making())
