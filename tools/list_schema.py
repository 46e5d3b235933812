#!/usr/bin/env python3
"""The JSON list's schema (docs/veldir-list.schema.json), for the tests and the README.

  list_schema.py validate SCHEMA DOCUMENT...
      Checks the schema against its draft's meta-schema, then each document against the schema
      with python3-jsonschema: one line a document, "ok" or what is wrong and where. Exit code 0
      when every document follows it, 1 when one does not, 77 when jsonschema is not installed.
  list_schema.py keys SCHEMA
      The key list the README shows, from the schema: one item a key (its path, its type, its
      description), wrapped at 100 columns.
  list_schema.py shape SCHEMA
      The schema's version (the first value its "schema" key takes), then every key's path and
      type and whether it is required, one a line: what a new version must be given for when it
      changes.
"""

import json
import sys
import textwrap


def load(name):
    with open(name, encoding="utf-8") as file:
        return json.load(file)


def resolve(schema, node):
    """The node a "$ref" into the schema's own $defs leads to, or the node itself."""
    ref = node.get("$ref")
    if ref is None:
        return node
    prefix = "#/$defs/"
    if not ref.startswith(prefix):
        raise SystemExit(f"list_schema.py: a $ref outside $defs: {ref}")
    return schema["$defs"][ref[len(prefix):]]


def type_text(node):
    """The value's type in words: string, integer or null, array of strings, ..."""
    if "const" in node:
        return "string" if isinstance(node["const"], str) else type(node["const"]).__name__
    if "enum" in node:
        kinds = {type(value).__name__ for value in node["enum"]}
        return "string" if kinds == {"str"} else " or ".join(sorted(kinds))
    kinds = node.get("type")
    if isinstance(kinds, list):
        return " or ".join(kinds)
    return kinds or "any"


def walk(schema, node, path, required, out):
    """Appends (path, type, required, description) of every key under node, in order."""
    node = resolve(schema, node)
    for name, child in node.get("properties", {}).items():
        child = resolve(schema, child)
        key = f"{path}{name}"
        kind = type_text(child)
        items = resolve(schema, child["items"]) if kind == "array" and "items" in child else None
        if items is not None:
            kind = f"array of {type_text(items)}s"
        out.append((key, kind, name in node.get("required", []), child.get("description", "")))
        if kind == "object":
            walk(schema, child, key + ".", required, out)
        elif items is not None and type_text(items) == "object":
            walk(schema, items, key + "[].", required, out)
    return out


def keys(schema):
    lines = []
    for key, kind, required, description in walk(schema, schema, "", True, []):
        optional = "" if required else ", optional"
        text = f"- `{key}` ({kind}{optional}): {description}"
        lines += textwrap.wrap(text, width=100, subsequent_indent="  ", break_on_hyphens=False,
                               break_long_words=False)
    return "\n".join(lines) + "\n"


def version(schema):
    """The schema's own version: the value of "schema", or the first of its values where it takes
    an earlier version's too (whose documents it still reads)."""
    node = schema["properties"]["schema"]
    return node["const"] if "const" in node else node["enum"][0]


def shape(schema):
    lines = [f"version {version(schema)}"]
    for key, kind, required, _ in walk(schema, schema, "", True, []):
        lines.append(f"{key} {kind}{'' if required else ' optional'}")
    return "\n".join(lines) + "\n"


def validate(schema_name, documents):
    try:
        import jsonschema
    except ImportError:
        print("python3-jsonschema is not installed")
        return 77
    schema = load(schema_name)
    validator_class = jsonschema.validators.validator_for(schema)
    validator_class.check_schema(schema)
    validator = validator_class(schema, format_checker=jsonschema.FormatChecker())
    failed = False
    for name in documents:
        try:
            document = load(name)
        except (OSError, ValueError) as error:
            print(f"not JSON: {error}".replace("\n", " "))
            failed = True
            continue
        error = jsonschema.exceptions.best_match(validator.iter_errors(document))
        if error is None:
            print("ok")
            continue
        where = "/".join(str(part) for part in error.absolute_path)
        print(f"at /{where}: {error.message}".replace("\n", " ")[:400])
        failed = True
    return 1 if failed else 0


def main(arguments):
    if len(arguments) >= 2 and arguments[0] == "validate":
        return validate(arguments[1], arguments[2:])
    if len(arguments) == 2 and arguments[0] in ("keys", "shape"):
        text = (keys if arguments[0] == "keys" else shape)(load(arguments[1]))
        sys.stdout.write(text)
        return 0
    sys.stderr.write(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
