#!/usr/bin/python3
"""Writes two_sines_power.txt: the power spectrum the frequency view must show
for sin(2 pi 50 t) + 0.5 sin(2 pi 120 t) sampled at 1024 Hz for 1024 samples.

Computed with NumPy alone (numpy.fft.rfft), independently of the program:
power k = |X_k|^2 / m^2 for k = 0 .. m/2, m = 1024. One value a line, bin 0
first; bin k is k Hz. Run it again only when the signal of the test changes.
"""
import numpy as np

m = 1024
t = np.arange(m) / 1024.0
x = np.sin(t * (2 * np.pi * 50)) * 1.0 + np.sin(t * (2 * np.pi * 120)) * 0.5
power = np.abs(np.fft.rfft(x)) ** 2 / m**2
assert power.shape == (m // 2 + 1,)
with open(__file__.replace(".py", ".txt"), "w") as out:
    out.write("# numpy %s: |rfft(sin(2 pi 50 t) + 0.5 sin(2 pi 120 t))|^2 / 1024^2, t = k / 1024\n" % np.__version__)
    for p in power:
        out.write("%.17g\n" % p)
