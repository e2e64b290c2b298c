#!/usr/bin/env python3
"""Writes the header scene's headset as a Wavefront OBJ on standard output: a
headband (a bent tube), two ear cups (flattened ellipsoids) and their cushions
(tori), centred on the origin, about 30 units high."""
import math

verts, norms, faces = [], [], []


def grid(point, nu, nv, wrap_u=True, wrap_v=True):
    """Adds a surface point(u, v) -> (position, normal) sampled nu x nv times."""
    base = len(verts)
    for i in range(nu):
        for j in range(nv):
            p, n = point(i / nu if wrap_u else i / (nu - 1), j / nv if wrap_v else j / (nv - 1))
            verts.append(p)
            norms.append(n)
    iu = nu if wrap_u else nu - 1
    iv = nv if wrap_v else nv - 1
    for i in range(iu):
        for j in range(iv):
            a = base + i * nv + j
            b = base + ((i + 1) % nu) * nv + j
            c = base + ((i + 1) % nu) * nv + (j + 1) % nv
            d = base + i * nv + (j + 1) % nv
            faces.append((a, b, c))
            faces.append((a, c, d))


def band(u, v):
    a = math.radians(12 + 156 * u)  # the arc over the head
    t = 2 * math.pi * v
    r, tube = 13.0, 1.1
    cx, cy = r * math.cos(a), r * math.sin(a) + 1.0
    n = (math.cos(a) * math.cos(t), math.sin(a) * math.cos(t), math.sin(t) * 1.6)
    p = (cx + tube * n[0], cy + tube * n[1], tube * 1.6 * math.sin(t))
    return p, n


def cup(side):
    def f(u, v):
        th = math.pi * u
        ph = 2 * math.pi * v
        rx, ry, rz = 2.6, 6.0, 4.8
        n = (math.cos(th), math.sin(th) * math.cos(ph), math.sin(th) * math.sin(ph))
        p = (side * 13.6 + rx * n[0], -2.5 + ry * n[1], rz * n[2])
        return p, n
    return f


def cushion(side):
    def f(u, v):
        a = 2 * math.pi * u
        t = 2 * math.pi * v
        R, r = 4.2, 1.2
        n = (math.cos(t), math.sin(t) * math.cos(a), math.sin(t) * math.sin(a))
        p = (side * (11.2 + r * math.cos(t)), -2.5 + (R + r * math.sin(t)) * math.cos(a) * 1.2,
             (R + r * math.sin(t)) * math.sin(a))
        return p, (side * n[0], n[1], n[2])
    return f


grid(band, 48, 12, wrap_u=False)
for s in (-1, 1):
    grid(cup(s), 16, 24, wrap_u=False)
    grid(cushion(s), 32, 10)

print("# Velmora headset, wireframe model of the header scene")
for p in verts:
    print("v %.4f %.4f %.4f" % p)
for n in norms:
    ln = math.sqrt(sum(c * c for c in n)) or 1.0
    print("vn %.4f %.4f %.4f" % tuple(c / ln for c in n))
for a, b, c in faces:
    print("f %d//%d %d//%d %d//%d" % (a + 1, a + 1, b + 1, b + 1, c + 1, c + 1))
