#!/usr/bin/python3
"""Writes the fixtures of tests/linear/ and bench/linear_system_bench.cpp.

Development tool only (Debian's python3-scipy); the generated files are
committed and the build does not need SciPy.

  mimo.mat       A (3x3), B (3x2), C (2x3), D (2x2), level-4 MAT-file
                 written by scipy.io.savemat(format='4')
  siso.mat       a 2-state single-input single-output system, same writer
  nonsquare.mat  A 2x3, B 2x1, C 1x2, D 1x1
  short.mat      A and B only
  reference.txt  the matrices as written (before any turn), the exact
                 zero-order-hold step responses and the discrete recursion
                 (below)
  expm200.bin    (bench/data) a 200x200 matrix and scipy.linalg.expm of it

Exact zero-order hold: expm([[A, B], [0, 0]] T) = [[Phi, Gamma], [0, I]],
then x(k+1) = Phi x(k) + Gamma u(k), y(k) = C x(k) + D u(k) from x(0) = 0.

reference.txt, whitespace separated, 17 significant digits, one block per
line group:
  name rows cols
  rows lines of cols values
"""
import os
import struct
import numpy as np
import scipy.io
import scipy.linalg
import scipy.signal

HERE = os.path.dirname(os.path.abspath(__file__))
BENCH = os.path.join(HERE, "..", "..", "..", "bench", "data")

blocks = []


def add(name, m):
    m = np.atleast_2d(np.asarray(m, dtype=float))
    blocks.append((name, m))


def zoh(a, b, t):
    n, m = b.shape
    big = np.zeros((n + m, n + m))
    big[:n, :n] = a
    big[:n, n:] = b
    e = scipy.linalg.expm(big * t)
    return e[:n, :n], e[:n, n:]


def response(a, b, c, d, t, u):
    phi, gamma = zoh(a, b, t)
    x = np.zeros(a.shape[0])
    ys = []
    for uk in u:
        ys.append(c @ x + d @ uk)
        x = phi @ x + gamma @ uk
    return np.array(ys)


# A MIMO system: 3 states, 2 inputs, 2 outputs.
A = np.array([[-1.0, 0.5, 0.2], [0.3, -2.0, 0.7], [0.1, -0.4, -0.5]])
B = np.array([[1.0, 0.0], [0.5, -1.0], [0.0, 2.0]])
C = np.array([[1.0, -1.0, 0.5], [0.0, 2.0, 1.0]])
D = np.array([[0.0, 0.25], [0.5, 0.0]])
scipy.io.savemat(os.path.join(HERE, "mimo.mat"), {"A": A, "B": B, "C": C, "D": D}, format="4")
for n, m in (("mimoA", A), ("mimoB", B), ("mimoC", C), ("mimoD", D)):
    add(n, m)
# Inputs: u1 = sin(k h), u2 = 1 for k >= 3; step 0.05.
h = 0.05
steps = 60
u = np.array([[np.sin(k * h), 1.0 if k >= 3 else 0.0] for k in range(steps)])
add("mimoInputs", u)
add("mimoResponse", response(A, B, C, D, h, u))
# Discrete recursion with the matrices used directly (dT 0.1, run step 0.05:
# the block updates at every other step).
x = np.zeros(3)
ys = []
for k in range(steps // 2):
    uk = u[2 * k]
    ys.append(C @ x + D @ uk)
    x = A @ x + B @ uk
add("mimoDiscrete", np.array(ys))

# A 2-state SISO system in a MAT-file, converted to polynomial form on load.
As = np.array([[0.0, 1.0], [-2.0, -3.0]])
Bs = np.array([[0.0], [1.0]])
Cs = np.array([[3.0, 1.0]])
Ds = np.array([[0.5]])
scipy.io.savemat(os.path.join(HERE, "siso.mat"), {"A": As, "B": Bs, "C": Cs, "D": Ds}, format="4")
num, den = scipy.signal.ss2tf(As[::-1, ::-1], Bs[::-1, ::-1], Cs[::-1, ::-1], Ds[::-1, ::-1])
add("sisoNumerator", num)
add("sisoDenominator", den)
add("sisoStep", response(As, Bs, Cs, Ds, h, np.ones((steps, 1))))

# A 2x3 A matrix: padded to 3x3.
scipy.io.savemat(os.path.join(HERE, "nonsquare.mat"),
                 {"A": np.array([[1.0, 2.0, 3.0], [4.0, 5.0, 6.0]]), "B": np.array([[1.0], [2.0]]),
                  "C": np.array([[1.0, 0.0]]), "D": np.array([[0.0]])}, format="4")
scipy.io.savemat(os.path.join(HERE, "short.mat"),
                 {"A": np.array([[-1.0]]), "B": np.array([[1.0]])}, format="4")

# Third-order transfer function 2 (s^2 + 3 s + 1) / (s^3 + 4 s^2 + 6 s + 4),
# step input, time step 0.05.
num3 = [2.0, 6.0, 2.0]
den3 = [1.0, 4.0, 6.0, 4.0]
a3, b3, c3, d3 = scipy.signal.tf2ss(num3, den3)
add("tf3Step", response(a3, b3, c3, d3, h, np.ones((steps, 1))))
# The same with equal degrees: (s^3 + 2 s + 5) / (s^3 + 4 s^2 + 6 s + 4).
a4, b4, c4, d4 = scipy.signal.tf2ss([1.0, 0.0, 2.0, 5.0], den3)
add("tf3ProperStep", response(a4, b4, c4, d4, h, np.ones((steps, 1))))

with open(os.path.join(HERE, "reference.txt"), "w") as f:
    for name, m in blocks:
        f.write("%s %d %d\n" % (name, m.shape[0], m.shape[1]))
        for row in m:
            f.write(" ".join("%.17g" % v for v in row) + "\n")

# The benchmark's matrix: a fixed random 200x200 matrix with a spread of
# eigenvalues, and its exponential.
n = 200
rng = np.random.RandomState(200)
M = rng.standard_normal((n, n)) / np.sqrt(n) - 0.5 * np.eye(n)
E = scipy.linalg.expm(M)
os.makedirs(BENCH, exist_ok=True)
with open(os.path.join(BENCH, "expm200.bin"), "wb") as f:
    # int32 n, then M and expm(M), column-major little-endian doubles.
    f.write(struct.pack("<i", n))
    f.write(M.astype("<f8").tobytes(order="F"))
    f.write(E.astype("<f8").tobytes(order="F"))
