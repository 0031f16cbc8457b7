"""Generated cases: households, states and plans drawn from a seed.

Case i draws from its own random stream (seed and i), so a case does not change with the count.
The cases cycle through every state and DC, a locality, a country abroad and no household at
all; through one and two members, each Roth conversion strategy, and the modes. The rest is
drawn: members who die within the plan, accounts too small for the spending, cash bands, income
split over cash accounts, loans and debts, starts within a year, plans of 1 to 60 years, and
simulations and random-market solves on 1 or 5 workers.
"""

import random
from datetime import date, datetime, timezone

from case import Case, run_arguments, simulate_arguments, solve_arguments

DEFAULT_SEED = 52
DEFAULT_COUNT = 2000

STATES = ("AK", "AL", "AR", "AZ", "CA", "CO", "CT", "DC", "DE", "FL", "GA", "HI", "IA", "ID", "IL", "IN", "KS",
          "KY", "LA", "MA", "MD", "ME", "MI", "MN", "MO", "MS", "MT", "NC", "ND", "NE", "NH", "NJ", "NM", "NV",
          "NY", "OH", "OK", "OR", "PA", "RI", "SC", "SD", "TN", "TX", "UT", "VA", "VT", "WA", "WI", "WV", "WY")
LOCALITIES = (("NY", "NY-NYC"), ("NY", "NY-YONKERS"), ("MD", "MD-MONTGOMERY"), ("MD", "MD-BALTIMORE_CITY"),
              ("PA", "PA-PHILADELPHIA"), ("IN", "IN-MARION"))
# Each entry: (state, locality) for the US, "abroad" for a household taxed flat, None for no household.
RESIDENCES = tuple((state, None) for state in STATES) + LOCALITIES + ("abroad", None)

# Weights of the modes among the generated cases.
MODES = (("run", 40), ("run --batch", 20), ("run --detailed", 10), ("simulate random", 12),
         ("simulate historical", 10), ("solve", 8))
ROTH_STRATEGIES = (None, "scheduled", "fillBracket", "effectiveRate")
# Simulations and random-market solves run on one worker or on several.
WORKER_COUNTS = (1, 5)

RUN_STARTS = ("2026-01-01T00:00:00Z",) * 5 + ("2026-04-15T00:00:00Z", "2026-07-01T00:00:00Z",
                                               "2026-09-30T12:00:00Z", "2027-03-01T00:00:00Z",
                                               "2026-12-31T00:00:00Z")
PRE_TAX_TYPES = ("traditional401k", "traditionalIRA", "traditional403b", "traditional457b")
ROTH_TYPES = ("rothIRA", "roth401k", "roth403b", "roth457b")
OTHER_TYPES = ("taxableInvestment", "taxableInvestment", "healthSavingsAccount", "educationSavings529")
PAY_FREQUENCIES = ("monthly", "biWeekly", "semiMonthly", "weekly", "monthly")
BUCKETS = ["cash", "taxable", "taxDeferred", "taxFree"]


def milliseconds(day):
    return int(datetime(day.year, day.month, day.day, tzinfo=timezone.utc).timestamp() * 1000)


def money(rng, low, high):
    """A round amount between low and high, drawn on a log scale."""
    if high <= 0:
        return 0.0
    value = low * (high / low) ** rng.random() if low > 0 else high * rng.random()
    return float(round(value, -2 if value >= 1000 else 0))


def rate(rng, low, high, places=4):
    return round(rng.uniform(low, high), places)


def allocation(rng):
    stock = round(rng.choice((0, 0.2, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9, 1.0)), 2)
    bond = round(rng.uniform(0, 1 - stock), 2)
    cash = round(1 - stock - bond, 2)
    return {key: value for key, value in (("stock", stock), ("bond", bond), ("cash", cash)) if value > 0}


class Draw:
    """The documents of one generated case."""

    def __init__(self, rng, index):
        self.rng = rng
        self.index = index
        self.residence = RESIDENCES[index % len(RESIDENCES)]
        self.members = [] if self.residence is None else self.draw_members(1 + (index // len(RESIDENCES)) % 2)
        self.run_start = rng.choice(RUN_STARTS)
        self.start = date.fromisoformat(self.run_start[:10])
        self.years = rng.choice((1, 2, 3, 5, 10, 15, 20, 25, 30, 35, 40, 45, 50, 55, 60, rng.randint(1, 60)))
        self.end = date(self.start.year + self.years - 1, 12, 31) if rng.random() < 0.8 else \
            date(self.start.year + self.years, rng.randint(1, 12), rng.choice((1, 15, 28)))
        self.milestones = [self.milestone(member) for member in self.members]
        self.wealth = rng.choice((0.02, 0.1, 0.3, 1, 1, 2, 5))
        self.cash_ids, self.accounts = [], []
        self.state = self.draw_state()
        self.roth_strategy = ROTH_STRATEGIES[(index // 3) % len(ROTH_STRATEGIES)]

    # ---- household

    def draw_members(self, count):
        members = []
        for number in range(1, count + 1):
            members.append({"id": f"m{number}", "name": f"Member {number}",
                            "birthYear": self.rng.randint(1938, 2004), "birthMonth": self.rng.randint(1, 12)})
        return members

    def household(self):
        household = {"users": self.members, "primaryUserId": self.members[0]["id"], "countryCode": "USA",
                     "currencyCode": "USD"}
        if self.residence == "abroad":
            country, currency = self.rng.choice((("CAN", "CAD"), ("GBR", "GBP"), ("DEU", "EUR")))
            household.update(countryCode=country, currencyCode=currency)
        else:
            state, locality = self.residence
            household["stateCode"] = state
            if locality:
                household["localityCode"] = locality
        return household

    def owners(self, joint_allowed=True):
        if not self.members:
            return []
        if joint_allowed and len(self.members) == 2 and self.rng.random() < 0.5:
            return [member["id"] for member in self.members]
        return [self.rng.choice(self.members)["id"]]

    # ---- state

    def draw_state(self):
        rng = self.rng
        cash_accounts = []
        for name in ("checking", "savings", "reserve")[:rng.choice((1, 1, 2, 3))]:
            cash_accounts.append({"id": name, "name": name.title(), "type": "cash",
                                  "balance": money(rng, 0, 80000 * self.wealth), "owners": self.owners()})
            self.cash_ids.append(name + "_cash")
        investment_accounts = []
        for number in range(rng.randint(0, 6)):
            kind = rng.choice(PRE_TAX_TYPES + ROTH_TYPES + OTHER_TYPES)
            account = {"id": f"{kind}_{number}", "name": f"{kind} {number}", "type": kind,
                       "balance": money(rng, 100, 900000 * self.wealth),
                       "reinvestDividends": rng.random() < 0.8, "allocation": allocation(rng),
                       "defaultFrequency": rng.choice(("quarterly", "quarterly", "monthly", "annual")),
                       "owners": self.owners(joint_allowed=kind == "taxableInvestment")}
            if kind == "taxableInvestment":
                account["costBasis"] = round(account["balance"] * rng.uniform(0.3, 1.2), 2)
            investment_accounts.append(account)
            self.accounts.append(account)
        state = {"cashAccounts": cash_accounts, "investmentAccounts": investment_accounts}
        if rng.random() < 0.5:
            state["assets"] = self.draw_assets()
        if rng.random() < 0.35:
            state["debts"] = self.draw_debts()
        return state

    def draw_assets(self):
        rng = self.rng
        assets = []
        if rng.random() < 0.7:
            bought = date(rng.randint(1995, 2025), rng.randint(1, 12), 1)
            value = money(rng, 150000, 1500000)
            home = {"id": "home", "name": "Home", "type": "house", "value": value,
                    "purchaseDate": milliseconds(bought), "purchasePrice": round(value * rng.uniform(0.4, 1.0), -3)}
            if rng.random() < 0.7:
                principal = round(home["purchasePrice"] * rng.uniform(0.5, 0.95), -2)
                # The loan runs past the start; one whose term is over would be due at once.
                elapsed = 12 * (self.start.year - bought.year) + self.start.month - bought.month
                term = next(months for months in (120, 180, 240, 360, 480) if months > elapsed + 12)
                home["loan"] = {"principal": principal,
                                "currentBalance": round(principal * rng.uniform(0.05, 1.0), 2),
                                "annualInterestRate": rate(rng, 0.02, 0.08),
                                "termMonths": max(term, rng.choice((120, 180, 240, 360))),
                                "startDate": milliseconds(bought)}
            assets.append(home)
        if rng.random() < 0.5:
            assets.append({"id": "car", "name": "Car", "type": rng.choice(("vehicle", "art", "jewelry", "other")),
                           "value": money(rng, 3000, 60000), "appreciationRate": rate(rng, -0.15, 0.03),
                           "purchaseDate": milliseconds(date(rng.randint(2015, 2025), rng.randint(1, 12), 1))})
        return assets

    def draw_debts(self):
        rng = self.rng
        debts = []
        for number in range(rng.randint(1, 2)):
            balance = money(rng, 500, 60000)
            debts.append({"id": f"debt_{number}", "name": f"Debt {number}",
                          "type": rng.choice(("creditCard", "studentLoan", "autoLoan", "personalLoan", "medicalDebt")),
                          "value": balance, "originalPrincipal": round(balance * rng.uniform(1, 2), -2),
                          "currentBalance": balance, "interestRate": rate(rng, 0.0, 0.28),
                          "isFixedRate": rng.random() < 0.6,
                          "monthlyPayment": round(max(25.0, balance * rng.uniform(0.01, 0.06)), 2),
                          "originationDate": milliseconds(date(rng.randint(2015, 2025), rng.randint(1, 12), 1))})
        return debts

    # ---- plan

    def plan(self):
        rng = self.rng
        plan = {"id": f"generated-{self.index}", "name": f"Generated plan {self.index}",
                "startDate": self.start.isoformat(), "endDate": self.end.isoformat(),
                "assumptions": self.assumptions(), "incomes": self.incomes()}
        if self.accounts and rng.random() < 0.6:
            plan["autoInvestments"] = self.auto_investments(plan["incomes"])
        plan["expenses"] = self.expenses(self.affordable_spending(plan["incomes"], plan.get("autoInvestments", [])))
        self.cover_first_months(plan["expenses"])
        plan["expensePolicy"] = self.expense_policy()
        plan["incomePolicy"] = self.income_policy()
        if self.roth_strategy:
            plan["rothConversions"] = self.roth_conversions()
        if rng.random() < 0.35:
            plan["cashManagementPolicy"] = self.cash_band()
        if rng.random() < 0.2:
            plan["execution"] = {"precision": {"mode": "interval", "intervalMonths": rng.choice((1, 3, 6, 12))}}
        if self.members:
            plan["milestones"] = {"users": self.milestones}
            benefits = [self.social_security(member) for member in self.members if rng.random() < 0.6]
            if benefits:
                plan["socialSecurity"] = {"users": benefits}
            if rng.random() < 0.2:
                status = "married_filing_jointly" if len(self.members) == 2 else "single"
                plan["irmaaMagiHistory"] = [{"year": year, "magi": money(rng, 50000, 600000), "filingStatus": status}
                                            for year in (self.start.year - 2, self.start.year - 1)]
        if rng.random() < 0.15:
            plan["taxPolicy"] = self.withdrawal_rule(with_strategy=False)
        if rng.random() < 0.1:
            plan["rmdWithdrawalRule"] = self.withdrawal_rule(with_strategy=False)
        return plan

    def assumptions(self):
        rng = self.rng

        def constant(low, high):
            return {"type": "constant", "params": {"value": rate(rng, low, high)}}

        assumptions = {"inflation": constant(0.0, 0.06), "capitalGrowthRate": constant(-0.03, 0.10),
                       "dividendYield": constant(0.0, 0.04), "cashInterestRate": constant(0.0, 0.05),
                       "bondYield": constant(0.0, 0.06), "bondInterestYield": constant(0.0, 0.05)}
        if rng.random() < 0.15:
            assumptions["salaryRaiseRate"] = constant(0.0, 0.04)
        if rng.random() < 0.02:
            # A plan without one of the assumptions a run needs fails naming it.
            del assumptions[rng.choice(("cashInterestRate", "dividendYield"))]
        return assumptions

    def member_ids(self):
        return [member["id"] for member in self.members]

    def retirement(self, milestone):
        if "retirementYear" not in milestone:
            return None
        return date(milestone["retirementYear"], milestone["retirementMonth"], 1)

    def retiring_within(self):
        """The members whose retirement falls within the plan: anchors may name them."""
        return [milestone["userId"] for milestone in self.milestones
                if (day := self.retirement(milestone)) and self.start < day <= self.end]

    def anchor(self, **offset):
        return {"type": "retirement", "userId": self.rng.choice(self.retiring_within()), **offset}

    def incomes(self):
        rng = self.rng
        incomes = []
        for member, milestone in zip(self.members, self.milestones):
            retirement = self.retirement(milestone)
            if retirement and retirement > self.start and rng.random() < 0.85:
                salary = {"id": f"salary-{member['id']}", "name": f"{member['name']} salary", "type": "salary",
                          "annualAmount": money(rng, 15000, 400000), "frequency": rng.choice(PAY_FREQUENCIES),
                          "inflationAdjusted": rng.random() < 0.7, "withholdingRate": rate(rng, 0.0, 0.35, 2),
                          "ownerId": member["id"]}
                if retirement <= self.end:
                    salary["endAnchor"] = {"type": "retirement", "userId": member["id"]}
                if rng.random() < 0.25:
                    salary["annualGrowthRate"] = rate(rng, 0.0, 0.05)
                incomes.append(salary)
        extra_kinds = ("pension", "rentalIncome", "sideHustle", "inheritance", "businessIncome", "alimony")
        for number in range(rng.choice((0, 0, 1, 2))):
            kind = rng.choice(extra_kinds)
            income = {"id": f"income-{number}", "name": kind, "type": kind,
                      "annualAmount": money(rng, 1000, 80000), "frequency": rng.choice(("monthly", "annual")),
                      "inflationAdjusted": rng.random() < 0.5, "withholdingRate": rate(rng, 0.0, 0.25, 2)}
            if self.members:
                income["ownerId"] = rng.choice(self.member_ids())
            if kind == "inheritance":
                income.update(frequency="oneTime", annualAmount=money(rng, 20000, 800000),
                              startDate=milliseconds(self.some_day()))
            elif rng.random() < 0.4:
                income["startDate"] = milliseconds(self.some_day())
            if kind == "rentalIncome":
                income["isNetInvestmentIncome"] = rng.random() < 0.5
            if self.retiring_within() and "startDate" not in income and rng.random() < 0.3:
                income["startAnchor"] = self.anchor(monthsOffset=rng.randint(0, 12))
            incomes.append(income)
        return incomes

    def some_day(self, after=None):
        """A day within the plan (after `after` when given)."""
        first = (after or self.start).toordinal() + 1
        return date.fromordinal(self.rng.randint(first, max(first, self.end.toordinal() - 1)))

    def affordable_spending(self, incomes, investments):
        """A rough yearly spending the household can keep up: its pay after tax, savings and debt
        payments, and a slice of its savings."""
        pay = sum(income["annualAmount"] for income in incomes if income["frequency"] != "oneTime")
        saved = sum(12 * investment.get("amount", 0.0) for investment in investments)
        debts = sum(12 * debt["monthlyPayment"] for debt in self.state.get("debts", []))
        loans = sum(0.08 * asset["loan"]["currentBalance"] for asset in self.state.get("assets", []) if "loan" in asset)
        savings = sum(account["balance"] for account in self.state["cashAccounts"] + self.state["investmentAccounts"])
        return max(6000.0, 0.55 * pay - saved - debts - loans + 0.04 * savings)

    def cover_first_months(self, expenses):
        """Mostly, cash for the first months' spending: pay comes in after the first bills."""
        if self.rng.random() < 0.85:
            cash = self.state["cashAccounts"][0]
            need = sum(expense["annualAmount"] for expense in expenses) * self.rng.uniform(0.25, 1.0)
            cash["balance"] = max(cash["balance"], float(round(need, -2)))

    def expenses(self, affordable):
        rng = self.rng
        # From comfortable to far beyond the means, where the accounts run dry.
        spending = affordable * rng.choice((0.25, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 1.0, 1.5, 3.0))
        scale = spending / 60000
        expenses = [{"id": "living", "name": "Living", "type": "livingExpense",
                     "annualAmount": money(rng, 0.8 * spending, spending),
                     "frequency": rng.choice(("monthly", "monthly", "biWeekly")),
                     "inflationAdjusted": rng.random() < 0.85}]
        optional = (("healthCare", "monthly"), ("travel", "annual"), ("rent", "monthly"), ("charity", "quarterly"),
                    ("education", "semiAnnual"), ("wedding", "oneTime"), ("dependent", "monthly"))
        for kind, frequency in rng.sample(optional, rng.randint(0, 3)):
            expense = {"id": kind, "name": kind.title(), "type": kind,
                       "annualAmount": money(rng, 500, max(1000, 8000 * scale)),
                       "frequency": frequency, "inflationAdjusted": rng.random() < 0.6}
            start = None
            if frequency == "oneTime" or rng.random() < 0.3:
                start = self.some_day()
                expense["startDate"] = milliseconds(start)
            elif self.retiring_within() and rng.random() < 0.2:
                expense["startAnchor"] = self.anchor()
            if frequency != "oneTime" and "startAnchor" not in expense and rng.random() < 0.25:
                expense["endDate"] = milliseconds(self.some_day(after=start))
            if rng.random() < 0.1:
                expense["annualGrowthRate"] = rate(rng, 0.0, 0.06)
            expenses.append(expense)
        return expenses

    def withdrawal_rule(self, with_strategy=True):
        rng = self.rng
        rule = {"preferredCashEntityIds": rng.sample(self.cash_ids, rng.randint(min(1, len(self.cash_ids)),
                                                                                len(self.cash_ids))),
                "allowUseAllCashProportionally": rng.random() < 0.7,
                "allowSellNonCashIfInsufficient": rng.random() < 0.9,
                "nonCashSellOrder": rng.sample(["cash", "stock", "bond"], 3)}
        if with_strategy:
            if self.accounts and rng.random() < 0.25:
                ordered = [account["id"] for account in self.accounts]
                rng.shuffle(ordered)
                rule["withdrawStrategy"] = {"type": "byAccountOrder", "orderedIds": ordered}
            else:
                order = BUCKETS[:] if rng.random() < 0.6 else rng.sample(BUCKETS, 4)
                rule["withdrawStrategy"] = {"type": "byTaxBucket", "bucketOrder": order}
        return rule

    def expense_policy(self):
        rng = self.rng
        policy = {"earlyRetirementWithdrawalMode": rng.choice(("blocked", "blocked", "preTaxWithPenalty",
                                                               "penaltyFree")),
                  "default": self.withdrawal_rule()}
        cash = self.state["cashAccounts"][0]
        if rng.random() < 0.15:
            policy["minimumCashByAccountId"] = {cash["id"]: money(rng, 100, max(200, 0.5 * cash["balance"]))}
        if rng.random() < 0.1:
            policy["minimumTotalCash"] = money(rng, 100, max(200, 0.5 * cash["balance"]))
        if rng.random() < 0.2:
            policy["perExpenseRules"] = {rng.choice(("travel", "healthCare", "livingExpense")): self.withdrawal_rule()}
        return policy

    def income_policy(self):
        rng = self.rng
        split = len(self.cash_ids) > 1 and rng.random() < 0.6
        default = {"preferredCashEntityIds": self.cash_ids if split else [self.cash_ids[0]],
                   "allowSplitProportionally": split}
        policy = {"default": default}
        if len(self.cash_ids) > 1 and rng.random() < 0.25:
            policy["perIncomeRules"] = {"salary": {"preferredCashEntityIds": list(reversed(self.cash_ids)),
                                                   "allowSplitProportionally": rng.random() < 0.5}}
        return policy

    def auto_investments(self, incomes):
        rng = self.rng
        investments = []
        for number in range(rng.randint(1, 2)):
            target = rng.choice(self.accounts)
            investment = {"id": f"invest-{number}", "name": f"Investment {number}",
                          "sourceCashEntityId": rng.choice(self.cash_ids),
                          "targetInvestmentAccountId": target["id"], "frequency": rng.choice(PAY_FREQUENCIES)}
            salaries = [income["id"] for income in incomes if income["type"] == "salary"]
            if salaries and rng.random() < 0.4:
                investment.update(strategy="incomePercentage", incomePercentage=rate(rng, 0.01, 0.2, 3),
                                  incomeSourceIds=rng.sample(salaries, 1), incomeSourceTypes=["salary"])
            else:
                investment.update(strategy="fixedAmount", amount=money(rng, 50, 3000),
                                  inflationAdjusted=rng.random() < 0.5)
            if self.retiring_within() and rng.random() < 0.5:
                investment["endAnchor"] = self.anchor()
            elif rng.random() < 0.3:
                investment["endDate"] = milliseconds(self.some_day())
            investments.append(investment)
        return investments

    def roth_conversions(self):
        rng = self.rng
        sources = [account["id"] for account in self.accounts if account["type"] in PRE_TAX_TYPES]
        destinations = [account["id"] for account in self.accounts if account["type"] in ROTH_TYPES]
        # Without a pre-tax source or a Roth destination the strategy names accounts the state lacks.
        source = sources or ["traditionalIRA_missing"]
        destination = rng.choice(destinations) if destinations else "rothIRA_missing"
        first = self.start.year + rng.randint(0, max(0, self.years // 2))
        strategy = {"id": f"roth-{self.roth_strategy}", "name": f"Roth {self.roth_strategy}",
                    "strategy": self.roth_strategy, "sourceAccountIds": source, "destinationAccountId": destination,
                    "startYear": first, "endYear": first + rng.randint(0, 15),
                    "inflationAdjusted": rng.random() < 0.5}
        if self.roth_strategy == "scheduled":
            strategy["schedule"] = [{"year": year, "amount": money(rng, 1000, 80000)}
                                    for year in range(first, first + rng.randint(1, 6))]
        elif self.roth_strategy == "fillBracket":
            strategy["targetTopRate"] = rng.choice((0.1, 0.12, 0.22, 0.24, 0.32))
        else:
            strategy["targetEffectiveRate"] = rate(rng, 0.05, 0.3, 3)
        if self.roth_strategy != "scheduled" and rng.random() < 0.4:
            strategy["maxAnnualConversion"] = money(rng, 5000, 150000)
        strategies = [strategy]
        if rng.random() < 0.15:
            strategies.insert(0, dict(strategy, id="roth-disabled", disabled=True))
        return strategies

    def cash_band(self):
        rng = self.rng
        minimum = money(rng, 1000, 50000)
        band = {"type": "cashRange", "minimum": minimum,
                "shortfallAction": rng.choice(("doNothing", "retainIncome", "sellInvestments")),
                "surplusAction": rng.choice(("doNothing", "invest")),
                "isInflationAdjusted": rng.random() < 0.5,
                "sellAccountIds": [account["id"] for account in self.accounts
                                   if account["type"] == "taxableInvestment"],
                "cashEntityId": self.cash_ids[0], "strictMinimum": rng.random() < 0.3}
        if rng.random() < 0.7:
            band["maximum"] = minimum + money(rng, 1000, 100000)
        taxable = [account["id"] for account in self.accounts if account["type"] == "taxableInvestment"]
        if taxable:
            band["investmentAccountId"] = taxable[0]
        return band

    def milestone(self, member):
        rng = self.rng
        age = self.start.year - member["birthYear"]
        milestone = {"userId": member["id"]}
        if age < 75:
            milestone["retirementYear"] = member["birthYear"] + max(age + 1, rng.randint(50, 72))
            milestone["retirementMonth"] = rng.randint(1, 12)
        if rng.random() < 0.8:
            # Often within the plan: the member dies before it ends.
            milestone["longevityAge"] = max(age + rng.randint(0, 3), rng.randint(70, 105))
        return milestone

    def social_security(self, member):
        rng = self.rng
        claim = member["birthYear"] + rng.randint(62, 70)
        return {"userId": member["id"], "startYear": claim, "annualAmount": money(rng, 6000, 50000)}


def simulation_request(rng, historical):
    criteria = [{"id": "funded", "type": "neverOutOfFunds"}]
    if rng.random() < 0.4:
        criteria.append({"id": "legacy", "type": "minFinalNetWorth",
                         "params": {"minimumFinalNetWorth": money(rng, 1000, 1000000)}})
    if historical:
        scenario = {"id": "history", "name": "History", "factoryType": "historicalBlockBootstrap",
                    "factoryParams": {"meanBlockMonths": rng.choice((12, 60, 120, 240)),
                                      "stockInvestmentCombos": [{"columnName": "sp500", "weight": 1.0}],
                                      "bondInvestmentCombos": [{"columnName": "bond_10y", "weight": 1.0}]}}
    else:
        scenario = {"id": "markets", "name": "Random markets", "factoryType": "randomAnnualRate",
                    "factoryParams": {"assumptions": {
                        "capitalGrowthRate": {"type": "random", "params": {"mean": rate(rng, 0.0, 0.09),
                                                                            "stdDev": rate(rng, 0.05, 0.25)}},
                        "inflation": {"type": "random", "params": {"mean": rate(rng, 0.0, 0.05),
                                                                    "stdDev": rate(rng, 0.0, 0.02)}}}}}
    scenario["runCount"] = rng.randint(2, 12)
    execution = {"parallelism": rng.choice(WORKER_COUNTS)}
    if rng.random() < 0.3:
        execution["retainRunSummaries"] = True
    return {"scenario": scenario, "criteria": criteria, "percentiles": sorted(rng.sample((5, 10, 25, 50, 75, 90), 3)),
            "execution": execution, "baseSeed": rng.randint(1, 10 ** 9)}


def solve_request(rng, draw, plan):
    """A spending search over the plan's living expense, or a search for the retirement date of a
    member whose pay ends at retirement."""
    anchored = [income["endAnchor"]["userId"] for income in plan["incomes"] if "endAnchor" in income]
    if anchored and rng.random() < 0.4:
        chosen = rng.choice(anchored)
        member = next(member for member in draw.members if member["id"] == chosen)
        # Calendar months (year * 12 + month - 1) after the start, within the plan and the member's life.
        first = draw.start.year * 12 + draw.start.month
        last = min(draw.end.year * 12 + draw.end.month - 2, first + 12 * 20, (member["birthYear"] + 75) * 12)
        variable = {"type": "retirementDate", "userId": member["id"],
                    "domain": {"min": first, "max": max(first + 1, last), "step": 1, "unitLabel": "calendarMonth"}}
        objective = "minFeasible"
    else:
        variable = {"type": "monthlySpending", "targetExpenseIds": ["living"], "mode": "setTotal",
                    "domain": {"min": 0, "max": 20000, "step": 100, "unitLabel": "$/month"}}
        objective = "maxFeasible"
    if rng.random() < 0.5:
        evaluation = {"simulator": "deterministic", "criteria": [{"id": "funds", "type": "neverOutOfFunds"}]}
        constraints = [{"id": "lasts", "type": "projectionNeverDepletes"}]
    else:
        evaluation = {"simulator": "randomAnnualRate",
                      "simulatorParams": {"assumptions": {"capitalGrowthRate": {
                          "type": "random", "params": {"mean": 0.06, "stdDev": 0.15}}}},
                      "runCount": rng.randint(5, 20), "criteria": [{"id": "funds", "type": "neverOutOfFunds"}],
                      "parallelism": rng.choice(WORKER_COUNTS)}
        constraints = [{"id": "success", "type": "minSuccessRate", "threshold": rng.choice((0.7, 0.8, 0.9))}]
    return {"planSource": {"type": "existingPlan"}, "objective": objective, "variable": variable,
            "constraints": constraints, "evaluation": evaluation,
            "options": {"determineDomainAutomatically": rng.random() < 0.5, "baseSeed": rng.randint(1, 10 ** 6)}}


def pick_mode(rng):
    return rng.choices([mode for mode, _ in MODES], weights=[weight for _, weight in MODES])[0]


def generated_case(seed, index):
    rng = random.Random(f"{seed}/{index}")
    draw = Draw(rng, index)
    mode = pick_mode(rng)
    with_household = draw.residence is not None
    plan = draw.plan()
    files = {"plan.json": plan, "state.json": draw.state}
    if with_household:
        files["household.json"] = draw.household()
    if mode.startswith("run"):
        arguments = run_arguments(mode, with_household)
        arguments[arguments.index("--run-start") + 1] = draw.run_start
    elif mode.startswith("simulate"):
        files["request.json"] = simulation_request(rng, historical=mode == "simulate historical")
        arguments = simulate_arguments(with_household)
    else:
        files["request.json"] = solve_request(rng, draw, plan)
        arguments = solve_arguments(household=with_household)
    return Case(f"generated/{index:04d}", mode, arguments, files, clock=draw.run_start)


def generated_cases(seed, count):
    return [generated_case(seed, index) for index in range(count)]
