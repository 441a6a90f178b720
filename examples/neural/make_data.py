#!/usr/bin/env python3
"""Writes the training and test data of the neural net examples.

Run once; its output is committed beside it. It uses only the standard
library and a fixed seed, so it writes the same files every time.

  xor_train.dat        the four XOR patterns: x1, x2, target
  clusters_train.dat   40 points of two Gaussian clusters: x, y, category
  clusters_test.dat    200 further points of the same clusters
  sine_train.dat       201 samples of sin(2 pi x) on [0, 1]: x, y
  sine_test.dat        100 points between them on [0.05, 0.95]: x, sin(2 pi x)

Each file starts with "#I=0,n-1,1", so an import block plays row k at
t = k.
"""
import math
import random


def write(name, rows, comment):
    with open(name, "w") as f:
        f.write("#I=0,%d,1 ; %s\n" % (len(rows) - 1, comment))
        for row in rows:
            f.write(" ".join("%.9g" % v for v in row) + "\n")


def clusters(rng, n):
    centres = [(0.3, 0.35), (0.7, 0.65)]
    rows = []
    for k in range(n):
        c = k % 2
        x = rng.gauss(centres[c][0], 0.08)
        y = rng.gauss(centres[c][1], 0.08)
        rows.append((min(max(x, 0.0), 1.0), min(max(y, 0.0), 1.0), c))
    return rows


def main():
    rng = random.Random(20261222)
    write("xor_train.dat", [(0, 0, 0), (0, 1, 1), (1, 0, 1), (1, 1, 0)], "XOR: x1 x2 target")
    write("clusters_train.dat", clusters(rng, 40), "two Gaussian clusters: x y category")
    write("clusters_test.dat", clusters(rng, 200), "two Gaussian clusters: x y category")
    write("sine_train.dat", [(k / 200, math.sin(2 * math.pi * k / 200)) for k in range(201)],
          "sin(2 pi x): x y")
    xs = [0.05 + 0.9 * (k + 0.37) / 100 for k in range(100)]
    write("sine_test.dat", [(x, math.sin(2 * math.pi * x)) for x in xs], "sin(2 pi x): x y")


if __name__ == "__main__":
    main()
