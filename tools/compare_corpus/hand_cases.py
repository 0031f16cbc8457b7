"""The hand-picked cases: the example plans of tools/examples in every mode, for households in
several states and one abroad."""

import copy
import json
from pathlib import Path

from case import Case, run_arguments, simulate_arguments, solve_arguments

PLANS = {
    "reference": ("reference_plan.json", "state.json", "household.json"),
    "retiree": ("retiree_plan.json", "retiree_state.json", "retiree_household.json"),
}

# Where each household lives: state and locality, or a country without US tax (taxed flat).
RESIDENCES = {
    "CA": {"stateCode": "CA"},
    "FL": {"stateCode": "FL"},
    "NY-NYC": {"stateCode": "NY", "localityCode": "NY-NYC"},
    "TX": {"stateCode": "TX"},
    "abroad": {"countryCode": "CAN", "currencyCode": "CAD"},
}

RUN_MODES = ("run", "run --batch", "run --detailed")
SIMULATED_RESIDENCES = ("CA", "FL", "abroad")
SIMULATIONS = {"simulate random": "simulate_random_request.json",
               "simulate historical": "simulate_historical_request.json"}


def living_in(household, residence):
    moved = copy.deepcopy(household)
    for key in ("stateCode", "localityCode"):
        moved.pop(key, None)
    moved.update(RESIDENCES[residence])
    return moved


def hand_cases(examples):
    def read(name):
        return json.loads((Path(examples) / name).read_text())

    cases = []
    for plan_name, (plan_file, state_file, household_file) in PLANS.items():
        plan, state, household = read(plan_file), read(state_file), read(household_file)
        for residence in RESIDENCES:
            files = {"plan.json": plan, "state.json": state, "household.json": living_in(household, residence)}
            for mode in RUN_MODES:
                cases.append(Case(f"hand/{mode.replace(' --', '-')}/{plan_name}/{residence}", mode,
                                  run_arguments(mode), files))
            if residence in SIMULATED_RESIDENCES:
                for mode, request in SIMULATIONS.items():
                    cases.append(Case(f"hand/{mode.replace(' ', '-')}/{plan_name}/{residence}", mode,
                                      simulate_arguments(), dict(files, **{"request.json": read(request)})))
        cases.append(Case(f"hand/solve-spending/{plan_name}", "solve", solve_arguments(),
                          {"plan.json": plan, "state.json": state, "household.json": household,
                           "request.json": read("solve_spending_request.json")}))
    cases.append(Case("hand/solve-quick", "solve", solve_arguments(plan=False, household=False),
                      {"request.json": read("solve_quick_request.json")}))
    return cases
