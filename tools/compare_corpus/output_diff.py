"""Differences between two outputs of the engine driver.

JSON is compared as written: numbers by their exact text and kind (5 and 5.0 differ), objects by
their keys in order, arrays element by element. Keys whose values change from run to run (ids and
dates made from the clock, drawn seeds, timings) are left out wherever they appear. Text that is
not JSON is compared line by line, and a line that holds a JSON document is compared as one.
"""

import json
from dataclasses import dataclass

# Values made from the clock or a drawn seed, and timings.
IGNORED_KEYS = frozenset({"runId", "runDate", "resultId", "baseSeed", "seconds", "projectionsPerSecond", "elapsedMs"})


@dataclass(frozen=True)
class Number:
    """A JSON number as written: its kind ("integer" or "fraction") and its exact text."""
    kind: str
    text: str


@dataclass(frozen=True)
class Difference:
    path: str
    reference: str
    current: str


def _object(pairs):
    return ("object", pairs)


def parse_json(text):
    """The document with numbers kept as written and objects as lists of pairs; None when the
    text is no JSON document."""
    try:
        return json.loads(text, parse_int=lambda t: Number("integer", t), parse_float=lambda t: Number("fraction", t),
                          parse_constant=lambda t: Number("constant", t), object_pairs_hook=_object)
    except ValueError:
        return None


def shown(value, limit=160):
    """A short text of a parsed value for a difference line, numbers as written."""
    text = _written(value)
    return text if len(text) <= limit else text[:limit - 1] + "…"


def _written(value):
    if isinstance(value, Number):
        return value.text
    if isinstance(value, tuple):
        return "{" + ",".join(json.dumps(key) + ":" + _written(item) for key, item in value[1]) + "}"
    if isinstance(value, list):
        return "[" + ",".join(_written(item) for item in value) + "]"
    return json.dumps(value)


def _kind(value):
    if isinstance(value, Number):
        return "number"
    if isinstance(value, tuple):
        return "object"
    if isinstance(value, list):
        return "array"
    if isinstance(value, str):
        return "string"
    if isinstance(value, bool):
        return "boolean"
    return "null"


def _child(path, key):
    if isinstance(key, int):
        return f"{path}[{key}]"
    return f"{path}.{key}" if key.isidentifier() else f"{path}[{json.dumps(key)}]"


def diff_json(reference, current, path="$"):
    """Every difference between two parsed documents, outermost first."""
    if _kind(reference) != _kind(current):
        return [Difference(path, shown(reference), shown(current))]
    if isinstance(reference, Number):
        if reference != current:
            return [Difference(path, f"{reference.text} ({reference.kind})", f"{current.text} ({current.kind})")]
        return []
    if isinstance(reference, tuple):
        return _diff_objects(reference[1], current[1], path)
    if isinstance(reference, list):
        differences = []
        for index, (left, right) in enumerate(zip(reference, current)):
            differences += diff_json(left, right, _child(path, index))
        if len(reference) != len(current):
            differences.append(Difference(f"{path} length", str(len(reference)), str(len(current))))
        return differences
    if reference != current:
        return [Difference(path, shown(reference), shown(current))]
    return []


def _diff_objects(reference_pairs, current_pairs, path):
    reference = [(key, value) for key, value in reference_pairs if key not in IGNORED_KEYS]
    current = [(key, value) for key, value in current_pairs if key not in IGNORED_KEYS]
    differences = []
    reference_keys = [key for key, _ in reference]
    current_keys = [key for key, _ in current]
    if reference_keys != current_keys:
        if sorted(reference_keys) == sorted(current_keys):
            differences.append(Difference(f"{path} key order", ",".join(reference_keys), ",".join(current_keys)))
        elif len(set(reference_keys)) != len(reference_keys) or len(set(current_keys)) != len(current_keys):
            differences.append(Difference(f"{path} keys", ",".join(reference_keys), ",".join(current_keys)))
    current_by_key = dict(current)
    for key, value in reference:
        if key in current_by_key:
            differences += diff_json(value, current_by_key[key], _child(path, key))
        else:
            differences.append(Difference(_child(path, key), shown(value), "(absent)"))
    reference_by_key = dict(reference)
    for key, value in current:
        if key not in reference_by_key:
            differences.append(Difference(_child(path, key), "(absent)", shown(value)))
    return differences


def diff_text(reference, current):
    """The differences between two outputs: one JSON document each, else lines, where a line that
    is a JSON document is compared as one."""
    if reference == current:
        return []
    reference_document, current_document = parse_json(reference), parse_json(current)
    if reference_document is not None and current_document is not None:
        return diff_json(reference_document, current_document)
    reference_lines, current_lines = reference.splitlines(), current.splitlines()
    differences = []
    for number, (left, right) in enumerate(zip(reference_lines, current_lines), start=1):
        if left == right:
            continue
        left_document, right_document = parse_json(left), parse_json(right)
        if left_document is not None and right_document is not None:
            differences += diff_json(left_document, right_document, f"line {number}: $")
        else:
            differences.append(Difference(f"line {number}", _clip(left), _clip(right)))
    for number in range(min(len(reference_lines), len(current_lines)), max(len(reference_lines), len(current_lines))):
        left = reference_lines[number] if number < len(reference_lines) else "(absent)"
        right = current_lines[number] if number < len(current_lines) else "(absent)"
        differences.append(Difference(f"line {number + 1}", _clip(left), _clip(right)))
    if not differences and reference.endswith("\n") != current.endswith("\n"):
        differences.append(Difference("end of text", repr(reference[-1:]), repr(current[-1:])))
    return differences


def _clip(text, limit=160):
    return text if len(text) <= limit else text[:limit - 1] + "…"
