#!/usr/bin/python3
"""Validates story files against the story schemas with Debian's python3-jsonschema.

Usage: validate_story_files.py SCHEMA_DIR KIND=FILE...
KIND is game_data, restored_content or media_manifest, the schema SCHEMA_DIR/KIND.schema.json.
Prints one JSON line per file, in order: {"file": FILE, "valid": true} or
{"file": FILE, "valid": false, "error": WHY}. Exits 2 when the validator or a schema is unusable.
"""
import json
import pathlib
import sys

try:
    import jsonschema
except ImportError:
    sys.exit("validate_story_files: python3-jsonschema is missing (scripts/install-deps installs it)")


def refuse_constant(name):
    # Python's reader takes NaN and Infinity, which JSON (and the game) does not.
    raise ValueError(f"{name} is not JSON")


def read_json(path):
    text = pathlib.Path(path).read_bytes().decode("utf-8")
    return json.loads(text, parse_constant=refuse_constant)


def validator_for(schema_dir, kind):
    path = (pathlib.Path(schema_dir) / f"{kind}.schema.json").resolve()
    schema = read_json(path)
    jsonschema.Draft202012Validator.check_schema(schema)
    # Relative references (the overlay's rules are the game data's) resolve beside the schema.
    resolver = jsonschema.RefResolver(base_uri=path.as_uri(), referrer=schema)
    return jsonschema.Draft202012Validator(schema, resolver=resolver)


def verdict(validator, path):
    try:
        document = read_json(path)
    except (OSError, UnicodeDecodeError, ValueError) as error:
        return {"valid": False, "error": f"not JSON: {error}"}
    error = jsonschema.exceptions.best_match(validator.iter_errors(document))
    if error is None:
        return {"valid": True}
    place = "".join(f"[{step}]" if isinstance(step, int) else f".{step}" for step in error.absolute_path)
    message = error.message if len(error.message) <= 200 else error.message[:200] + "..."
    return {"valid": False, "error": f"{place.lstrip('.') or 'top level'}: {message}"}


def main(arguments):
    if len(arguments) < 1:
        sys.exit(__doc__)
    schema_dir, requests = arguments[0], arguments[1:]
    validators = {}
    for request in requests:
        kind, _, path = request.partition("=")
        if kind not in validators:
            try:
                validators[kind] = validator_for(schema_dir, kind)
            except (OSError, ValueError, jsonschema.exceptions.SchemaError) as error:
                print(f"validate_story_files: schema {kind}: {error}", file=sys.stderr)
                return 2
        print(json.dumps({"file": path, **verdict(validators[kind], path)}))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
