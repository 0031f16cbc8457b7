"""Runs every case of the corpus with a reference driver and a current one and prints each
difference of their outputs (stdout, stderr and exit code), then the counts per mode.

    compare.py --reference DRIVER --current DRIVER --assets DIR --examples DIR --work DIR
               [--jobs N] [--cases REGEX] [--generated N] [--seed S]
"""

import argparse
import json
import os
import re
import shutil
import subprocess
import sys
import time
from collections import Counter, defaultdict
from concurrent.futures import ThreadPoolExecutor
from dataclasses import dataclass
from pathlib import Path

from generated_cases import DEFAULT_COUNT, DEFAULT_SEED, generated_cases
from hand_cases import hand_cases
from output_diff import Difference, Number, diff_text, parse_json

# Each driver's clock starts at the case's run start, so that what it dates by today (the state of
# simulate and solve, the plan decoder's fallbacks) does not change with the day of the comparison.
FAKETIME_LIBRARY = "/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1"
CASE_TIMEOUT_SECONDS = 600
DIFFERENCES_SHOWN_PER_FILE = 12


@dataclass
class Output:
    stdout: str
    stderr: str
    exit_code: int


@dataclass
class Compared:
    case: object
    reference: Output
    current: Output
    differences: dict  # file name -> differences


def driver_environment(clock):
    """The drivers' environment: UTC, no rule-pack folder but the one named, and a clock that starts
    at `clock` (ISO text)."""
    environment = {key: value for key, value in os.environ.items() if key != "TAVORIN_TAX_RULE_PACKS"}
    environment.update(TZ="UTC", LD_PRELOAD=FAKETIME_LIBRARY, FAKETIME="@" + clock.replace("T", " ").rstrip("Z"),
                       FAKETIME_DONT_FAKE_MONOTONIC="1")
    return environment


def data_arguments(arguments, assets):
    command = arguments[0]
    extra = ["--rule-packs", str(assets / "rule_packs")]
    if command in ("simulate", "solve"):
        extra += ["--datasets", str(assets / "historical_dataset")]
    return arguments + extra


def run_driver(driver, arguments, folder, environment):
    try:
        done = subprocess.run([str(driver)] + arguments, cwd=folder, env=environment, capture_output=True,
                              timeout=CASE_TIMEOUT_SECONDS)
    except subprocess.TimeoutExpired:
        return Output("", f"(no answer within {CASE_TIMEOUT_SECONDS} s)", -1)
    return Output(done.stdout.decode("utf-8", "replace"), done.stderr.decode("utf-8", "replace"), done.returncode)


def write_case(case, folder):
    if folder.exists():
        shutil.rmtree(folder)
    folder.mkdir(parents=True)
    for name, document in case.files.items():
        (folder / name).write_text(json.dumps(document, indent=1) + "\n")


def compare_case(case, drivers, assets, work):
    folder = work / "cases" / case.name
    write_case(case, folder)
    arguments = data_arguments(case.arguments, assets)
    environment = driver_environment(case.clock)
    outputs = {}
    for side, driver in drivers.items():
        output = run_driver(driver, arguments, folder, environment)
        (folder / f"{side}.stdout").write_text(output.stdout)
        (folder / f"{side}.stderr").write_text(output.stderr + f"(exit code {output.exit_code})\n")
        outputs[side] = output
    reference, current = outputs["reference"], outputs["current"]
    differences = {"stdout": diff_text(reference.stdout, current.stdout),
                   "stderr": diff_text(reference.stderr, current.stderr)}
    if reference.exit_code != current.exit_code:
        differences["stderr"].insert(0, Difference("exit code", str(reference.exit_code), str(current.exit_code)))
    if not any(differences.values()):
        shutil.rmtree(folder)
    return Compared(case, reference, current, differences)


def outcome(output):
    """What a case came to: a result (with its status where it has one) or an error's kind."""
    if output.exit_code == 0:
        document = parse_json(output.stdout)
        fields = dict(document[1]) if isinstance(document, tuple) else {}
        if isinstance(fields.get("status"), str):
            return f"result: {fields['status']}"
        metrics = dict(fields["metrics"][1]) if isinstance(fields.get("metrics"), tuple) else {}
        if isinstance(metrics.get("successRate"), Number):
            success = float(metrics["successRate"].text)
            return "result: " + ("every run succeeds" if success == 1 else
                                 "every run fails" if success == 0 else "some runs fail")
        return "result"
    lines = [line for line in output.stderr.splitlines() if line and not line.startswith("warning:")]
    message = lines[-1] if lines else "(no message)"
    message = re.sub(r'"[^"]*"', '"…"', message)
    message = re.sub(r"\d+(\.\d+)?", "#", message)
    kind = "error" if output.exit_code == 1 else f"exit code {output.exit_code}"
    return f"{kind}: {message[:90]}"


def print_differences(compared):
    for file_name, differences in compared.differences.items():
        for difference in differences[:DIFFERENCES_SHOWN_PER_FILE]:
            print(f"{compared.case.name} {file_name} {difference.path}\n"
                  f"    reference: {difference.reference}\n    current:   {difference.current}")
        if len(differences) > DIFFERENCES_SHOWN_PER_FILE:
            print(f"{compared.case.name} {file_name}: "
                  f"{len(differences) - DIFFERENCES_SHOWN_PER_FILE} more differences")


def print_counts(results):
    by_mode = defaultdict(list)
    for compared in results:
        by_mode[compared.case.mode].append(compared)
    print("cases per mode (outcomes of the reference driver):")
    for mode in sorted(by_mode):
        group = by_mode[mode]
        hand = sum(1 for compared in group if compared.case.name.startswith("hand/"))
        differing = sum(1 for compared in group if any(compared.differences.values()))
        print(f"  {mode}: {len(group)} cases ({hand} hand, {len(group) - hand} generated), {differing} differ")
        for kind, count in Counter(outcome(compared.reference) for compared in group).most_common():
            print(f"      {count:5d}  {kind}")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--reference", type=Path, required=True)
    parser.add_argument("--current", type=Path, required=True)
    parser.add_argument("--assets", type=Path, required=True)
    parser.add_argument("--examples", type=Path, required=True)
    parser.add_argument("--work", type=Path, required=True)
    parser.add_argument("--jobs", type=int, default=os.cpu_count())
    parser.add_argument("--cases", default="", help="only the cases whose name matches this regular expression")
    parser.add_argument("--generated", type=int, default=DEFAULT_COUNT, help="how many generated cases")
    parser.add_argument("--seed", type=int, default=DEFAULT_SEED, help="the generator's seed")
    options = parser.parse_args()

    if not Path(FAKETIME_LIBRARY).is_file():
        sys.exit(f"{FAKETIME_LIBRARY} is missing: install the Debian package faketime (scripts/setup does)")
    cases = hand_cases(options.examples) + generated_cases(options.seed, options.generated)
    cases = [case for case in cases if re.search(options.cases, case.name)]
    drivers = {"reference": options.reference.resolve(), "current": options.current.resolve()}
    assets, work = options.assets.resolve(), options.work.resolve()
    if (work / "cases").exists():
        shutil.rmtree(work / "cases")

    started = time.monotonic()
    with ThreadPoolExecutor(max_workers=max(1, options.jobs)) as pool:
        results = list(pool.map(lambda case: compare_case(case, drivers, assets, work), cases))
    elapsed = time.monotonic() - started

    for compared in results:
        print_differences(compared)
    files = 2 * len(results)
    differing = sum(1 for compared in results for differences in compared.differences.values() if differences)
    print(f"{files} files, {differing} differ")
    print_counts(results)
    kept = f"; the cases that differ are in {work / 'cases'}" if differing else ""
    print(f"{len(results)} cases in {elapsed:.0f} s on {options.jobs} jobs{kept}")
    return 1 if differing else 0


if __name__ == "__main__":
    sys.exit(main())
