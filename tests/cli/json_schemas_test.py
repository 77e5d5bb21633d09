#!/usr/bin/env python3
"""Every --json document of quillmere-cli, success and error, against its schema in docs/json.

usage: json_schemas_test.py BIN_DIR SCHEMA_DIR TEST_DATA_DIR

The documents are validated by an independent validator (python3-jsonschema); each run's
exit code must be the document's exit_code and one of the codes its --help lists.
"""
import json
import re
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

import jsonschema

bin_dir, schema_dir, data_dir = (Path(a) for a in sys.argv[1:4])
cli = str(bin_dir / "quillmere-cli")
failures = []


def listed_exit_codes(command):
    help_text = subprocess.run([cli, command, "--help"], capture_output=True, text=True).stdout
    codes = help_text.split("\nexit codes:\n", 1)[1]
    return {int(m.group(1)) for m in re.finditer(r"^\s+(\d+)\s", codes, re.M)}


def check(command, args, expected_code=None, stdin=None):
    run = subprocess.run([cli, command, *args, "--json"], capture_output=True, input=stdin)
    where = f"{command} {' '.join(args)}"
    try:
        document = json.loads(run.stdout)
    except ValueError as error:
        failures.append(f"{where}: stdout is no JSON document ({error}): {run.stdout[:200]!r}")
        return None
    schema = json.loads((schema_dir / f"{command}.schema.json").read_text())
    try:
        jsonschema.validate(document, schema, cls=jsonschema.Draft7Validator)
    except jsonschema.ValidationError as error:
        failures.append(f"{where}: {error.message} at {list(error.absolute_path)}")
    if document.get("exit_code") != run.returncode:
        failures.append(f"{where}: exit_code {document.get('exit_code')} but the run exited {run.returncode}")
    if run.returncode not in listed_exit_codes(command):
        failures.append(f"{where}: exit code {run.returncode} is not listed by --help")
    if expected_code is not None and run.returncode != expected_code:
        failures.append(f"{where}: exited {run.returncode}, expected {expected_code}")
    return document


with tempfile.TemporaryDirectory() as workspace:
    workspace = Path(workspace)
    project = workspace / "PROJECTS" / "Hall"
    shutil.copytree(data_dir / "image" / "sample_project", project)
    (project / "bin").mkdir(exist_ok=True)
    other = workspace / "PROJECTS" / "Other"
    shutil.copytree(project, other)
    missing = str(workspace / "none")
    bank = str(project / "bin" / "bank.bin")
    table = str(workspace / "rules.csv")
    (workspace / "open-quote.csv").write_bytes(b'a,"b\r\n')

    # Successes, and results that are no success (problems, differences, a damaged file).
    check("check", [str(project)], 2)
    check("compile", [str(project)], 3)  # refused by the check: the problems and the error
    check("compile", [str(project), "--no-check"], 0)
    check("compile", [str(other), "--no-check"], 0)
    check("dump", [bank], 0)
    check("dump", [str(project / "bin" / "bank_ESP32_1.bin")], 0)
    check("dump", [str(project / "bin" / "bank_ESP32_2.bin")], 0)
    damaged = workspace / "damaged_bank.bin"
    damaged.write_bytes(b"\x5a" * 10496)
    check("dump", [str(damaged)], 1)  # a checksum mismatch: the content all the same
    check("diff", [str(project), str(other)], 0)
    check("diff", [bank, str(project / "bin" / "bank_ESP32_1.bin")])
    check("history", [str(project)], 0)
    # A recorded configuration update: history lists it, diff --last-update compares with it.
    sent = [{"name": name, "size": size, "crc32": "00000000"}
            for name, size in (("bank.bin", 10496), ("bank_ESP32_1.bin", 2048), ("bank_ESP32_2.bin", 8448))]
    record = {"time": "2026-01-02T03:04:05Z", "address": "127.0.0.1", "option": 2, "read_back": True,
              "exit_code": 0, "files": sent}
    (other / "history.jsonl").write_text(json.dumps(record) + "\n")
    check("history", [str(other)], 0)
    check("diff", [str(other), "--last-update"], 1)  # what it compiles to now differs from what was sent
    check("describe-update", ["--workspace", str(workspace), "--project", "Hall", "--ip", "127.0.0.1"], 0)
    check("ping", ["127.0.0.1"])  # reachable, or no ICMP socket allowed here: a document either way
    check("export", [str(project), "--table", "rules", "-o", table], 0)
    check("export", [str(project), "--table", "devices", "-o", str(workspace / "devices.csv"),
                     "--language", "deutsch", "--delimiter", ";"], 0)
    check("import", [str(other), "--table", "rules", table, "--dry-run"], 0)
    check("import", [str(other), "--table", "rules", table], 3)  # written; the check's problems
    check("import", [str(other), "--table", "rules", "-"], 3, stdin=Path(table).read_bytes())
    check("report", [str(project), "-o", str(workspace / "Hall.html"), "--language", "Italiano"], 0)

    # Errors.
    check("check", [missing], 3)
    check("compile", [missing], 1)
    check("dump", [str(project / "ParGen.xml")], 1)
    check("diff", [str(project)], 2)
    check("diff", [str(project), "--last-update"], 2)
    check("history", [missing], 2)
    check("describe-update", ["--workspace", str(workspace), "--project", "../up", "--ip", "127.0.0.1"], 2)
    check("ping", ["300.1.1.1"], 2)
    check("update", [str(project), "--ip", "1.2.3"], 2)
    check("update", [str(project), "--ip", "127.0.0.1"], 11)  # the check's problems and the error
    check("update", ["--targets", missing + ".csv"], 2)
    check("export", [str(project), "--table", "rules"], 2)  # the document takes standard output
    check("export", [str(project), "--table", "rules", "-o", "-"], 2)
    check("export", [str(project), "--table", "rules", "-o", table, "--language", "Klingon"], 2)
    check("export", [missing, "--table", "rules", "-o", table], 1)
    check("import", [str(other), "--table", "rules", str(workspace / "open-quote.csv")], 1)
    check("import", [missing, "--table", "rules", table], 1)
    check("import", [str(other), "--table", "rules", missing], 1)
    check("report", [str(project)], 2)
    check("report", [missing, "-o", str(workspace / "none.html")], 1)
    for command in ("check", "compile", "dump", "diff", "history", "describe-update", "ping", "update",
                    "export", "import", "report"):
        check(command, ["--no-such-option"])

for failure in failures:
    print(failure)
print(f"{len(failures)} failure(s)")
sys.exit(1 if failures else 0)
