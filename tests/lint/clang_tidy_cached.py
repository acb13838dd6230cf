#!/usr/bin/env python3
"""clang-tidy over the given units, each skipped when an earlier clean run saw the very same input.

A unit's key is the hash of what clang-tidy's verdict depends on: its version, the .clang-tidy file, the
unit's compile command and the unit as preprocessed (every header it reads, in full). A unit found clean
leaves its key in the cache folder; a unit with warnings leaves none, so it is checked again next time.
"""

import argparse
import concurrent.futures
import hashlib
import json
import os
import shlex
import subprocess
import sys


def preprocess_command(command):
    """The compile command with its output and compile-only flags turned into preprocessing to stdout."""
    words = shlex.split(command)
    out = []
    skip = False
    for word in words:
        if skip:
            skip = False
            continue
        if word == "-o":
            skip = True
            continue
        if word == "-c":
            continue
        out.append(word)
    return out + ["-E", "-o", "-"]


def unit_key(entry, salt):
    preprocessed = subprocess.run(
        preprocess_command(entry["command"]),
        cwd=entry["directory"],
        stdout=subprocess.PIPE,
        stderr=subprocess.DEVNULL,
        check=False,
    )
    if preprocessed.returncode != 0:
        return None  # checked every time: clang-tidy says why it cannot read it
    digest = hashlib.sha256(salt)
    digest.update(entry["command"].encode())
    digest.update(preprocessed.stdout)
    return digest.hexdigest()


def check(entry, build_dir, cache_dir, salt):
    """Returns (checked, output): whether clang-tidy ran, and what it said when it found problems."""
    key = unit_key(entry, salt)
    stamp = os.path.join(cache_dir, key) if key else None
    if stamp and os.path.exists(stamp):
        return False, ""
    run = subprocess.run(
        ["clang-tidy", "--quiet", "-p", build_dir, entry["file"]],
        stdout=subprocess.PIPE,
        stderr=subprocess.STDOUT,
        check=False,
    )
    text = run.stdout.decode(errors="replace")
    if run.returncode != 0:
        return True, text
    if stamp:
        with open(stamp, "w", encoding="utf-8"):
            pass
    return True, ""


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--build-dir", required=True)
    parser.add_argument("--cache-dir", required=True)
    parser.add_argument("--config", required=True, help="the .clang-tidy file")
    parser.add_argument("--jobs", type=int, default=os.cpu_count() or 1)
    parser.add_argument("units", nargs="+")
    args = parser.parse_args()

    with open(os.path.join(args.build_dir, "compile_commands.json"), encoding="utf-8") as commands:
        entries = {os.path.realpath(entry["file"]): entry for entry in json.load(commands)}
    # The Windows build's own units, and those a test compiles itself, are not in this build's commands.
    units = [unit for unit in args.units if os.path.realpath(unit) in entries]
    unbuilt = sorted(set(args.units) - set(units))
    if unbuilt:
        print("clang-tidy: not built here, so not checked: " + " ".join(os.path.relpath(u) for u in unbuilt))

    version = subprocess.run(["clang-tidy", "--version"], stdout=subprocess.PIPE, check=True).stdout
    with open(args.config, "rb") as config:
        salt = version + config.read()
    os.makedirs(args.cache_dir, exist_ok=True)

    checked = 0
    failures = []
    with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, args.jobs)) as pool:
        runs = [
            pool.submit(check, entries[os.path.realpath(unit)], args.build_dir, args.cache_dir, salt)
            for unit in units
        ]
        for run in runs:
            ran, output = run.result()
            checked += ran
            if output:
                failures.append(output)
    for output in failures:
        sys.stdout.write(output)
    print(f"clang-tidy: {len(units)} files clean, {checked} of them checked, the others unchanged since a clean check")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
