#!/usr/bin/env python3
"""Runs qvn-check --json on folders made for it (sequences, duplicates, a tree with a folder that
holds no numbers, names that are not UTF-8, a listing, the position rule, a folder that cannot be
read, a sequence pattern) and checks each document against the JSON Schema shipped with it; and that the schema
refuses documents that break it.

    json_schema_check.py SCHEMA QVN_CHECK SAMPLE_FOLDER SCRATCH
"""
import copy
import json
import os
import subprocess
import sys

import jsonschema


def make_tree(top):
    os.makedirs(os.path.join(top, "shot", "empty"), exist_ok=True)
    for name in ["beauty.0001.exr", "beauty.0002.exr", "beauty.0002 (1).exr", "beauty.0005.exr",
                 "depth.0001.exr", "depth.0003.exr", "depth.03.exr"]:
        open(os.path.join(top, "shot", name), "w").close()
    odd = os.fsencode(os.path.join(top, "shot")) + b"/odd\xff"
    os.makedirs(odd, exist_ok=True)
    for name in (b"n\xff7.txt", b"n7.txt", b"n07.txt"):
        open(odd + b"/" + name, "w").close()
    return os.path.join(top, "shot")


def main():
    schema_path, qvn_check, sample, scratch = sys.argv[1:5]
    schema = json.load(open(schema_path))
    jsonschema.Draft202012Validator.check_schema(schema)
    validator = jsonschema.Draft202012Validator(schema)
    shot = make_tree(scratch)
    listing = "\n".join(["a/x1.txt", "a/x4.txt", "b/", "b/y2"]) + "\n"
    runs = [
        ([sample], None),
        (["--sequences", "--duplicates", "--first", "0", "--last", "6", shot], None),
        (["-r", "--duplicates", "--ranges", shot, os.path.join(scratch, "nothing here")], None),
        (["--rule", "position", "--from", "2", "--to", "4", "-r", shot], None),
        (["--names", "-", "--rule", "trailing"], listing),
        (["--duplicates", os.path.join(shot, "beauty.1-6#.exr"), os.path.join(shot, "depth")], None),
        (["--empty", "--duplicates", shot], None),
        (["--empty", "--sequences", "-r", shot], None),
        (["--shard", "--sequences", "--duplicates", shot], None),
        (["--shard", "--names", "-", "--rule", "trailing"], listing + "a/\xff9.txt\n"),
    ]
    documents = []
    for args, given in runs:
        run = subprocess.run([qvn_check, "--json", *args], input=given, capture_output=True,
                             text=True, timeout=int(os.environ.get("QVN_WAIT_SECONDS") or 180),
                             check=False)
        document = json.loads(run.stdout)
        errors = list(validator.iter_errors(document))
        if errors:
            sys.exit(f"qvn-check --json {' '.join(args)}: {errors[0].message} at "
                     f"{list(errors[0].absolute_path)}")
        documents.append(document)
    kinds = {key for d in documents for f in d["folders"] for key in f}
    for key in ("error", "sequences", "outcome", "duplicates", "empty", "path_hex", "selection"):
        if key not in kinds:
            sys.exit(f"no document showed a folder with {key}: the runs missed a case")
    # The schema is no rubber stamp: it refuses a wrong status, a missing field, a stray field.
    spoiled = []
    for spoil in (lambda d: d.update(status=7), lambda d: d["folders"][0].pop("path"),
                  lambda d: d.update(colour="blue"), lambda d: d["folders"][0].update(missing=[{"first": 1}])):
        bad = copy.deepcopy(documents[0])
        spoil(bad)
        spoiled.append(validator.is_valid(bad))
    if any(spoiled):
        sys.exit(f"the schema takes documents it should refuse: {spoiled}")
    print(f"{len(documents)} documents of qvn-check --json follow the schema, which refuses 4 wrong ones")


if __name__ == "__main__":
    main()
