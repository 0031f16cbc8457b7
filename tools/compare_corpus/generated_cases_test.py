import json
import unittest

from generated_cases import DEFAULT_COUNT, DEFAULT_SEED, STATES, generated_cases


def text(cases):
    return [json.dumps([case.name, case.mode, case.arguments, case.files, case.clock]) for case in cases]


def option(case, name):
    return case.arguments[case.arguments.index(name) + 1] if name in case.arguments else None


class GeneratedCasesTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.cases = generated_cases(DEFAULT_SEED, DEFAULT_COUNT)

    def test_a_case_depends_only_on_the_seed_and_its_place(self):
        self.assertEqual(text(generated_cases(DEFAULT_SEED, 8)), text(self.cases[:8]))
        self.assertNotEqual(text(generated_cases(DEFAULT_SEED + 1, 8)), text(self.cases[:8]))

    def test_the_corpus_reaches_what_the_comparison_relies_on(self):
        plans = [case.files["plan.json"] for case in self.cases]
        households = [case.files.get("household.json") for case in self.cases]

        def years(plan):
            return int(plan["endDate"][:4]) - int(plan["startDate"][:4]) + 1

        def dies_within(plan, household):
            births = {member["id"]: member["birthYear"] for member in household["users"]} if household else {}
            return any("longevityAge" in milestone and
                       births[milestone["userId"]] + milestone["longevityAge"] < int(plan["endDate"][:4])
                       for milestone in plan.get("milestones", {}).get("users", []))

        def splits_income(plan):
            rule = plan["incomePolicy"]["default"]
            return rule["allowSplitProportionally"] and len(rule["preferredCashEntityIds"]) > 1

        def holds_loans(case):
            state = case.files["state.json"]
            return any("loan" in asset for asset in state.get("assets", [])) and bool(state.get("debts"))

        def workers(case):
            request = case.files.get("request.json", {})
            return request.get("execution", request.get("evaluation", {})).get("parallelism")

        state_codes = {household.get("stateCode") for household in households if household}
        claims = {
            "at least 2,000 cases": len(self.cases) >= 2000,
            "every state and DC": set(STATES) <= state_codes and "DC" in state_codes,
            "a local income tax": any(household and "localityCode" in household for household in households),
            "a household abroad": any(household and household["countryCode"] != "USA" for household in households),
            "no household": any(household is None for household in households),
            "one member": any(household and len(household["users"]) == 1 for household in households),
            "two members": any(household and len(household["users"]) == 2 for household in households),
            "a member who dies within the plan": any(map(dies_within, plans, households)),
            "each Roth conversion strategy": {strategy["strategy"] for plan in plans
                                              for strategy in plan.get("rothConversions", [])}
            == {"scheduled", "fillBracket", "effectiveRate"},
            "a cash band": any("maximum" in plan.get("cashManagementPolicy", {}) for plan in plans),
            "income split over cash accounts": any(map(splits_income, plans)),
            "loans and debts": any(map(holds_loans, self.cases)),
            "a start within a year": any(option(case, "--run-start") and not option(case, "--run-start")[5:10]
                                         == "01-01" for case in self.cases),
            "one year": any(years(plan) == 1 for plan in plans),
            "sixty years": any(years(plan) == 60 for plan in plans),
            "simulations on 1 and on 5 workers": {workers(case) for case in self.cases
                                                  if case.mode.startswith("simulate")} == {1, 5},
            "random-market solves on 1 and on 5 workers": {workers(case) for case in self.cases
                                                           if case.mode == "solve" and workers(case)} == {1, 5},
            "every mode": {case.mode for case in self.cases} == {"run", "run --batch", "run --detailed",
                                                                 "simulate random", "simulate historical", "solve"},
        }
        self.assertEqual([claim for claim, holds in claims.items() if not holds], [])


if __name__ == "__main__":
    unittest.main()
