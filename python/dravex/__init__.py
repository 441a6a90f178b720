"""Dravex block diagrams driven from Python.

Open a diagram, change its parameters and settings, run it in this process
and read what its export and plot blocks recorded as NumPy arrays::

    import dravex
    d = dravex.open("examples/oscillator.dvx")
    d.set("gain.1", 0.5)            # exactly what --set takes
    d.settings.end = 10
    r = d.run()
    rows = r.export("oscillator.dat")   # the file's rows, bit for bit

A run behaves as ``dravex -re`` does: questions take the batch default,
messages go to ``Diagram.messages``, ``Result.messages`` and Python's
``warnings`` (category ``DravexWarning``) instead of stderr, and
``Result.exit_code`` is the exit code the batch run would have had.

One diagram per process: the core holds one diagram at a time. A second
``dravex.open()`` replaces the first diagram; the older ``Diagram`` object
then raises ``dravex.Error`` on every use. The results of its runs stay
readable (they hold copies). ``dravex.sweep`` runs many diagrams in worker
processes, one diagram in each.
"""

from __future__ import annotations

import atexit
import itertools
import math
import numbers
import os
import tempfile
import threading
import time
import warnings
from dataclasses import dataclass
from typing import Any, Callable, Dict, Iterable, List, Mapping, Optional, Sequence, Tuple, Union

import numpy as np

from . import _core

__all__ = [
    "Block",
    "Diagram",
    "DravexWarning",
    "Error",
    "Optimization",
    "Result",
    "Settings",
    "Table",
    "open",
    "sweep",
    "METHODS",
    "EXIT_OVERRIDE_REFUSED",
]

Error = _core.Error
Error.__doc__ = "A refusal or failure of the core; the message is the program's own."
Error.__module__ = "dravex"

#: Exit code of a run whose overrides were refused (as ``dravex -re``).
EXIT_OVERRIDE_REFUSED = 6

#: The integration methods: code -> name as the status bar shows it.
METHODS: Dict[int, str] = {code: _core.method_name(code) for code in range(170, 177)}


class DravexWarning(UserWarning):
    """A message the program showed (what ``dravex -re`` prints on stderr)."""


def _warn(messages: Iterable[str], depth: int = 1) -> None:
    # Attributed to the caller's line: `depth` calls of the package lie
    # between it and this function.
    for text in messages:
        warnings.warn(text, DravexWarning, stacklevel=2 + depth)


def _main_thread() -> bool:
    return threading.current_thread() is threading.main_thread()


@dataclass(frozen=True)
class Block:
    """One block of the diagram."""

    id: int
    #: The block's own name ("" when it has none).
    name: str
    #: The name ``set`` and ``--set`` take: compounds' names and its own, joined by ".".
    path: str
    #: The path of the compound the block is in ("" at the top level).
    compound: str
    #: The catalogue name of its type ("gain", "integrator", ...).
    type: str
    #: The set values of its parameters.
    parameters: Tuple[float, ...]


class Settings:
    """The simulation settings of the open diagram, read and written.

    Each assignment goes through the checks of the batch run's overrides
    (``--start``, ``--end``, ``--step``, ``--seed``) and refuses the same way
    (``dravex.Error`` with the program's message, nothing changed). Use
    ``update`` to change several at once (a later end and start together).
    """

    def __init__(self, diagram: "Diagram") -> None:
        self._diagram = diagram

    def _values(self) -> Tuple[float, float, float, float, int]:
        return _core.settings(self._diagram._handle)

    @property
    def start(self) -> float:
        """Start time (seconds)."""
        return self._values()[0]

    @start.setter
    def start(self, value: float) -> None:
        self.update(start=value)

    @property
    def end(self) -> float:
        """End time (seconds)."""
        return self._values()[1]

    @end.setter
    def end(self, value: float) -> None:
        self.update(end=value)

    @property
    def step(self) -> float:
        """Step size (seconds), also the output interval of plots and exports."""
        return self._values()[2]

    @step.setter
    def step(self, value: float) -> None:
        self.update(step=value)

    @property
    def seed(self) -> float:
        """Random seed (truncated toward zero when a run seeds)."""
        return self._values()[3]

    @seed.setter
    def seed(self, value: float) -> None:
        self.update(seed=value)

    @property
    def method(self) -> str:
        """Integration method by name ("Euler", "RK4", ...; see ``METHODS``).

        Takes a name (short or long form, any case) or a code 170..176."""
        return _core.method_name(self.method_code)

    @method.setter
    def method(self, value: Union[str, int]) -> None:
        self.update(method=value)

    @property
    def method_code(self) -> int:
        """Integration method by code, 170 (Euler) .. 176 (Backward Euler (Stiff))."""
        return self._values()[4]

    @method_code.setter
    def method_code(self, value: int) -> None:
        self.update(method=value)

    def update(
        self,
        start: Optional[float] = None,
        end: Optional[float] = None,
        step: Optional[float] = None,
        seed: Optional[float] = None,
        method: Union[str, int, None] = None,
    ) -> None:
        """Changes several settings at once; all or nothing."""
        code: Optional[int] = None
        if method is not None:
            if isinstance(method, str):
                code = _core.method_code(method)
            elif isinstance(method, numbers.Integral) and not isinstance(method, bool):
                code = int(method)
            else:
                raise TypeError("method: a name or a code 170..176")
        values = {}
        for key, v in (("start", start), ("end", end), ("step", step), ("seed", seed)):
            if v is not None:
                values[key] = _number(v, key)
        _core.change_settings(self._diagram._handle, method=code, **values)

    def __repr__(self) -> str:
        start, end, step, seed, code = self._values()
        return (f"Settings(start={start!r}, end={end!r}, step={step!r}, seed={seed!r}, "
                f"method={_core.method_name(code)!r})")


def _number(value: Any, what: str) -> float:
    if isinstance(value, bool) or not isinstance(value, numbers.Real):
        raise TypeError(f"{what}: a number is needed, not {type(value).__name__}")
    return float(value)


class Result:
    """What one run left: its exit code, its messages, the rows of its
    export files and the samples of its plots. It holds copies, so it stays
    readable after later runs and after the diagram is replaced."""

    def __init__(self, outcome: Any) -> None:
        self._outcome = outcome

    @property
    def exit_code(self) -> int:
        """The exit code ``dravex -re`` would have had (0 success, 2 aborted,
        4 a block error, 7 no convergence, ...)."""
        return self._outcome.exit_code

    @property
    def messages(self) -> List[str]:
        """The messages of this run, oldest first."""
        return list(self._outcome.messages)

    @property
    def export_names(self) -> List[str]:
        """The export blocks' names (each is the name of its file)."""
        return list(self._outcome.export_names)

    def export_path(self, name: str) -> str:
        """Where the run wrote the file of export block ``name``."""
        return self._outcome.export_path(name)

    def export(self, name: str) -> np.ndarray:
        """The rows of export block ``name``'s file as it stood at the end of
        the run, a 2-D float64 array: one row per line, one column per number
        (the time column first when the block writes one). Every value is
        the double the file's text denotes. ``dravex.Error`` when no block
        has that name or the run left no file."""
        return self._outcome.export(name)

    @property
    def plot_names(self) -> List[str]:
        """The plot and strip chart blocks' paths."""
        return list(self._outcome.plot_names)

    def plot(self, block: Union[str, int]) -> np.ndarray:
        """The samples plot block ``block`` (its path, or its id: plots are
        often unnamed) recorded in this run, a 2-D array with one column per
        connected input (in input order, see ``plot_inputs``) and one row
        per recorded sample (a plot keeps at most its "Max Plotted Points").
        ``dravex.Error`` when no plot, or several, answer to ``block``."""
        return self._outcome.plot(block)

    def plot_inputs(self, block: Union[str, int]) -> List[int]:
        """The connected inputs (1-based) whose samples ``plot`` returns."""
        return list(self._outcome.plot_inputs(block))

    def __repr__(self) -> str:
        return f"<dravex.Result exit_code={self.exit_code} exports={self.export_names}>"


@dataclass(frozen=True)
class Optimization:
    """The outcome of ``Diagram.optimize``."""

    #: The parameter unknowns in list order: name ("p1", ... when unnamed) -> value.
    parameters: Dict[str, float]
    #: The cost of the last run, made at those values.
    cost: float
    #: False when the minimizer stopped at an iteration limit.
    converged: bool
    #: The last run (its exports hold the fit).
    result: Result

    @property
    def exit_code(self) -> int:
        """As ``dravex -re --optimize``: 0 converged, 4 at an iteration limit."""
        return self.result.exit_code


class Diagram:
    """The open diagram. Made by ``dravex.open``."""

    def __init__(self, handle: int, messages: List[str]) -> None:
        self._handle = handle
        self._messages = list(messages)
        self._settings = Settings(self)

    @property
    def file(self) -> str:
        """The diagram's file (absolute path)."""
        return _core.file(self._handle)

    @property
    def messages(self) -> List[str]:
        """Every message shown since the diagram was opened, oldest first."""
        self._collect()
        return list(self._messages)

    @property
    def blocks(self) -> List[Block]:
        """The blocks, in id order (compound blocks and their insides too)."""
        return [Block(i, n, p, c, t, tuple(v)) for (i, n, p, c, t, v) in _core.blocks(self._handle)]

    def block(self, path: str) -> Block:
        """The block whose path is ``path``; ``dravex.Error`` when none or several are."""
        found = [b for b in self.blocks if b.path == path]
        if len(found) != 1:
            raise Error(f"{len(found)} blocks have the path \"{path}\"")
        return found[0]

    @property
    def settings(self) -> Settings:
        """The simulation settings (start, end, step, seed, method)."""
        return self._settings

    @settings.setter
    def settings(self, values: Mapping[str, Any]) -> None:
        self._settings.update(**dict(values))

    def set(self, name: str, value: Union[float, str]) -> None:
        """Sets a block parameter exactly as ``--set NAME=VALUE`` does.

        ``name`` is a block path ("Kp", "loop.Kp") for its first parameter,
        or a path with ".K" for the K-th ("inflow noise.2"). ``value`` is a
        number or a text as --set reads it. An unknown block, an index out of
        range, a name two blocks share or a value that is not a finite
        number raise ``dravex.Error`` with the same message ``dravex -re``
        shows, and nothing changes."""
        if isinstance(value, str):
            text = value
        elif isinstance(value, bool) or not isinstance(value, numbers.Real):
            raise TypeError(f"set {name}: a number or a text is needed, not {type(value).__name__}")
        else:
            text = repr(float(value))
        _core.set(self._handle, f"{name}={text}")

    def run(self, output_dir: Optional[str] = None, compiled: bool = False) -> Result:
        """One run to the end time in this process, as Go of ``dravex -re``.

        The interpreter's lock is released while the run steps. With
        ``output_dir`` every file the run writes goes to that folder under
        its own base name (``--output-dir``; a missing folder raises
        ``dravex.Error``). Ctrl+C (SIGINT, when called from the main thread)
        stops the run at the end of its step as Stop does and raises
        ``KeyboardInterrupt``, whose ``result`` attribute holds the stopped
        run. ``compiled=True`` makes a compiled run (as ``--compiled``: the
        diagram built to native code with the system's C compiler, the
        results bit for bit the interpreted run's); without a compiler it
        warns once and the run goes interpreted.

        A run starts from the diagram as the run before left it, as Go
        pressed again does (a neural net goes on learning, parameter
        unknowns keep their values); ``dravex.open`` again for a start from
        the file."""
        self._collect()
        outcome = _core.run(self._handle, _folder(output_dir), _main_thread(), bool(compiled))
        return self._finish(outcome)

    def optimize(self, output_dir: Optional[str] = None) -> Optimization:
        """The diagram's parameter optimization with its own optimizer
        settings (as ``dravex -re --optimize``): every evaluation is a whole
        run; afterwards one more run is made at the values found, so its
        exports hold the fit. ``dravex.Error`` (with the program's message)
        when the optimization cannot start."""
        self._collect()
        converged, parameters, cost, outcome = _core.optimize(self._handle, _folder(output_dir), _main_thread())
        result = self._finish(outcome)
        return Optimization(dict(parameters), cost, converged, result)

    def save(self, path: str) -> None:
        """Writes the diagram to ``path``. The diagram stays the file it was
        opened from (relative data file names still resolve there)."""
        _core.save(self._handle, os.fspath(path))
        self._collect()

    def close(self) -> None:
        """Closes the diagram; the object raises ``dravex.Error`` ("this diagram
        was closed") afterwards."""
        _core.close(self._handle)
        self._collect()

    def _collect(self) -> None:
        try:
            lines = _core.take_messages()
        except Error:
            return
        self._messages.extend(lines)
        _warn(lines, depth=2)

    def _finish(self, outcome: Any) -> Result:
        self._messages.extend(outcome.messages)
        _warn(outcome.messages, depth=2)
        result = Result(outcome)
        if outcome.interrupted:
            stop = KeyboardInterrupt()
            stop.result = result  # type: ignore[attr-defined]
            raise stop
        return result

    def __enter__(self) -> "Diagram":
        return self

    def __exit__(self, *exc: Any) -> None:
        try:
            self.close()
        except Error:
            pass

    def __repr__(self) -> str:
        try:
            return f"<dravex.Diagram {self.file!r}>"
        except Error:
            return "<dravex.Diagram (replaced)>"


def _folder(output_dir: Optional[str]) -> Optional[str]:
    return None if output_dir is None else os.fspath(output_dir)


def open(path: Union[str, "os.PathLike[str]"]) -> Diagram:  # noqa: A001 - the module's verb
    """Reads the diagram at ``path`` (".dvx" appended when it has no
    extension) and returns it. It replaces the diagram opened before: the
    older ``Diagram`` raises ``dravex.Error`` from then on. A file that
    cannot be read raises ``dravex.Error`` with the program's message
    ("Can't open ..." and what the reader reported)."""
    handle = _core.open(os.fspath(path))
    messages = _core.take_messages()
    _warn(messages)
    return Diagram(handle, messages)


def _shutdown() -> None:
    try:
        _core.shutdown()
    except Error:
        pass


atexit.register(_shutdown)


# ---- studies ---------------------------------------------------------------


class Table:
    """The rows of a study: one per run, in plan order.

    Columns (as ``dravex-sweep``'s summary.csv): "run" (0-based), the
    plan's names, "exit_code", "wall_time" (seconds of the run), then for
    every export file "<name>:<k>", the k-th value of its last row, and the
    values the ``result`` function returned, under their names."""

    def __init__(self, columns: Sequence[str], data: np.ndarray, messages: Sequence[Sequence[str]]) -> None:
        self.columns: List[str] = list(columns)
        #: Row per run, column per name; NaN where a run gave no value.
        self.data: np.ndarray = data
        #: The messages of each run.
        self.messages: List[List[str]] = [list(m) for m in messages]

    def __len__(self) -> int:
        return self.data.shape[0]

    def __getitem__(self, column: str) -> np.ndarray:
        try:
            return self.data[:, self.columns.index(column)]
        except ValueError:
            raise KeyError(column) from None

    def rows(self) -> List[Dict[str, float]]:
        """The rows as dicts, column name -> value."""
        return [dict(zip(self.columns, row.tolist())) for row in self.data]

    def __repr__(self) -> str:
        return f"<dravex.Table {len(self)} rows x {len(self.columns)} columns: {self.columns}>"


def _plan(grid_or_samples: Any) -> Tuple[List[str], List[Tuple[float, ...]]]:
    if isinstance(grid_or_samples, Mapping):
        names = [str(n) for n in grid_or_samples]
        axes = []
        for n in names:
            values = grid_or_samples[n]
            axis = [_number(v, n) for v in (np.atleast_1d(values).tolist() if not isinstance(values, str) else [values])]
            if not axis:
                raise ValueError(f"grid axis {n}: no values")
            axes.append(axis)
        return names, [tuple(row) for row in itertools.product(*axes)]
    samples = list(grid_or_samples)
    if not samples:
        return [], []
    if not all(isinstance(s, Mapping) for s in samples):
        raise TypeError("sweep: give a grid (name -> values) or samples (a sequence of name -> value)")
    names = [str(n) for n in samples[0]]
    rows = []
    for i, s in enumerate(samples):
        if sorted(map(str, s)) != sorted(names):
            raise ValueError(f"sample {i}: every sample must name the same parameters as the first ({names})")
        rows.append(tuple(_number(s[n], n) for n in names))
    return names, rows


_SETTING_NAMES = {"--start": "start", "--end": "end", "--step": "step", "--seed": "seed"}

_worker: Dict[str, Any] = {}


def _worker_start(path: str, scratch: str, names: List[str], result: Optional[Callable[[Result], Any]]) -> None:
    # Each worker keeps its settings, log and output files to itself, as
    # every run of dravex-sweep does.
    folder = tempfile.mkdtemp(prefix="worker-", dir=scratch)
    for key, sub in (("XDG_CONFIG_HOME", "config"), ("XDG_STATE_HOME", "state"), ("DRAVEX_LOG_DIR", "log")):
        os.makedirs(os.path.join(folder, sub), exist_ok=True)
        os.environ[key] = os.path.join(folder, sub)
    output = os.path.join(folder, "output")
    os.makedirs(output, exist_ok=True)
    warnings.simplefilter("ignore", DravexWarning)
    open(path)   # a file that cannot be read fails the sweep at once
    _worker.update(path=path, names=names, output=output, result=result)


def _worker_run(row: Tuple[float, ...]) -> Tuple[int, float, Dict[str, List[float]], Dict[str, float], List[str]]:
    started = time.perf_counter()
    # Every row from the file, as every run of dravex-sweep starts: what a
    # run leaves in the diagram (a neural net's learning, the values of
    # parameter unknowns) does not reach the next row.
    d = open(_worker["path"])
    settings: Dict[str, float] = {}
    try:
        for name, value in zip(_worker["names"], row):
            if name in _SETTING_NAMES:
                settings[_SETTING_NAMES[name]] = value
            else:
                d.set(name, value)
        if settings:
            d.settings.update(**settings)
    except Error as refused:
        return EXIT_OVERRIDE_REFUSED, time.perf_counter() - started, {}, {}, [str(refused)]
    r = d.run(output_dir=_worker["output"])
    wall = time.perf_counter() - started
    last: Dict[str, List[float]] = {}
    for name in r.export_names:
        try:
            rows = r.export(name)
        except Error:
            continue
        if rows.shape[0]:
            last[name] = rows[-1].tolist()
    own: Dict[str, float] = {}
    if _worker["result"] is not None:
        value = _worker["result"](r)
        if isinstance(value, Mapping):
            own = {str(k): float(v) for k, v in value.items()}
        elif isinstance(value, numbers.Real):
            own = {"result": float(value)}
        else:
            own = {f"result:{k + 1}": float(v) for k, v in enumerate(value)}
    return r.exit_code, wall, last, own, r.messages


def sweep(
    path: Union[str, "os.PathLike[str]"],
    grid_or_samples: Union[Mapping[str, Iterable[float]], Sequence[Mapping[str, float]]],
    processes: Optional[int] = None,
    result: Optional[Callable[[Result], Any]] = None,
) -> Table:
    """Runs the diagram at ``path`` once per row of a plan, over worker
    processes, and returns a ``Table``.

    ``grid_or_samples`` is a grid, ``{name: values, ...}`` whose axes
    multiply (the first name varies slowest), or samples, a sequence of
    ``{name: value}`` that all name the same parameters. Names are what
    ``Diagram.set`` takes ("Kp", "loop.Kp", "inflow noise.2"), or "--start",
    "--end", "--step", "--seed" for the settings, as ``dravex-sweep``'s
    columns. A row whose values are refused gets exit code 6 and no results.

    ``processes`` workers (default: every core) run their rows in turn,
    each in its own settings, log and output folders; every row opens the
    diagram afresh, so that no row sees what an earlier one left.

    ``result``, a function of a ``Result`` defined at module level (it is
    sent to the workers), adds columns: a number ("result"), a mapping (its
    names) or a sequence ("result:1", ...)."""
    import multiprocessing

    names, rows = _plan(grid_or_samples)
    path = os.path.abspath(os.fspath(path))
    workers = processes or os.cpu_count() or 1
    if workers < 1:
        raise ValueError("processes: at least 1")
    workers = max(1, min(workers, len(rows)))
    outs: List[Any] = []
    if rows:
        context = multiprocessing.get_context("spawn")
        with tempfile.TemporaryDirectory(prefix="dravex-sweep-") as scratch:
            with context.Pool(workers, initializer=_worker_start, initargs=(path, scratch, names, result)) as pool:
                chunk = max(1, len(rows) // (workers * 8))
                outs = pool.map(_worker_run, rows, chunksize=chunk)
    export_widths: Dict[str, int] = {}
    own_names: List[str] = []
    for _, _, last, own, _ in outs:
        for name, values in last.items():
            export_widths[name] = max(export_widths.get(name, 0), len(values))
        for key in own:
            if key not in own_names:
                own_names.append(key)
    columns = ["run", *names, "exit_code", "wall_time"]
    columns += [f"{name}:{k}" for name, width in export_widths.items() for k in range(1, width + 1)]
    columns += own_names
    data = np.full((len(rows), len(columns)), math.nan)
    for i, (row, (code, wall, last, own, _)) in enumerate(zip(rows, outs)):
        values = [float(i), *row, float(code), wall]
        for name, width in export_widths.items():
            got = last.get(name, [])
            values += [got[k] if k < len(got) else math.nan for k in range(width)]
        values += [own.get(key, math.nan) for key in own_names]
        data[i, :] = values
    return Table(columns, data, [m for *_, m in outs])
