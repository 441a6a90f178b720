#!/usr/bin/env python3
"""Writes first_order_lag_step.dat: the unit step response of the lag
K / (T s + 1) with K = 2 and T = 0.5, y(t) = K (1 - exp(-t / T)), sampled
every 0.01 s from 0 to 2 s, as an import file with a fixed-interval header.
The optimization tests fit K and T to it."""
import math

K, T = 2.0, 0.5
START, END, STEP = 0.0, 2.0, 0.01
rows = int(round((END - START) / STEP)) + 1
with open("first_order_lag_step.dat", "w") as f:
    f.write("#I=%g,%g,%g ; y = 2 (1 - exp(-t / 0.5))\n" % (START, END, STEP))
    for i in range(rows):
        t = START + i * STEP
        f.write("%.17g\n" % (K * (1.0 - math.exp(-t / T))))
