#!/usr/bin/env python3
"""Writes walk.nmea: a receiver's one-second NMEA 0183 output for a short
walk, made up for the GPS tests (not recorded from a device).

  epochs   0-9    searching: no fix, 4 satellites seen
  epochs  10-14   2D fix with 3 of 6 satellites, standing at the start
  epochs  15-74   3D fix with 7 of 8 satellites, walking north-east at 3 m/s
  epochs  75-84   fix lost under trees (no fix, 4 satellites seen)
  epochs  85-124  3D fix regained, walking on due east at 3 m/s
After epoch 124 the receiver sends no position any more: 500 lines of a
made-up proprietary sentence ($PKSTV) that gpsd reads and ignores keep the
receiver open but silent for a while (a second when played at 2 ms a line)
before the log ends.

Run: python3 make_walk.py > walk.nmea
"""
import math

START_LAT = 47.620000   # north
START_LON = -122.350000  # west
SPEED = 3.0  # metres per second
A = 6378137.0
F = 1 / 298.257223563
E2 = F * (2 - F)


def checksum(body):
    value = 0
    for ch in body:
        value ^= ord(ch)
    return "$%s*%02X" % (body, value)


def radii(lat):
    # Meridian and prime-vertical radii of curvature of WGS 84.
    s = math.sin(math.radians(lat))
    w = math.sqrt(1 - E2 * s * s)
    return A * (1 - E2) / w ** 3, A / w


def step(lat, lon, bearing, metres):
    m, n = radii(lat)
    north = metres * math.cos(math.radians(bearing))
    east = metres * math.sin(math.radians(bearing))
    return (lat + math.degrees(north / m),
            lon + math.degrees(east / (n * math.cos(math.radians(lat)))))


def angle(value, degree_digits):
    value = abs(value)
    degrees = int(value)
    minutes = (value - degrees) * 60
    return "%0*d%07.4f" % (degree_digits, degrees, minutes)


def sentences(epoch, lat, lon, mode, used, seen):
    t = "10%02d%02d.00" % (epoch // 60, epoch % 60)
    la = angle(lat, 2) + ("," + ("N" if lat >= 0 else "S"))
    lo = angle(lon, 3) + ("," + ("E" if lon >= 0 else "W"))
    fixed = mode >= 2
    quality = 1 if fixed else 0
    hdop = "1.2" if mode == 3 else ("2.5" if mode == 2 else "")
    pos_la, pos_lo = (la, lo) if fixed else (",", ",")
    alt = "56.0,M" if mode == 3 else ","
    out = [checksum("GPGGA,%s,%s,%s,%d,%02d,%s,%s,-17.0,M,," % (t, pos_la, pos_lo, quality, used, hdop, alt))]
    prns = [2, 5, 7, 13, 15, 20, 24, 29][:seen]
    used_prns = prns[:used] + [""] * (12 - used)
    out.append(checksum("GPGSA,A,%d,%s,%s,%s,%s" % (
        mode, ",".join(str(p) for p in used_prns),
        "2.0" if fixed else "", hdop, "1.6" if fixed else "")))
    groups = [prns[i:i + 4] for i in range(0, len(prns), 4)]
    for index, group in enumerate(groups):
        sats = "".join(",%02d,%02d,%03d,%02d" % (p, 20 + 5 * i, 40 * i, 35 if p in prns[:used] else 0)
                       for i, p in enumerate(group))
        out.append(checksum("GPGSV,%d,%d,%02d%s" % (len(groups), index + 1, seen, sats)))
    status = "A" if fixed else "V"
    speed_knots = "%.1f" % (SPEED * 1.943844) if fixed and epoch >= 15 else "0.0"
    out.append(checksum("GPRMC,%s,%s,%s,%s,%s,,151226,,,%s" % (
        t, status, pos_la, pos_lo, speed_knots, "A" if fixed else "N")))
    return out


def main():
    lat, lon = START_LAT, START_LON
    print("# Made up for Kestrava's GPS tests; see README.md.")
    for epoch in range(125):
        if epoch <= 9:
            mode, used, seen = 1, 0, 4
        elif epoch <= 14:
            mode, used, seen = 2, 3, 6
        elif epoch <= 74:
            mode, used, seen = 3, 7, 8
        elif epoch <= 84:
            mode, used, seen = 1, 0, 4
        else:
            mode, used, seen = 3, 7, 8
        if 15 <= epoch <= 74:
            lat, lon = step(lat, lon, 45.0, SPEED)
        elif epoch >= 85:
            lat, lon = step(lat, lon, 90.0, SPEED)
        for line in sentences(epoch, lat, lon, mode, used, seen):
            print(line)
    for _ in range(500):
        print(checksum("PKSTV,IDLE"))


main()
