#!/usr/bin/env python3
"""Writes an input file of random and awkward records for comparing builds:
one-decimal angles, full-precision angles, values at the rounding and sense
boundaries, multiples of 90 degrees, angles far outside 0-360 up to 1e20
(where sine and cosine of large arguments decide), tiny and subnormal values,
numbers in every syntax the reader takes, and the records whose slip vector
has zero length (each shows a warning).
    make_mixed_input.py COUNT FILE [SEED]
"""
import random
import sys


def main():
    count = int(sys.argv[1])
    path = sys.argv[2]
    rnd = random.Random(int(sys.argv[3]) if len(sys.argv) > 3 else 20261216)

    def tenths(lo, hi):
        v = rnd.randint(lo * 10, hi * 10)
        return ("-" if v < 0 else "") + "%d.%d" % (abs(v) // 10, abs(v) % 10)

    def full(lo, hi):
        return repr(rnd.uniform(lo, hi))

    def boundary():
        base = rnd.choice([0, 30, 45, 90, 150, 180, 210, 270, 330, 360, -90, -180, -360, 720, -1530, -7920])
        offset = rnd.choice(["", ".05", ".15", ".25", ".45", ".95", ".5", ".4999", ".4997", ".0001", ".96"])
        sign = rnd.choice(["", "-"]) if base == 0 else ""
        return sign + str(base) + offset

    def large():
        mantissa = rnd.uniform(1, 10) * rnd.choice([1, -1])
        return "%.6ge%d" % (mantissa, rnd.randint(3, 20))

    def syntax():
        return rnd.choice(["+10", "5.", ".5", "1e1", "1E+02", "25e-1", ".", "e5", "-0", "1e-50", "1.4e-45",
                           "0000012.50000", "89.9", "89.95", "1234.56", "99999.95", "123456.7"])

    kinds = [
        (40, lambda: (tenths(0, 359), tenths(0, 90), tenths(-180, 180))),
        (15, lambda: (full(0, 360), full(0, 90), full(-180, 180))),
        (10, lambda: (boundary(), boundary(), boundary())),
        (8, lambda: (rnd.choice(["0", "90", "180", "270", "360", "30"]), rnd.choice(["0", "90", "89.9", "45", "180"]),
                     rnd.choice(["0", "90", "-90", "180", "-180", "360", "-360", "0.0001", "-0.0001"]))),
        (10, lambda: (large(), tenths(0, 90), large())),
        (5, lambda: (tenths(0, 359), large(), tenths(-180, 180))),
        (5, lambda: (full(-5e4, 5e4), full(-1e7, 1e7), full(-1e7, 1e7))),
        (4, lambda: (syntax(), syntax(), syntax())),
        (2, lambda: ("0", "1e21", "1e21")),
        (1, lambda: (tenths(0, 359), "-30", "120")),
    ]
    weights = [k[0] for k in kinds]
    makers = [k[1] for k in kinds]
    with open(path, "w", newline="") as out:
        for i in range(count):
            s, d, r = rnd.choices(makers, weights)[0]()
            sep = rnd.choice([" ", "\t", "  "])
            end = rnd.choice(["\n", "\r\n", " extra columns 1 2\n"])
            out.write(s + sep + d + sep + r + end)


if __name__ == "__main__":
    main()
