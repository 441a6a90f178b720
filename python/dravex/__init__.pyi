"""Dravex block diagrams driven from Python (see docs/python.md)."""

import os
from typing import Any, Callable, Dict, Iterable, List, Mapping, Optional, Sequence, Tuple, Union

import numpy as np

_Path = Union[str, "os.PathLike[str]"]

class Error(Exception):
    """A refusal or failure of the core; the message is the program's own."""

class DravexWarning(UserWarning):
    """A message the program showed (what ``dravex -re`` prints on stderr)."""

#: Exit code of a run whose overrides were refused (as ``dravex -re``).
EXIT_OVERRIDE_REFUSED: int
#: The integration methods: code (170..176) -> name.
METHODS: Dict[int, str]

class Block:
    """One block of the diagram."""
    id: int
    name: str
    #: The name ``Diagram.set`` and ``--set`` take ("loop.Kp").
    path: str
    #: The enclosing compounds' path ("" at the top level).
    compound: str
    #: The catalogue name of its type.
    type: str
    #: The set values of its parameters.
    parameters: Tuple[float, ...]
    def __init__(self, id: int, name: str, path: str, compound: str, type: str,
                 parameters: Tuple[float, ...]) -> None: ...

class Settings:
    """The simulation settings; assignments are checked as the overrides are."""
    start: float
    end: float
    step: float
    seed: float
    #: Read: the method's name. Written: a name (any case, short or long) or a code.
    @property
    def method(self) -> str: ...
    @method.setter
    def method(self, value: Union[str, int]) -> None: ...
    method_code: int
    def update(self, start: Optional[float] = ..., end: Optional[float] = ..., step: Optional[float] = ...,
               seed: Optional[float] = ..., method: Union[str, int, None] = ...) -> None:
        """Changes several settings at once; all or nothing."""

class Result:
    """What one run left (copies: readable after later runs)."""
    @property
    def exit_code(self) -> int:
        """The exit code ``dravex -re`` would have had."""
    @property
    def messages(self) -> List[str]:
        """The messages of this run, oldest first."""
    @property
    def export_names(self) -> List[str]: ...
    def export_path(self, name: str) -> str:
        """Where the run wrote export block ``name``'s file."""
    def export(self, name: str) -> np.ndarray:
        """The rows of export block ``name``'s file, a 2-D float64 array, bit
        for bit the values the file holds."""
    @property
    def plot_names(self) -> List[str]: ...
    def plot(self, block: Union[str, int]) -> np.ndarray:
        """The samples plot ``block`` (path or block id) recorded: one column
        per connected input."""
    def plot_inputs(self, block: Union[str, int]) -> List[int]:
        """The connected inputs (1-based) whose samples ``plot`` returns."""

class Optimization:
    """The outcome of ``Diagram.optimize``."""
    parameters: Dict[str, float]
    cost: float
    converged: bool
    result: Result
    @property
    def exit_code(self) -> int: ...

class Diagram:
    """The open diagram (one per process; a later ``open`` replaces it)."""
    @property
    def file(self) -> str: ...
    @property
    def messages(self) -> List[str]:
        """Every message since the open, oldest first."""
    @property
    def blocks(self) -> List[Block]: ...
    def block(self, path: str) -> Block: ...
    @property
    def settings(self) -> Settings: ...
    @settings.setter
    def settings(self, values: Mapping[str, Any]) -> None: ...
    def set(self, name: str, value: Union[float, str]) -> None:
        """Sets a block parameter exactly as ``--set NAME=VALUE`` does."""
    def run(self, output_dir: Optional[_Path] = ..., compiled: bool = ...) -> Result:
        """One run to the end time, as Go of ``dravex -re`` (interpreter lock
        released; Ctrl+C stops it and raises KeyboardInterrupt)."""
    def optimize(self, output_dir: Optional[_Path] = ...) -> Optimization:
        """The diagram's optimization with its own settings (``--optimize``)."""
    def save(self, path: _Path) -> None:
        """Writes the diagram to ``path``; the diagram keeps its own file."""
    def close(self) -> None: ...
    def __enter__(self) -> "Diagram": ...
    def __exit__(self, *exc: Any) -> None: ...

def open(path: _Path) -> Diagram:
    """Reads a diagram; replaces the one opened before. ``Error`` when it
    cannot be read."""

class Table:
    """The rows of a study, one per run in plan order."""
    columns: List[str]
    data: np.ndarray
    messages: List[List[str]]
    def __init__(self, columns: Sequence[str], data: np.ndarray, messages: Sequence[Sequence[str]]) -> None: ...
    def __len__(self) -> int: ...
    def __getitem__(self, column: str) -> np.ndarray: ...
    def rows(self) -> List[Dict[str, float]]: ...

def sweep(path: _Path,
          grid_or_samples: Union[Mapping[str, Iterable[float]], Sequence[Mapping[str, float]]],
          processes: Optional[int] = ...,
          result: Optional[Callable[[Result], Any]] = ...) -> Table:
    """Runs the diagram once per row of a grid or of samples over worker
    processes and returns a Table."""
