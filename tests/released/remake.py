#!/usr/bin/env python3
"""Remakes the databases kept beside this script with the builds that wrote them.

For each version below: a worktree of its commit, its own back end built
(zarn_test_host, zarn-migrate and the demo database, without the window), the test host started
on an empty data folder and fed the broker files of files/ and a few edits
through its commands, then stopped. Kept per version, in a folder named after
it: the user's database as that build left it (portfolio.db, its write-ahead
log folded in by that build's zarn-migrate), a backup made by its
backup_database (backup.db), the .sql dump of each and what its reads
answered (answers.json), which today's build must answer the same.

    tests/released/remake.py [--scratch DIR] [LABEL...]

DIR holds the worktrees and their builds (default: a folder under the
system's temporary folder, kept for the next run). Run it from a clone whose
history holds the commits. A new release adds its row to VERSIONS.
"""

import argparse
import json
import os
import shutil
import sqlite3
import subprocess
import sys
import tempfile
import urllib.request
from pathlib import Path

HERE = Path(__file__).resolve().parent
REPO = HERE.parent.parent

# label: (commit, what its files stand for)
VERSIONS = {
    "013-before-covering-indexes": (
        "e38e5f7",
        "migrations up to 013, the base schema before its covering indexes",
    ),
    "0.11.0": ("7292e05", "the release of 2026-12-16: migrations up to 013"),
    "014-linear-read-indexes": ("6117e06", "the build that added 014_linear_read_indexes"),
    "015-history-snapshot-index": ("c6a73de", "the build that added 015_history_snapshot_index"),
}

# The reads whose answers are kept; today's build must give the same figures.
READS = ["get_portfolio_data", "list_cash_flows", "list_categories", "list_allocation_decisions",
         "list_account_aliases", "get_snapshots_summary"]


def run(*args, cwd=None, env=None):
    subprocess.run(args, cwd=cwd, env=env, check=True)


def build(label, commit, scratch):
    tree = scratch / label
    if not tree.exists():
        run("git", "worktree", "add", "--detach", str(tree), commit, cwd=REPO)
    ui = tree / "apps/desktop/ui"
    if not (ui / "node_modules").exists():
        run("npm", "ci", "--no-audit", "--no-fund", cwd=ui)
    env = dict(os.environ)
    build_dir = tree / "build"
    run("cmake", "-S", str(tree), "-B", str(build_dir), "-G", "Ninja", "-DZARN_WITH_WINDOW=OFF",
        env=env)
    run("cmake", "--build", str(build_dir), "-j4", "--target", "zarn_test_host", "zarn-migrate",
        "zarn_demo_db", env=env)
    [demo] = build_dir.glob("**/resources/demo.db")
    return (build_dir / "tests/host/zarn_test_host", demo.parent.parent,
            build_dir / "apps/migrate/zarn-migrate")


class Host:
    def __init__(self, binary, resources, data_dir):
        self.process = subprocess.Popen(
            [str(binary), "--data-dir", str(data_dir), "--resource-dir", str(resources)],
            stdout=subprocess.PIPE, text=True)
        first = self.process.stdout.readline().strip()
        if not first.startswith("listening "):
            raise RuntimeError(f"the test host said {first!r}")
        self.url = first.split(" ", 1)[1]

    def call(self, command, args=None):
        request = urllib.request.Request(f"{self.url}/ipc/{command}",
                                         data=json.dumps(args or {}).encode(),
                                         headers={"Content-Type": "application/json"})
        with urllib.request.urlopen(request) as answer:
            return json.loads(answer.read())

    def stop(self):
        self.process.kill()
        self.process.wait()


def feed(host, files, backups):
    positions = sorted(str(p) for p in files.glob("Portfolio_Positions_*.csv"))
    # One export at a time, oldest first: each its own dated snapshot.
    for path in positions:
        host.call("import_fidelity_csvs", {"csvPaths": [path]})
    host.call("import_transaction_csvs",
              {"csvPaths": [str(p) for p in files.glob("History_for_Account_*.csv")]})
    host.call("import_yields_from_csv", {"yieldsCsvPath": str(files / "yields.csv")})
    host.call("add_manual_cash_flow", {"effectiveDate": "2024-06-03", "amount": -300.0,
                                       "flowType": "withdrawal", "description": "Rent"})
    host.call("create_sleeve", {"sleeveId": "core", "name": "Core"})
    host.call("add_symbol_to_sleeve", {"sleeveId": "core", "symbol": "VTI"})
    host.call("add_symbol_to_sleeve", {"sleeveId": "core", "symbol": "BND"})
    host.call("create_category", {"name": "Bonds"})
    host.call("update_symbol_category", {"symbol": "BND", "newCategory": "Bonds"})
    host.call("add_cashlike_inclusion", {"symbol": "BND"})
    host.call("set_account_alias", {"input": {"account_id": "Z20000002",
                                              "display_name": "Retirement"}})
    # The older builds count the window back from the real today.
    proposals = host.call("propose_allocation_decisions", {"lookbackDays": 20000})
    for proposal in proposals[:1]:
        legs = [{"transaction_id": leg["transaction_id"],
                 "role": "source" if leg["action_type"] == "SELL" else "destination",
                 "amount_attributed": leg["amount_attributed"]} for leg in proposal["legs"]]
        host.call("confirm_allocation_decision", {"input": {
            "account_id": proposal["account_id"], "name": "Bonds into stocks", "notes": None,
            "idle_start": proposal["idle_start"], "idle_end": proposal["idle_end"],
            "confidence_score": proposal["confidence_score"],
            "confidence_factors_json": json.dumps(proposal["confidence_factors"]),
            "legs": legs, "destination_type": proposal["destination_type"]}})
    host.call("complete_onboarding")
    host.call("backup_database", {"backupPath": str(backups)})
    return {command: host.call(command) for command in READS}


def dump(database, out):
    # Immutable: read as it is, nothing written beside it.
    conn = sqlite3.connect(f"file:{database}?immutable=1", uri=True)
    try:
        out.write_text("\n".join(conn.iterdump()) + "\n")
    finally:
        conn.close()


def remake(label, scratch):
    commit, _ = VERSIONS[label]
    test_host, resources, migrate = build(label, commit, scratch)
    work = Path(tempfile.mkdtemp(prefix=f"released-{label}-"))
    try:
        files = work / "files"
        shutil.copytree(HERE / "files", files)
        # An export is dated by its file time in the older builds.
        for path in files.glob("Portfolio_Positions_*.csv"):
            day = path.stem.rsplit("_", 1)[1]
            run("touch", "-d", f"{day} 12:00 UTC", str(path))
        backups = work / "backups"
        backups.mkdir()
        host = Host(test_host, resources, work / "data")
        try:
            answers = feed(host, files, backups)
        finally:
            host.stop()
        database = work / "data/portfolio.db"
        # The build's own last connection folds its write-ahead log in.
        run(str(migrate), str(database))
        out = HERE / label
        out.mkdir(exist_ok=True)
        shutil.copyfile(database, out / "portfolio.db")
        [backup] = list(backups.glob("*.db"))
        shutil.copyfile(backup, out / "backup.db")
        for name in ("portfolio", "backup"):
            dump(out / f"{name}.db", out / f"{name}.sql")
        (out / "answers.json").write_text(json.dumps(answers, indent=1) + "\n")
    finally:
        shutil.rmtree(work)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--scratch", type=Path,
                        default=Path(tempfile.gettempdir()) / "zarn-released-builds")
    parser.add_argument("labels", nargs="*", default=list(VERSIONS))
    options = parser.parse_args()
    options.scratch.mkdir(parents=True, exist_ok=True)
    for label in options.labels:
        remake(label, options.scratch.resolve())
    return 0


if __name__ == "__main__":
    sys.exit(main())
