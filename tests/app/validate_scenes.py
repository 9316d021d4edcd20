#!/usr/bin/env python3
"""Validates scene and template files against the scene schema.

validate_scenes.py SCHEMA --accept FILE... --reject FILE...
Every --accept file must satisfy the schema and every --reject file must not; prints one line
per file that does otherwise and exits 1 then.
"""
import json
import sys

try:
    import jsonschema
except ImportError:
    print("python3-jsonschema is missing (tools/setup.sh installs it)")
    sys.exit(3)


def main(argv):
    schema_file, rest = argv[1], argv[2:]
    with open(schema_file, encoding="utf-8") as f:
        schema = json.load(f)
    jsonschema.Draft7Validator.check_schema(schema)
    validator = jsonschema.Draft7Validator(schema)
    expect, wrong = None, 0
    for arg in rest:
        if arg in ("--accept", "--reject"):
            expect = arg
            continue
        with open(arg, encoding="utf-8") as f:
            document = json.load(f)
        error = jsonschema.exceptions.best_match(validator.iter_errors(document))
        if expect == "--accept" and error is not None:
            pointer = "".join("/" + str(p) for p in error.absolute_path)
            print(f"{arg}:{pointer}: {error.message}")
            wrong += 1
        elif expect == "--reject" and error is None:
            print(f"{arg}: accepted, but the scene reader rejects it")
            wrong += 1
    return 1 if wrong else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
