#!/usr/bin/python3
"""Writes the reference data of tests/numerics/matrix_reference_test.cpp.

Each file holds one fixed random square matrix (uniform in [-1, 1), fixed
seed), its singular values (largest first) and its inverse, as computed by
NumPy's LAPACK routines. Development tool only; the generated files are
committed and the build does not need NumPy.

Format (whitespace separated, 17 significant digits):
  n
  n lines of n elements            the matrix, row by row
  1 line of n values               singular values, descending
  n lines of n elements            the inverse, row by row
"""
import os
import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))


def write(name, n, seed):
    rng = np.random.RandomState(seed)
    a = rng.uniform(-1.0, 1.0, size=(n, n))
    s = np.linalg.svd(a, compute_uv=False)
    inv = np.linalg.inv(a)
    fmt = lambda row: " ".join("%.17g" % v for v in row)
    with open(os.path.join(HERE, name), "w") as f:
        f.write("%d\n" % n)
        for row in a:
            f.write(fmt(row) + "\n")
        f.write(fmt(s) + "\n")
        for row in inv:
            f.write(fmt(row) + "\n")


if __name__ == "__main__":
    write("random20.txt", 20, 20240601)
    write("random120.txt", 120, 20240602)
