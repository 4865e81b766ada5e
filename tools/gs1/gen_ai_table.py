#!/usr/bin/env python3
"""Writes the GS1 AI tables from tools/gs1/ai-table.txt.

Usage: gen_ai_table.py AI_TABLE LIBRARY_INC HOST_INC

LIBRARY_INC: the library's compact table (symbols/gs1_check.cpp includes
it): what the plug-in checks itself, the AIs, their lengths, character sets
and check digits, packed into a few hundred bytes.
HOST_INC: the simulated host's full table (sim/gs1/ai_rows.cpp includes it):
every AI with every component, linter and pairing.

Fails, naming the line, on anything the tables cannot hold or the checks
take for granted: an AI whose length or separator differs from the other
AIs of its first two digits, a variable component that is not the last, a
mandatory component after an optional one.
"""

import re
import sys

CHARSETS = "NXYZ"
# The checks the library makes itself; the other linters are the host's.
LIBRARY_CHECKS = {"csum": 1, "csumalpha": 2}
MAX_COMPONENTS = 5
MAX_LINTERS = 4
MAX_PAIRINGS = 3


class TableError(Exception):
    pass


def parse_component(token, where):
    optional = token.startswith("(") and token.endswith(")")
    if optional:
        token = token[1:-1]
    m = re.fullmatch(r"([NXYZ])(=|<=)(\d+)((?:/[a-z0-9]+)*)", token)
    if not m:
        raise TableError(f"{where}: component '{token}' not understood")
    charset, kind, length, linters = m.groups()
    length = int(length)
    if not 1 <= length <= 99:
        raise TableError(f"{where}: length {length} out of range")
    return {
        "charset": charset,
        "min": length if kind == "=" else 1,
        "max": length,
        "variable": kind == "<=",
        "optional": optional,
        "linters": [l for l in linters.split("/") if l],
    }


def parse_line(line, number):
    where = f"ai-table.txt:{number}"
    tokens = line.split()
    if len(tokens) < 3:
        raise TableError(f"{where}: expected AI, separator and components")
    ais, separator = tokens[0], tokens[1]
    m = re.fullmatch(r"(\d{2,4})(?:-(\d{2,4}))?", ais)
    if not m:
        raise TableError(f"{where}: AI '{ais}' not understood")
    first, last = m.group(1), m.group(2) or m.group(1)
    if len(first) != len(last) or first[:-1] != last[:-1] or last < first:
        raise TableError(f"{where}: range {ais} must differ in its last digit only")
    if separator not in ("none", "fnc1"):
        raise TableError(f"{where}: separator must be 'none' or 'fnc1'")
    components, pairings = [], []
    for token in tokens[2:]:
        if token.startswith(("req:", "ex:")):
            pairings.append(token)
        elif pairings:
            raise TableError(f"{where}: component '{token}' after the pairings")
        else:
            components.append(parse_component(token, where))
    if not components or len(components) > MAX_COMPONENTS:
        raise TableError(f"{where}: 1 to {MAX_COMPONENTS} components")
    if len(pairings) > MAX_PAIRINGS:
        raise TableError(f"{where}: at most {MAX_PAIRINGS} pairings")
    for k, c in enumerate(components):
        if c["variable"] and k != len(components) - 1:
            raise TableError(f"{where}: only the last component may vary in length")
        if not c["optional"] and any(p["optional"] for p in components[:k]):
            raise TableError(f"{where}: a mandatory component after an optional one")
        if len(c["linters"]) > MAX_LINTERS:
            raise TableError(f"{where}: at most {MAX_LINTERS} linters a component")
    predefined = separator == "none"
    if predefined and any(c["variable"] or c["optional"] for c in components):
        raise TableError(f"{where}: a predefined length must be fixed")
    return {
        "first": first,
        "last": last,
        "predefined": predefined,
        "components": components,
        "pairings": pairings,
    }


def read_table(path):
    rows = []
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.split("#", 1)[0].strip()
            if line:
                rows.append(parse_line(line, number))
    previous = ""
    for row in rows:
        if row["first"] <= previous:
            raise TableError(f"AI {row['first']}: rows must ascend, without overlaps")
        previous = row["last"]
    return rows


def prefix_table(rows):
    """Per first two digits: the AI length and whether it is predefined."""
    prefixes = {}
    for row in rows:
        for ai in ai_range(row):
            fact = (len(ai), row["predefined"])
            known = prefixes.setdefault(int(ai[:2]), fact)
            if known != fact:
                raise TableError(f"AI {ai}: length or separator differs from other AIs {ai[:2]}..")
    return prefixes


def ai_range(row):
    stem, low, high = row["first"][:-1], int(row["first"][-1]), int(row["last"][-1])
    return [stem + str(d) for d in range(low, high + 1)]


def library_component(c):
    check = 0
    for linter in c["linters"]:
        check = LIBRARY_CHECKS.get(linter, check)
    return (
        c["max"]
        | (0x80 if c["variable"] else 0)
        | (CHARSETS.index(c["charset"]) << 8)
        | (0x400 if c["optional"] else 0)
        | (check << 11)
    )


def write_library(rows, prefixes, path):
    lists, pool, starts = {}, [], []
    entries = []  # [key, span, layout]
    for row in rows:
        layout = tuple(library_component(c) for c in row["components"])
        if layout not in lists:
            lists[layout] = len(lists)
            starts.append(len(pool))
            pool.extend(layout)
        index = lists[layout]
        length = len(row["first"])
        step = 10 ** (4 - length)
        for ai in ai_range(row):
            key = int(ai) * step
            last = entries[-1] if entries else None
            # Neighbouring AIs of one component list share an entry.
            if (last and last[2] == index and last[3] == step and last[1] < 15
                    and last[0] + (last[1] + 1) * step == key):
                last[1] += 1
            else:
                entries.append([key, 0, index, step])
    starts.append(len(pool))
    if len(lists) > 64 or len(pool) > 255:
        raise TableError(f"{len(lists)} component lists, {len(pool)} components: more than the packing holds")
    prefix_bytes = []
    for p in range(100):
        length, predefined = prefixes.get(p, (0, False))
        prefix_bytes.append((length - 1 if length else 0) | (4 if predefined else 0))
    packed = []
    for key, span, layout, _ in entries:
        value = key | (span << 14) | (layout << 18)
        packed.append((value & 0xFF, (value >> 8) & 0xFF, value >> 16))
    size = len(prefix_bytes) + 3 * len(packed) + 2 * len(pool) + len(starts)

    def numbers(values, per_line, width):
        lines = []
        for k in range(0, len(values), per_line):
            lines.append("    " + " ".join(f"{v:>{width}}," for v in values[k:k + per_line]))
        return "\n".join(lines)

    with open(path, "w", encoding="utf-8") as out:
        out.write(
            "// Generated by tools/gs1/gen_ai_table.py from tools/gs1/ai-table.txt: do not edit.\n"
            f"// {len(entries)} entries, {len(lists)} component lists, {size} bytes in all.\n\n"
            "// Per first two digits: bits 0-1 the AI's digits less 1 (0 with bit 3\n"
            "// clear: no AI begins so), bit 2 a predefined length, bit 3 some AI\n"
            "// begins so.\n"
            f"inline constexpr uint8_t gs1_prefixes[100] = {{\n")
        marked = [b | (8 if p in prefixes else 0) for p, b in enumerate(prefix_bytes)]
        out.write(numbers(marked, 20, 2) + "\n};\n\n")
        out.write(
            "// Each entry, little-endian in three bytes: bits 0-13 the first AI's\n"
            "// digits padded to four (\"01\" 100, \"235\" 2350), 14-17 how many more\n"
            "// AIs follow it one apart in their last digit, 18-23 its component list.\n"
            f"inline constexpr uint8_t gs1_entries[{len(packed)}][3] = {{\n")
        for k in range(0, len(packed), 6):
            out.write("    " + " ".join(f"{{{a:>3}, {b:>3}, {c:>3}}}," for a, b, c in packed[k:k + 6]) + "\n")
        out.write("};\n\n")
        out.write(
            "// Components: bits 0-6 the length (the most, if variable), 7 variable,\n"
            "// 8-9 the character set (N X Y Z), 10 optional, 11-12 the check\n"
            "// (1 mod 10 digit, 2 alphanumeric pair).\n"
            f"inline constexpr uint16_t gs1_components[{len(pool)}] = {{\n")
        out.write(numbers(pool, 10, 5) + "\n};\n\n")
        out.write(
            "// Where each component list begins in gs1_components; one more for the end.\n"
            f"inline constexpr uint8_t gs1_component_starts[{len(starts)}] = {{\n")
        out.write(numbers(starts, 16, 3) + "\n};\n")
    return size


def write_host(rows, path):
    def quoted(items):
        return "{{" + ", ".join(f'"{i}"' for i in items) + "}}"

    with open(path, "w", encoding="utf-8") as out:
        out.write(
            "// Generated by tools/gs1/gen_ai_table.py from tools/gs1/ai-table.txt: do not edit.\n"
            "// {first, last, predefined, {components}, {pairings}}; a component:\n"
            "// {charset, min, max, optional, {linters}}.\n"
            f"constexpr ai_row ai_rows_table[{len(rows)}] = {{\n")
        for row in rows:
            components = ", ".join(
                f"{{'{c['charset']}', {c['min']}, {c['max']}, {'true' if c['optional'] else 'false'}, "
                f"{quoted(c['linters'])}}}" for c in row["components"])
            out.write(
                f"    {{\"{row['first']}\", \"{row['last']}\", {'true' if row['predefined'] else 'false'}, "
                f"{{{{{components}}}}}, {quoted(row['pairings'])}}},\n")
        out.write("};\n")


def main(argv):
    if len(argv) != 4:
        print(__doc__.strip().splitlines()[2], file=sys.stderr)
        return 2
    try:
        rows = read_table(argv[1])
        prefixes = prefix_table(rows)
        size = write_library(rows, prefixes, argv[2])
        write_host(rows, argv[3])
    except TableError as error:
        print(f"gen_ai_table: {error}", file=sys.stderr)
        return 1
    print(f"gen_ai_table: {len(rows)} rows, library table {size} bytes")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
