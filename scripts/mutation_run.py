#!/usr/bin/env python3
"""Hostile-file run: every reader of the command line against mutated project files.

Copies the test projects, mutates one file at a time (truncation, bit flips, huge and
negative numbers, empty and duplicated elements, deep nesting, 10 MB cells, invalid
UTF-8, byte-order marks, line ends, NUL bytes, entity tricks, links out, folders, FIFOs)
and runs each command that reads that file with a time limit. Best run against the
sanitizer build (build-asan/bin). A run is reported when a program crashes, prints a
sanitizer report, exceeds the time limit, or ends with an exit code its --help does not
list. Every outcome goes to OUT/outcomes.tsv for a reading by eye (exit 0 on a broken
file, for example).

    scripts/mutation_run.py --bin build-asan/bin --out /tmp/mutation [--jobs 6] [--only NAME]

The updater's description is read by the stand-in updater in a network namespace of
its own (unshare -rn): whatever address a mutation leaves in it, nothing leaves the
machine.
"""
import argparse
import concurrent.futures
import os
import random
import re
import shutil
import stat
import subprocess
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
BASES = [ROOT / "tests/data/check/warnings", ROOT / "tests/data/dali/kept_project"]
HUGE = b"99999999999999999999999999999999"

# Exit codes each command documents (see quillmere-cli COMMAND --help).
KNOWN_EXITS = {
    "check": {0, 1, 2, 3}, "compile": {0, 1, 3}, "report": {0, 1}, "export": {0, 1},
    "import": {0, 1, 3}, "diff": {0, 1, 2}, "history": {0, 1, 2}, "dump": {0, 1},
    "describe-update": {0, 1}, "updater": {0, 1, 2, 3, 4, 5, 6},
}


def first_value_span(data):
    """Where the first element text or attribute value lies (start, end), or None."""
    m = re.search(rb'="([^"]+)"', data) or re.search(rb">([^<\s][^<]*)</", data)
    return (m.start(1), m.end(1)) if m else None


def with_value(data, value):
    span = first_value_span(data)
    if span is None:
        return data + value
    return data[:span[0]] + value + data[span[1]:]


def text_mutations(data, seed, xml=True):
    rnd = random.Random(seed)
    out = [("empty", b"")]
    for mark in [b"<", b">", b'"', b"=", b"\n", b"/", b"&", b",", b";"]:
        for nth in (1, 3):
            pos = -1
            for _ in range(nth):
                pos = data.find(mark, pos + 1)
                if pos < 0:
                    break
            if pos >= 0:
                out.append((f"cut_after_{mark.decode()!r}_{nth}", data[:pos + 1]))
    for frac in (0.5, 0.9):
        out.append((f"cut_{frac}", data[:int(len(data) * frac)]))
    out.append(("cut_last_byte", data[:-1]))
    for i in range(6):
        b = bytearray(data)
        for _ in range(1 + i):
            p = rnd.randrange(len(b)) if b else 0
            if b:
                b[p] ^= 1 << rnd.randrange(8)
        out.append((f"bitflip_{i}", bytes(b)))
    for name, num in [("huge", HUGE), ("negative", b"-1"), ("int_min", b"-2147483649"),
                      ("int_max1", b"2147483648"), ("float", b"1e308"), ("hex", b"0x7FFFFFFF"),
                      ("plus", b"+5"), ("blank_num", b" 7 ")]:
        out.append((f"numbers_{name}", re.sub(rb"\d+", num, data)))
    out.append(("ten_mb_value", with_value(data, b"A" * (10 << 20))))
    for name, bad in [("ff", b"\xff\xfe"), ("overlong", b"\xc0\x80"), ("surrogate", b"\xed\xa0\x80"),
                      ("cut_seq", b"\xe2\x82"), ("c1", b"\xc2\x9b")]:
        out.append((f"utf8_{name}", with_value(data, b"x" + bad + b"y")))
    out.append(("nul_in_value", with_value(data, b"ab\x00cd")))
    out.append(("nul_first", b"\x00" + data))
    out.append(("bom_utf8", b"\xef\xbb\xbf" + data))
    out.append(("bom_utf8_twice", b"\xef\xbb\xbf\xef\xbb\xbf" + data))
    try:
        text = data.decode("utf-8")
        out.append(("utf16le_bom", b"\xff\xfe" + text.encode("utf-16-le")))
        out.append(("utf16be_bom", b"\xfe\xff" + text.encode("utf-16-be")))
        out.append(("utf16le_no_bom", text.encode("utf-16-le")))
    except UnicodeDecodeError:
        pass
    out.append(("crlf", data.replace(b"\r\n", b"\n").replace(b"\n", b"\r\n")))
    out.append(("cr", data.replace(b"\r\n", b"\n").replace(b"\n", b"\r")))
    if xml:
        out += xml_mutations(data)
    else:
        out += line_mutations(data)
    return out


def xml_mutations(data):
    out = []
    out.append(("empty_texts", re.sub(rb">([^<]*)</", b"></", data)))
    out.append(("self_closing", re.sub(rb"<(\w+)>[^<]*</\1>", rb"<\1/>", data)))
    out.append(("empty_attributes", re.sub(rb'="[^"]*"', b'=""', data)))
    out.append(("no_attributes", re.sub(rb'\s\w+="[^"]*"', b"", data)))
    lines = data.split(b"\n")
    dup = []
    for line in lines:
        dup.append(line)
        if line.strip().startswith(b"<") and not line.strip().startswith((b"</", b"<!", b"<?")) and len(dup) > 2:
            dup.append(line)
    out.append(("duplicated_lines", b"\n".join(dup)))
    root_end = data.find(b">", data.find(b"<", data.find(b"<") if data.startswith(b"<?") else 0)) + 1
    for depth in (1000, 100000):
        nest = b"<a>" * depth + b"</a>" * depth
        out.append((f"nesting_{depth}", data[:root_end] + nest + data[root_end:]))
    out.append(("nesting_unclosed", data[:root_end] + b"<a>" * 100000))
    out.append(("many_rows", data[:root_end] + b'<row Enable="Y"/>' * 200000 + data[root_end:]))
    doctype_ext = b'<?xml version="1.0"?>\n<!DOCTYPE r [<!ENTITY x SYSTEM "file:///etc/passwd">]>\n'
    out.append(("external_entity", doctype_ext + with_value(data, b"&x;")))
    laughs = b'<!DOCTYPE r [<!ENTITY a "aaaaaaaaaa"><!ENTITY b "&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;">' \
             b'<!ENTITY c "&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;"><!ENTITY d "&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;">]>\n'
    out.append(("billion_laughs", laughs + with_value(data, b"&d;")))
    for name, ref in [("char_ref_nul", b"&#0;"), ("char_ref_surrogate", b"&#xD800;"),
                      ("char_ref_too_big", b"&#x110000;"), ("char_ref_huge", b"&#99999999999999999999;"),
                      ("char_ref_fffe", b"&#xFFFE;"), ("undefined_entity", b"&nope;"), ("char_ref_esc", b"&#27;[31m")]:
        out.append((name, with_value(data, b"a" + ref + b"b")))
    out.append(("cdata_value", re.sub(rb">([^<\s][^<]*)</", rb"><![CDATA[\1]]></", data, count=3)))
    out.append(("comment_in_value", re.sub(rb">([^<\s][^<]*)</", rb">\1<!--c--></", data, count=3)))
    out.append(("pi_first", b"<?foo bar?>" + data))
    out.append(("two_roots", data + data))
    out.append(("other_root", re.sub(rb"<(/?)(\w+)", rb"<\1Zz\2", data, count=1)))
    return out


def line_mutations(data):
    out = []
    lines = data.split(b"\n")
    out.append(("unbalanced_quote", with_value(data, b'"abc')))
    out.append(("quote_at_end", data.rstrip(b"\r\n") + b',"'))
    out.append(("many_columns", data + b"," * 100000 + b"\n"))
    out.append(("many_lines", data + (lines[-2] + b"\n" if len(lines) > 1 else b"x\n") * 200000))
    out.append(("long_line", data + b"x" * (10 << 20) + b"\n"))
    out.append(("duplicated_lines", b"\n".join(l + b"\n" + l for l in lines)))
    out.append(("deep_json_array", b"[" * 200000 + b"]" * 200000 + b"\n" + data))
    out.append(("deep_json_object", b'{"a":' * 200000 + b"1" + b"}" * 200000 + b"\n" + data))
    out.append(("json_escape", with_value(data, b"\\ud800\\u0000\\uDFFF")))
    return out


def binary_mutations(data, seed):
    rnd = random.Random(seed)
    out = [("empty", b""), ("one_byte", data[:1]), ("cut_half", data[:len(data) // 2]),
           ("cut_last", data[:-1]), ("one_more", data + b"\x00"), ("all_ff", b"\xff" * len(data)),
           ("all_00", b"\x00" * len(data)), ("doubled", data + data)]
    for i in range(8):
        b = bytearray(data)
        for _ in range(1 + 4 * i):
            b[rnd.randrange(len(b))] ^= 1 << rnd.randrange(8)
        out.append((f"bitflip_{i}", bytes(b)))
    for i in range(4):
        b = bytearray(data)
        p = rnd.randrange(len(b) - 4)
        b[p:p + 4] = b"\xff\xff\xff\x7f"
        out.append((f"big_word_{i}", bytes(b)))
    return out


SPECIAL_KINDS = ["folder", "fifo", "link_out", "dangling_link", "link_loop", "link_to_folder"]


def place_special(path, kind, outside):
    if path.exists() or path.is_symlink():
        if path.is_dir() and not path.is_symlink():
            shutil.rmtree(path)
        else:
            path.unlink()
    if kind == "folder":
        path.mkdir()
    elif kind == "fifo":
        os.mkfifo(path)
    elif kind == "link_out":
        path.symlink_to(outside)
    elif kind == "dangling_link":
        path.symlink_to(path.parent / "nowhere")
    elif kind == "link_loop":
        path.symlink_to(path.name)
    elif kind == "link_to_folder":
        path.symlink_to(".")


class Runner:
    def __init__(self, bindir, out, timeout):
        self.bin = bindir
        self.cli = str(bindir / "quillmere-cli")
        self.out = out
        self.timeout = timeout
        self.env = dict(os.environ, ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:allocator_may_return_null=1",
                        UBSAN_OPTIONS="print_stacktrace=1", QT_QPA_PLATFORM="offscreen",
                        QUILLMERE_UPDATER_HEADLESS="1", LC_ALL="C.UTF-8")

    def run(self, label, name, argv, cwd, stdin=None):
        try:
            p = subprocess.run(argv, cwd=cwd, env=self.env, stdin=stdin or subprocess.DEVNULL,
                               stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=self.timeout)
            rc, err, outb = p.returncode, p.stderr, p.stdout
        except subprocess.TimeoutExpired as e:
            rc, err, outb = "TIMEOUT", e.stderr or b"", e.stdout or b""
        fault = None
        if rc == "TIMEOUT":
            fault = "hang"
        elif rc < 0:
            fault = f"signal {-rc}"
        elif b"AddressSanitizer" in err or b"runtime error:" in err or b"LeakSanitizer" in err:
            fault = "sanitizer"
        elif rc not in KNOWN_EXITS.get(name, {rc}):
            fault = f"exit {rc} not documented"
        first = (err.strip().split(b"\n")[:1] or [b""])[0][:200].decode("utf-8", "replace")
        return dict(label=label, cmd=name, rc=rc, fault=fault, err=err, stdout=outb, first=first)


def prepare_base(runner, base, work):
    """A project copy with bank files, handover fields and a history, and its rules CSV."""
    dst = work / base.name
    shutil.copytree(base, dst)
    (dst / "bin").mkdir(exist_ok=True)
    subprocess.run([runner.cli, "compile", str(dst), "--no-check"], env=runner.env, capture_output=True)
    subprocess.run([runner.cli, "report", str(dst), "-o", str(work / "r.html"), "--save-fields", "--site", "Hall"],
                   env=runner.env, capture_output=True)
    record = ('{"time":"2026-12-21T08:15:00Z","address":"127.0.0.1","option":0,"read_back":true,"exit_code":0,'
              '"files":[{"name":"bank.bin","size":10496,"crc32":"0123ABCD","block_checksum":3951},'
              '{"name":"bank_ESP32_1.bin","size":2048,"crc32":"FFFFFFFF"},'
              '{"name":"bank_ESP32_2.bin","size":8448,"crc32":"00000000"}]}\n')
    (dst / "history.jsonl").write_text(record * 3)
    for table in ("devices", "rules", "functions"):
        p = subprocess.run([runner.cli, "export", str(dst), "--table", table], env=runner.env, capture_output=True)
        (work / f"{base.name}_{table}.csv").write_bytes(p.stdout)
    return dst


def project_commands(runner, case, proj, reference):
    c = runner.cli
    r = []
    r.append(("check", [c, "check", str(proj), "--json"]))
    r.append(("report", [c, "report", str(proj), "-o", str(case / "out.html")]))
    for t in ("devices", "rules", "functions"):
        r.append(("export", [c, "export", str(proj), "--table", t, "-o", str(case / f"{t}.csv")]))
    r.append(("diff", [c, "diff", str(proj), str(reference), "--json"]))
    r.append(("diff", [c, "diff", str(proj), "--last-update"]))
    r.append(("history", [c, "history", str(proj), "--json"]))
    r.append(("compile", [c, "compile", str(proj), "--json"]))
    r.append(("import", [c, "import", str(proj), str(case.parent.parent / f"{reference.name}_rules.csv"),
                         "--table", "rules", "--dry-run"]))
    r.append(("report", [c, "report", str(proj), "-o", str(case / "out2.html"), "--save-fields", "--site", "S"]))
    return r


def cases(work, bases, seed):
    """(label, base, file relative to the project or 'csv:TABLE', content bytes or special kind)."""
    for base in bases:
        prepared = work / base.name
        targets = ["ParGen.xml", "DALI_Access.xml", "DALI2_Access.xml", "Report.xml"]
        for rel in targets:
            data = (prepared / rel).read_bytes()
            for name, content in text_mutations(data, seed):
                yield (f"{base.name}/{rel}/{name}", base, rel, content)
            for kind in SPECIAL_KINDS:
                yield (f"{base.name}/{rel}/{kind}", base, rel, kind)
        data = (prepared / "history.jsonl").read_bytes()
        for name, content in text_mutations(data, seed, xml=False):
            yield (f"{base.name}/history.jsonl/{name}", base, "history.jsonl", content)
        for kind in SPECIAL_KINDS:
            yield (f"{base.name}/history.jsonl/{kind}", base, "history.jsonl", kind)
        for bank in ("bank.bin", "bank_ESP32_1.bin", "bank_ESP32_2.bin"):
            data = (prepared / "bin" / bank).read_bytes()
            for name, content in binary_mutations(data, seed):
                yield (f"{base.name}/bin/{bank}/{name}", base, "bin/" + bank, content)
            for kind in SPECIAL_KINDS:
                yield (f"{base.name}/bin/{bank}/{kind}", base, "bin/" + bank, kind)
        for kind in ["folder_bin_file", "bin_link_out", "bin_missing"]:
            yield (f"{base.name}/bin/{kind}", base, "bin", kind)
        for table in ("devices", "rules", "functions"):
            data = (work / f"{base.name}_{table}.csv").read_bytes()
            for name, content in text_mutations(data, seed, xml=False):
                yield (f"{base.name}/csv_{table}/{name}", base, "csv:" + table, content)
            for kind in ["folder", "fifo", "dangling_link"]:
                yield (f"{base.name}/csv_{table}/{kind}", base, "csv:" + table, kind)


def run_case(runner, work, idx, label, base, rel, content):
    case = work / "cases" / f"{idx:05d}"
    case.mkdir(parents=True)
    proj = case / base.name
    shutil.copytree(work / base.name, proj, symlinks=True)
    outside = work / "outside.txt"
    results = []
    if rel.startswith("csv:"):
        table = rel[4:]
        csv = case / f"{table}.in.csv"
        if isinstance(content, str):
            place_special(csv, content, outside)
        else:
            csv.write_bytes(content)
        c = runner.cli
        before = {p.name: p.read_bytes() for p in proj.glob("*.xml")}
        results.append(runner.run(label, "import", [c, "import", str(proj), str(csv), "--table", table, "--dry-run"], case))
        res = runner.run(label, "import", [c, "import", str(proj), str(csv), "--table", table, "--json"], case)
        results.append(res)
        after = {p.name: p.read_bytes() for p in proj.glob("*.xml")}
        if res["rc"] == 1 and before != after:
            res["fault"] = "refused import changed a project file"
        if not isinstance(content, str):
            results.append(runner.run(label, "import", [c, "import", str(proj), "-", "--table", table, "--dry-run"],
                                      case, stdin=open(csv, "rb")))
        return results
    path = proj / rel
    if rel == "bin":
        shutil.rmtree(path)
        if content == "folder_bin_file":
            path.mkdir()
            (path / "bank.bin").mkdir()
        elif content == "bin_link_out":
            path.symlink_to(work / "elsewhere")
            (work / "elsewhere").mkdir(exist_ok=True)
    elif isinstance(content, str):
        place_special(path, content, outside)
    else:
        path.write_bytes(content)
    if rel.startswith("bin/"):
        c = runner.cli
        results.append(runner.run(label, "dump", [c, "dump", str(path), "--json"], case))
        results.append(runner.run(label, "dump", [c, "dump", str(path)], case))
        results.append(runner.run(label, "diff", [c, "diff", str(path), str(work / base.name / rel)], case))
        results.append(runner.run(label, "report", [c, "report", str(proj), "-o", str(case / "out.html")], case))
        results.append(runner.run(label, "diff", [c, "diff", str(proj), "--last-update", "--json"], case))
        results.append(runner.run(label, "diff", [c, "diff", str(proj), str(work / base.name)], case))
        return results
    for name, argv in project_commands(runner, case, proj, work / base.name):
        results.append(runner.run(label, name, argv, case))
    return results


def language_cases(runner, work, seed):
    data = (ROOT / "languages/Italiano.lng").read_bytes()
    proj = work / BASES[0].name
    items = text_mutations(data, seed, xml=False) + [(k, k) for k in SPECIAL_KINDS]
    for idx, (name, content) in enumerate(items):
        d = work / "lang" / f"{idx:04d}"
        d.mkdir(parents=True)
        path = d / "Italiano.lng"
        if isinstance(content, str):
            place_special(path, content, work / "outside.txt")
        else:
            path.write_bytes(content)
        label = f"Italiano.lng/{name}"
        c = runner.cli
        yield runner.run(label, "check", [c, "check", str(proj), "--language", "Italiano", "--language-dir", str(d)], d)
        yield runner.run(label, "report", [c, "report", str(proj), "--language", "Italiano", "--language-dir", str(d),
                                           "-o", str(d / "r.html")], d)


def workspace_with(runner, work, name):
    """A workspace of its own: copies of the programs (they find their folder through
    /proc/self/exe) and the shipped languages."""
    ws = work / name
    ws.mkdir(parents=True)
    for prog in ("quillmere-cli", "Ethernet_Update.exe"):
        shutil.copy2(runner.bin / prog, ws / prog)
    shutil.copytree(runner.bin / "LANGUAGE", ws / "LANGUAGE")
    (ws / "MASTER").mkdir()
    (ws / "PROJECTS").mkdir()
    return ws


def settings_cases(runner, work, seed):
    ws = workspace_with(runner, work, "settings_ws")
    proj = work / BASES[0].name
    sample = (b'<Conf_Settings>\n  <lastproj><projectname>Hall</projectname>'
              b'</lastproj>\n  <lastipadd><ipaddress>127.0.0.1</ipaddress></lastipadd>\n'
              b'  <lastlang><language>Italiano</language></lastlang>\n</Conf_Settings>\n')
    items = text_mutations(sample, seed) + [(k, k) for k in SPECIAL_KINDS]
    for name, content in items:
        path = ws / "Quillmere.xml"
        if isinstance(content, str):
            place_special(path, content, work / "outside.txt")
        else:
            if path.is_dir() and not path.is_symlink():
                shutil.rmtree(path)
            elif path.exists() or path.is_symlink():
                path.unlink()
            path.write_bytes(content)
        label = f"Quillmere.xml/{name}"
        yield runner.run(label, "export", [str(ws / "quillmere-cli"), "export", str(proj), "--table", "rules",
                                           "-o", str(work / "settings_out.csv")], ws)


def description_cases(runner, work, seed):
    """Mutated Ethernet_Update.xml read by the stand-in updater, in a network namespace of its own."""
    ws = workspace_with(runner, work, "updater_ws")
    name = "Hall"
    shutil.copytree(work / BASES[0].name, ws / "PROJECTS" / name)
    subprocess.run([runner.cli, "describe-update", "--workspace", str(ws), "--project", name, "--ip", "127.0.0.1",
                    "--option", "2"], env=runner.env, capture_output=True, check=True)
    data = (ws / "Ethernet_Update.xml").read_bytes()
    items = text_mutations(data, seed) + [(k, k) for k in SPECIAL_KINDS]
    for mname, content in items:
        path = ws / "Ethernet_Update.xml"
        if path.is_dir() and not path.is_symlink():
            shutil.rmtree(path)
        elif path.exists() or path.is_symlink():
            path.unlink()
        if isinstance(content, str):
            place_special(path, content, work / "outside.txt")
        else:
            path.write_bytes(content)
        argv = ["unshare", "-rn", "sh", "-c", 'ip link set lo up 2>/dev/null; exec "$0"',
                str(ws / "Ethernet_Update.exe")]
        yield runner.run(f"Ethernet_Update.xml/{mname}", "updater", argv, ws)


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--bin", type=Path, default=ROOT / "build-asan/bin")
    ap.add_argument("--out", type=Path, required=True)
    ap.add_argument("--jobs", type=int, default=6)
    ap.add_argument("--timeout", type=float, default=60)
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--only", default="", help="run only the cases whose label holds this text")
    ap.add_argument("--groups", default="project,language,settings,description")
    args = ap.parse_args()
    work = args.out.resolve()
    if work.exists():
        shutil.rmtree(work)
    work.mkdir(parents=True)
    (work / "outside.txt").write_text("outside the project\n")
    runner = Runner(args.bin.resolve(), work, args.timeout)
    for base in BASES:
        prepare_base(runner, base, work)
    groups = args.groups.split(",")
    results = []
    with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
        futures = []
        if "project" in groups:
            for idx, (label, base, rel, content) in enumerate(cases(work, BASES, args.seed)):
                if args.only in label:
                    futures.append(pool.submit(run_case, runner, work, idx, label, base, rel, content))
        for name, gen in [("language", language_cases), ("settings", settings_cases),
                          ("description", description_cases)]:
            if name in groups:
                futures.append(pool.submit(lambda g=gen: [r for r in g(runner, work, args.seed)
                                                          if args.only in r["label"]]))
        for f in concurrent.futures.as_completed(futures):
            for r in f.result():
                results.append(r)
                if r["fault"]:
                    print(f"FAULT {r['fault']}: {r['label']} [{r['cmd']}] {r['first']}", flush=True)
    results.sort(key=lambda r: (r["label"], r["cmd"]))
    faults = [r for r in results if r["fault"]]
    with open(work / "outcomes.tsv", "w") as f:
        for r in results:
            f.write(f"{r['label']}\t{r['cmd']}\t{r['rc']}\t{r['fault'] or ''}\t{r['first']}\n")
    with open(work / "faults.txt", "wb") as f:
        for r in faults:
            f.write(f"==== {r['fault']}: {r['label']} [{r['cmd']}]\n".encode() + r["err"][:6000] + b"\n")
    print(f"{len(results)} runs, {len(faults)} faults; outcomes in {work / 'outcomes.tsv'}")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
