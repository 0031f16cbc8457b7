"""One invocation of the engine driver that the comparison runs with both drivers."""

from dataclasses import dataclass, field

# Every projection starts here, so that no result depends on the day the comparison runs.
RUN_START = "2026-01-01T00:00:00Z"


@dataclass
class Case:
    """`arguments` name the case's files by their names in `files` (file name -> JSON document);
    the comparison adds the data folders."""
    name: str
    mode: str
    arguments: list
    files: dict = field(default_factory=dict)
    # The drivers' clock starts here: simulate and solve date the state by today.
    clock: str = RUN_START


def run_arguments(mode, household=True):
    """The driver's arguments for a projection of plan.json from state.json in one of the modes
    "run", "run --batch" and "run --detailed"."""
    arguments = ["run", "--plan", "plan.json", "--state", "state.json", "--run-start", RUN_START]
    if household:
        arguments += ["--household", "household.json"]
    if mode == "run --batch":
        arguments += ["--batch", "--repeat", "3"]
    elif mode == "run --detailed":
        arguments += ["--detailed"]
    return arguments


def simulate_arguments(household=True):
    arguments = ["simulate", "--plan", "plan.json", "--state", "state.json", "--request", "request.json"]
    return arguments + (["--household", "household.json"] if household else [])


def solve_arguments(plan=True, household=True):
    arguments = ["solve", "--request", "request.json"]
    if plan:
        arguments += ["--plan", "plan.json", "--state", "state.json"]
    return arguments + (["--household", "household.json"] if household else [])
