#!/usr/bin/env python3
"""Writes the SVG sources of every image under assets/images.

The SVG files are what the build renders and what is committed; this script is
how they were drawn, so shared shapes (hats, icons, badge frames) are defined
once here instead of being copied between files. Edit here, run it, commit both:

    python3 tools/artc/draw_art.py
"""

import math
import os
import sys

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets", "images")

# Piece colours, button colours and the house inks.
GREEN = "#50de72"
ORANGE = "#ff9500"
BLUE = "#007aff"
RED = "#ff3b30"
ATOMIZE = "#6cc0c5"
MIDDLE = "#eeb24a"
CLONE = "#e46a5d"
YELLOW = "#ffd800"
INK = "#3b3541"
WHITE = "#ffffff"
GOLD = "#ffc53d"
SILVER = "#c9d1d9"
BRONZE = "#e3965b"
FONT = "font-family=\"DejaVu Sans\" font-weight=\"bold\""


def shade(colour, factor):
    """The colour darkened (factor < 1) or lightened towards white (factor > 1)."""
    r, g, b = (int(colour[i:i + 2], 16) for i in (1, 3, 5))
    if factor <= 1:
        r, g, b = (round(c * factor) for c in (r, g, b))
    else:
        t = factor - 1
        r, g, b = (round(c + (255 - c) * t) for c in (r, g, b))
    return "#%02x%02x%02x" % (r, g, b)


def svg(width, height, body, defs=""):
    head = ('<svg xmlns="http://www.w3.org/2000/svg" width="%g" height="%g" viewBox="0 0 %g %g">\n'
            % (width, height, width, height))
    note = "<!-- Drawn by tools/artc/draw_art.py; change it there. -->\n"
    if defs:
        defs = "<defs>\n%s\n</defs>\n" % defs
    return head + note + defs + body + "\n</svg>\n"


def write(path, text):
    full = os.path.join(ROOT, path)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, "w", encoding="utf-8") as out:
        out.write(text)


def text(x, y, size, content, fill=INK, anchor="middle", extra=""):
    return ('<text x="%g" y="%g" font-size="%g" %s fill="%s" text-anchor="%s" %s>%s</text>'
            % (x, y, size, FONT, fill, anchor, extra, content))


def star_points(cx, cy, outer, inner, points=5, rotation=-90):
    coords = []
    for k in range(points * 2):
        r = outer if k % 2 == 0 else inner
        a = math.radians(rotation + k * 180 / points)
        coords.append("%.2f,%.2f" % (cx + r * math.cos(a), cy + r * math.sin(a)))
    return " ".join(coords)


def star(cx, cy, outer, fill, inner_ratio=0.45, extra=""):
    return '<polygon points="%s" fill="%s" stroke="%s" stroke-width="%g" stroke-linejoin="round" %s/>' % (
        star_points(cx, cy, outer, outer * inner_ratio), fill, fill, outer * 0.18, extra)


# ---------------------------------------------------------------------------
# Hats. Each is drawn in a 35 x 35 frame whose centre sits 15 above the dot's
# centre once the hat has settled, so the brims sit near y = 22 and cover the
# top of the dot. Each colour has its own outline: red a top hat, blue a
# bowler, green a beanie with a pom-pom, orange a pointed witch hat. A hat is a
# list of (shape, role) pairs; the silhouette (the "bg_" frame) is the same
# shapes in white, grown by 2 units.

def hat_shapes(kind):
    if kind == "red":
        return [
            ('<rect x="9.5" y="3" width="16" height="18" rx="2.5" fill="{main}"/>', True),
            ('<rect x="9.5" y="14.5" width="16" height="4.5" fill="{dark}"/>', False),
            ('<rect x="3.5" y="19" width="28" height="5.5" rx="2.75" fill="{main}"/>', True),
            ('<rect x="12" y="5" width="2.6" height="8" rx="1.3" fill="#fff" opacity="0.35"/>', False),
        ]
    if kind == "blue":
        return [
            ('<path d="M7.5,21 C7.5,6 27.5,6 27.5,21 Z" fill="{main}"/>', True),
            ('<path d="M7.6,17 H27.4 C27.5,18.2 27.5,19.4 27.5,20.5 H7.5 C7.5,19.4 7.5,18.2 7.6,17 Z" fill="{dark}"/>', False),
            ('<path d="M3,20.5 Q17.5,25.5 32,20.5 Q33,24 29,25 Q17.5,28 6,25 Q2,24 3,20.5 Z" fill="{main}"/>', True),
            ('<path d="M12,14 Q12.5,10 16,9" stroke="#fff" stroke-width="2" stroke-linecap="round" fill="none" opacity="0.4"/>', False),
        ]
    if kind == "green":
        return [
            ('<path d="M5.5,21 C5.5,6.5 29.5,6.5 29.5,21 Z" fill="{main}"/>', True),
            ('<circle cx="17.5" cy="7" r="4.5" fill="{light}"/>', True),
            ('<rect x="4" y="18" width="27" height="7" rx="3.5" fill="{dark}"/>', True),
            ('<path d="M9,19.5 V23.5 M13,19.5 V23.5 M17.5,19.5 V23.5 M22,19.5 V23.5 M26,19.5 V23.5" '
             'stroke="{main}" stroke-width="1.4" stroke-linecap="round"/>', False),
            ('<path d="M10,15 Q11,11.5 14,10.5" stroke="#fff" stroke-width="2" stroke-linecap="round" fill="none" opacity="0.4"/>', False),
        ]
    if kind == "orange":
        return [
            ('<path d="M9,21 L15.5,8 Q18.5,2 27.5,3 Q21.5,5.5 20.5,9.5 L26,21 Z" fill="{main}"/>', True),
            ('<path d="M10.8,16.5 H24.2 L25.6,19.5 H9.4 Z" fill="{dark}"/>', False),
            ('<rect x="15.5" y="16" width="4" height="4" rx="0.8" fill="none" stroke="' + YELLOW + '" stroke-width="1.2"/>', False),
            ('<ellipse cx="17.5" cy="21.8" rx="14.5" ry="3.4" fill="{main}"/>', True),
            ('<path d="M14.5,14 L17,9" stroke="#fff" stroke-width="2" stroke-linecap="round" opacity="0.4"/>', False),
        ]
    raise ValueError(kind)


HAT_COLOURS = {"red": RED, "blue": BLUE, "green": GREEN, "orange": ORANGE}


def hat(kind, colour=None):
    colour = colour or HAT_COLOURS[kind]
    fills = {"main": colour, "dark": shade(colour, 0.72), "light": shade(colour, 1.3)}
    return "\n".join(s.format(**fills) for s, _ in hat_shapes(kind))


def hat_silhouette(kind):
    parts = []
    for shape, outline in hat_shapes(kind):
        if outline:
            s = shape.format(main=WHITE, dark=WHITE, light=WHITE)
            parts.append(s.replace("/>", ' stroke="#fff" stroke-width="4" stroke-linejoin="round"/>', 1)
                         if "stroke=" not in s else s)
    return "\n".join(parts)


def dot_face(cx=15, cy=15, scale=1.0):
    """The dot: white (the screens tint it), a soft lower shade, eyes and a moustache."""
    return ('<g transform="translate(%g,%g) scale(%g) translate(-15,-15)">\n'
            '<circle cx="15" cy="15" r="14.5" fill="#e4e4e4"/>\n'
            '<circle cx="15" cy="13.6" r="13.2" fill="#fff"/>\n'
            '<ellipse cx="10.5" cy="14.5" rx="1.9" ry="2.5" fill="%s"/>\n'
            '<ellipse cx="19.5" cy="14.5" rx="1.9" ry="2.5" fill="%s"/>\n'
            '<circle cx="11.1" cy="13.6" r="0.65" fill="#fff"/>\n'
            '<circle cx="20.1" cy="13.6" r="0.65" fill="#fff"/>\n'
            '<path d="M15,19 C12.5,17.8 9.5,18.6 7.8,21.2 C10,20.6 12.6,21.8 15,20.6 '
            'C17.4,21.8 20,20.6 22.2,21.2 C20.5,18.6 17.5,17.8 15,19 Z" fill="%s"/>\n'
            '</g>' % (cx, cy, scale, INK, INK, INK))


def bomb_cap():
    # 25 x 15 frame; its centre is the hat layer's centre, 15 above the ball's centre.
    return ('<path d="M13,4.5 Q14,1 17.5,2.5" stroke="#c8a165" stroke-width="2" fill="none" stroke-linecap="round"/>\n'
            '<rect x="7" y="4.5" width="11" height="10" rx="2" fill="#4a4a55"/>\n'
            '<ellipse cx="12.5" cy="5.2" rx="5.5" ry="1.8" fill="#777784"/>\n'
            '<rect x="8.6" y="7" width="1.8" height="6" rx="0.9" fill="#fff" opacity="0.3"/>')


def bomb_cap_silhouette():
    return '<rect x="8.5" y="5.5" width="15" height="13.5" rx="4" fill="#fff"/>'


def spark(cx, cy, size):
    """The lit fuse: an uneven burst, so that turning it by a third each frame flickers."""
    rays = [1.0, 0.62, 0.86, 0.55, 0.95, 0.7, 0.8, 0.5]
    outer, inner = [], []
    for k, ray in enumerate(rays):
        a = math.radians(-90 + k * 45)
        b = math.radians(-90 + k * 45 + 22.5)
        outer.append("%.2f,%.2f" % (cx + size * ray * math.cos(a), cy + size * ray * math.sin(a)))
        outer.append("%.2f,%.2f" % (cx + size * 0.36 * math.cos(b), cy + size * 0.36 * math.sin(b)))
        inner.append("%.2f,%.2f" % (cx + size * 0.62 * ray * math.cos(a), cy + size * 0.62 * ray * math.sin(a)))
        inner.append("%.2f,%.2f" % (cx + size * 0.22 * math.cos(b), cy + size * 0.22 * math.sin(b)))
    return ('<polygon points="%s" fill="#ffd23f" stroke="#ffd23f" stroke-width="0.8" stroke-linejoin="round"/>\n'
            '<polygon points="%s" fill="%s"/>\n<circle cx="%g" cy="%g" r="%g" fill="#fff"/>'
            % (" ".join(outer), " ".join(inner), ORANGE, cx, cy, size * 0.16))


def mr_hat(cx, cy, size, colour, kind="red", hat_colour=None):
    """A whole piece (dot, its ring and its hat), `size` across the dot ring."""
    s = size / 35.0
    return ('<g transform="translate(%g,%g) scale(%g)">\n'
            '<circle cx="0" cy="1" r="17.5" fill="#000" opacity="0.12"/>\n'
            '<circle cx="0" cy="0" r="17.5" fill="#fff"/>\n'
            '<circle cx="0" cy="0" r="14.5" fill="%s"/>\n'
            '<g opacity="0.9">%s</g>\n'
            '<g transform="translate(-17.5,-32.5)">\n%s\n%s\n</g>\n</g>'
            % (cx, cy, s, colour, dot_face_coloured(), hat_silhouette(kind), hat(kind, hat_colour)))


def dot_face_coloured():
    # The face features alone, for pictures where the dot is already filled with a colour.
    return ('<g transform="translate(-15,-15)">'
            '<ellipse cx="10.5" cy="14.5" rx="1.9" ry="2.5" fill="%s"/>'
            '<ellipse cx="19.5" cy="14.5" rx="1.9" ry="2.5" fill="%s"/>'
            '<path d="M15,19 C12.5,17.8 9.5,18.6 7.8,21.2 C10,20.6 12.6,21.8 15,20.6 '
            'C17.4,21.8 20,20.6 22.2,21.2 C20.5,18.6 17.5,17.8 15,19 Z" fill="%s"/></g>' % (INK, INK, INK))


def bomb(cx, cy, r, lit=True):
    """A round bomb with its collar and fuse, for icons and badges."""
    parts = ['<g transform="translate(%g,%g) scale(%g)">' % (cx, cy, r / 15.0),
             '<circle cx="0" cy="0" r="15" fill="#2b2630"/>',
             '<ellipse cx="-5" cy="-6" rx="4.5" ry="3" fill="#fff" opacity="0.25" transform="rotate(-35 -5 -6)"/>',
             '<g transform="translate(-12.5,-22.5)">%s</g>' % bomb_cap()]
    if lit:
        parts.append('<g transform="translate(5,-20)">%s</g>' % spark(0, 0, 7))
    parts.append("</g>")
    return "\n".join(parts)


# ---------------------------------------------------------------------------
# The piece sheet: exactly the 13 frame rectangles of the dotSheet module on
# 135 x 135. Every frame's drawing is clipped to its own rectangle, so nothing
# bleeds into a neighbour when the sheet is sampled at 2x or 4x.

SHEET_FRAMES = [
    ("bg_hat_blue", 70, 70, 35, 35),
    ("bg_hat_bomba", 30, 105, 32, 20),
    ("bg_hat_green", 95, 35, 35, 35),
    ("bg_hat_orange", 35, 70, 35, 35),
    ("bg_hat_red", 60, 35, 35, 35),
    ("dot", 0, 105, 30, 30),
    ("dot_bg", 97, 0, 35, 35),
    ("hat_blue", 62, 0, 35, 35),
    ("hat_bomba", 35, 25, 25, 15),
    ("hat_green", 0, 70, 35, 35),
    ("hat_orange", 0, 35, 35, 35),
    ("hat_red", 0, 0, 35, 35),
    ("mecha", 35, 0, 25, 25),
]


def frame_art(name):
    if name.startswith("bg_hat_"):
        kind = name[len("bg_hat_"):]
        return bomb_cap_silhouette() if kind == "bomba" else hat_silhouette(kind)
    if name.startswith("hat_"):
        kind = name[len("hat_"):]
        return bomb_cap() if kind == "bomba" else hat(kind)
    if name == "dot":
        return dot_face()
    if name == "dot_bg":
        return ('<circle cx="17.5" cy="18" r="16.8" fill="#d9d9d9"/>\n'
                '<circle cx="17.5" cy="17.4" r="16.8" fill="#fff"/>')
    if name == "mecha":
        return spark(12.5, 12.5, 11.5)
    raise ValueError(name)


def dot_sheet():
    defs, body = [], []
    for name, x, y, w, h in SHEET_FRAMES:
        defs.append('<clipPath id="clip_%s"><rect x="0" y="0" width="%d" height="%d"/></clipPath>' % (name, w, h))
        body.append('<!-- %s: %d,%d %dx%d -->\n<g transform="translate(%d,%d)" clip-path="url(#clip_%s)">\n%s\n</g>'
                    % (name, x, y, w, h, x, y, name, frame_art(name)))
    write("game/dotSheet.svg", svg(135, 135, "\n".join(body), "\n".join(defs)))


# ---------------------------------------------------------------------------
# Uniform sheets: frames of one size side by side in one row.

def uniform_sheet(path, frame_w, frame_h, frames, draw):
    body = []
    defs = ['<clipPath id="frame"><rect x="0" y="0" width="%d" height="%d"/></clipPath>' % (frame_w, frame_h)]
    for k in range(frames):
        body.append('<g transform="translate(%d,0)" clip-path="url(#frame)">\n%s\n</g>' % (k * frame_w, draw(k)))
    write(path, svg(frame_w * frames, frame_h, "\n".join(body), "\n".join(defs)))


def humo_frame(k):
    # A puff that swells and breaks up; white so that it takes the piece's colour.
    t = k / 4.0
    parts = []
    puffs = [(-9, 4, 8), (9, 5, 8), (0, -6, 10), (-4, 10, 7), (7, -2, 7), (0, 3, 11)]
    for dx, dy, r in puffs:
        spread = 1 + 1.3 * t
        rr = r * (0.55 + 0.75 * t) * (1 - 0.35 * t * (1 if r < 9 else 0))
        cx, cy = 22.5 + dx * spread, 27 + dy * spread - 6 * t
        opacity = 1 - 0.65 * t
        parts.append('<circle cx="%.2f" cy="%.2f" r="%.2f" fill="#e6e6e6" opacity="%.2f"/>' % (cx, cy + 1.2, rr, opacity))
        parts.append('<circle cx="%.2f" cy="%.2f" r="%.2f" fill="#fff" opacity="%.2f"/>' % (cx, cy, rr * 0.9, opacity))
    return "\n".join(parts)


def egg_frame(k):
    angle = 10 * math.sin(2 * math.pi * k / 7)
    egg = ("M17.5,8 C25,8 30,20 30,28.5 C30,36 24.5,40.5 17.5,40.5 "
           "C10.5,40.5 5,36 5,28.5 C5,20 10,8 17.5,8 Z")
    return ('<ellipse cx="17.5" cy="41.5" rx="10" ry="2.2" fill="#000" opacity="0.15"/>\n'
            '<g transform="rotate(%.2f 17.5 40)">\n'
            '<path d="%s" fill="#fff6e0"/>\n'
            '<path d="M5.6,31 C8,37 13,39.5 17.5,39.5 C22,39.5 27,37 29.4,31 C29,37.5 24,40.5 17.5,40.5 '
            'C11,40.5 6,37.5 5.6,31 Z" fill="#f0dfb8"/>\n'
            '<circle cx="13" cy="22" r="2.6" fill="%s"/>\n<circle cx="22" cy="29" r="3.2" fill="%s"/>\n'
            '<circle cx="14.5" cy="33.5" r="1.8" fill="%s"/>\n<circle cx="21.5" cy="17" r="1.6" fill="%s"/>\n'
            '<path d="M11.5,13.5 Q13,10.8 15.5,10" stroke="#fff" stroke-width="2" stroke-linecap="round" fill="none"/>\n'
            '</g>' % (angle, egg, CLONE, BLUE, GREEN, ORANGE))


def loading_frame(k):
    colours = [RED, ORANGE, GREEN, BLUE] * 2
    parts = []
    for i in range(8):
        a = math.radians(-90 + i * 45)
        age = (k - i) % 8  # 0 for the dot that leads this frame
        r = 6.5 - 0.5 * age
        opacity = 1 - age * 0.11
        parts.append('<circle cx="%.2f" cy="%.2f" r="%.2f" fill="%s" opacity="%.2f"/>'
                     % (32 + 21 * math.cos(a), 32 + 21 * math.sin(a), r, colours[i], opacity))
    return "\n".join(parts)


def sheets():
    dot_sheet()
    uniform_sheet("game/humo.svg", 45, 50, 5, humo_frame)
    uniform_sheet("game/spriteEgg.svg", 35, 45, 7, egg_frame)
    uniform_sheet("menu/sprite_loading.svg", 64, 64, 8, loading_frame)


def main():
    sheets()


if __name__ == "__main__":
    sys.exit(main())
