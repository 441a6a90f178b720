"""Shared helpers of the dravex package tests: the dravex program of the
same build, fresh copies of the examples, and an export file read on its
own (Python's float() on every number), so that the module's arrays are
checked against the files and not against the module's own reader."""

import math
import os
import shutil
import subprocess
from pathlib import Path

import numpy as np
import pytest

SOURCE_DIR = Path(os.environ.get("DRAVEX_SOURCE_DIR", Path(__file__).resolve().parents[2]))
PROGRAM = os.environ.get("DRAVEX_PROGRAM", str(SOURCE_DIR / "build" / "bin" / "dravex"))
EXAMPLES = SOURCE_DIR / "examples"


@pytest.fixture
def examples(tmp_path):
    """A private copy of examples/ (runs write their files beside the diagrams)."""
    target = tmp_path / "examples"
    shutil.copytree(EXAMPLES, target)
    return target


def fresh_examples(tmp_path, name):
    target = tmp_path / name
    shutil.copytree(EXAMPLES, target)
    return target


def batch(diagram, *options, cwd=None):
    """Runs `dravex -re` on `diagram` with `options`; returns (exit code,
    messages on stderr without the "Dravex: " prefix, stdout)."""
    done = subprocess.run([PROGRAM, "-re", *map(str, options), str(diagram)], cwd=cwd or Path(diagram).parent,
                          capture_output=True, text=True, timeout=300)
    messages = [line[len("Dravex: "):] if line.startswith("Dravex: ") else line
                for line in done.stderr.splitlines() if line.strip()]
    return done.returncode, messages, done.stdout


def read_export_file(path):
    """The numbers of an export file, read independently of the module."""
    rows = []
    for line in Path(path).read_text().splitlines():
        if not line.strip() or line.lstrip().startswith("#"):
            continue
        row = []
        for word in line.replace(",", " ").split():
            row.append(math.nan if word.endswith("#QNAN") else float(word))
        rows.append(row)
    width = max((len(r) for r in rows), default=0)
    return np.array([r + [math.nan] * (width - len(r)) for r in rows], dtype=np.float64).reshape(len(rows), width)


def assert_same_bits(actual, expected, where=""):
    actual = np.ascontiguousarray(actual, dtype=np.float64)
    expected = np.ascontiguousarray(expected, dtype=np.float64)
    assert actual.shape == expected.shape
    differ = actual.view(np.uint64) != expected.view(np.uint64)
    assert not differ.any(), f"{where}: {int(differ.sum())} values differ, first at {np.argwhere(differ)[0].tolist()}"


def export_blocks(diagram_file):
    """The export blocks' names of a diagram file, read from its text."""
    names, lines = [], Path(diagram_file).read_text().splitlines()
    for i, line in enumerate(lines):
        if line.startswith("N.") and '="export"' in line and i + 1 < len(lines) and lines[i + 1].startswith('n="'):
            names.append(lines[i + 1][3:-1])
    return names
