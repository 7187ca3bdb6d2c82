#!/usr/bin/env python3
"""Writes large or explosive stories for measuring and testing zanto-story check.

copies     N copies of a story's signals and hijacks, one after another, each copy with path ids
           (following those of the copy before), signal ids and connection ids of its own. All
           copies share the story's tags, mask bits
           and acts, so copies wait for and open the same content: the story plays like the
           original with N times as many callers. A signal id of 64 (a caller who stays on the
           field across an act) is kept. After the first copy, which is the original, the seed
           deals each signal's connection effects (tag changes, mask, rewards) out to its
           connections in another order, so that the copies do not all play alike.
exploding  many callers on the field from the start, each with a few connections that set a
           tag of that caller's own to different values: the callers are independent, so the
           states multiply, while the story stays a few kilobytes.

The same arguments and seed always write the same game_data.json.
"""

import argparse
import copy
import json
import random
import sys
from pathlib import Path

# What a connection does to the story when it finishes; the seed deals these out again.
CONNECTION_EFFECTS = ("tag_changes", "mask", "note", "achievements")


def positive(text):
    value = int(text)
    if value <= 0:
        raise argparse.ArgumentTypeError(f"{text} is not a positive number")
    return value


def power_of_ten_above(values):
    """Offsets by this never make two ids of different copies meet, nor an id become 64."""
    largest = max([0] + [abs(value) for value in values])
    stride = 100
    while stride <= largest:
        stride *= 10
    return stride


class Strides:
    def __init__(self, signals):
        self.path = max([1] + [s["path_id"] for s in signals])
        self.signal = power_of_ten_above(s.get("id", 0) for s in signals)
        self.connection = power_of_ten_above(
            c.get("id", 0) for s in signals for c in s.get("connections", []))


def deal_effects(signal, rng):
    connections = signal.get("connections", [])
    effects = [{key: c[key] for key in CONNECTION_EFFECTS if key in c} for c in connections]
    rng.shuffle(effects)
    for connection, dealt in zip(connections, effects):
        for key in CONNECTION_EFFECTS:
            connection.pop(key, None)
        connection.update(dealt)


def copied_signal(signal, number, strides, rng):
    copied = copy.deepcopy(signal)
    if number == 0:
        return copied
    copied["path_id"] += number * strides.path
    if copied.get("id", -1) != 64:
        copied["id"] = copied.get("id", 0) + number * strides.signal
    for connection in copied.get("connections", []):
        if "id" in connection:
            connection["id"] += number * strides.connection
    deal_effects(copied, rng)
    return copied


def copies_story(args):
    story = json.loads((args.source / "game_data.json").read_text(encoding="utf-8"))
    rng = random.Random(args.seed)
    originals = story["signals"]
    strides = Strides(originals)
    story["signals"] = [
        copied_signal(signal, number, strides, rng)
        for number in range(args.copies)
        for signal in originals
    ]
    return story


def exploding_story(args):
    rng = random.Random(args.seed)
    signals = []
    for caller in range(args.callers):
        tag = f"caller{caller + 1}"
        values = rng.sample(range(1, 2 * args.connections + 1), args.connections)
        signals.append({
            "path_id": caller + 1,
            "user_name": f"Caller {caller + 1}",
            "name": f"Call {caller + 1}",
            "connections": [
                {"name": f"Line {value}", "tag_changes": {tag: value}} for value in values
            ],
        })
    return {
        "manager": {"initial_mask": 0},
        "act_tags": [1],
        "initial_tags": {},
        "notes": {},
        "achievement_names": [],
        "signals": signals,
    }


def parse_arguments(argv):
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--seed", type=int, default=1, help="the random choices (default 1)")
    kinds = parser.add_subparsers(dest="kind", required=True)
    copies = kinds.add_parser("copies", help="N copies of a story's signals and hijacks")
    copies.add_argument("--copies", type=positive, required=True)
    copies.add_argument("source", type=Path, help="data folder holding game_data.json")
    copies.add_argument("out", type=Path, help="data folder to write game_data.json into")
    exploding = kinds.add_parser("exploding", help="independent callers whose states multiply")
    exploding.add_argument("--callers", type=positive, default=20)
    exploding.add_argument("--connections", type=positive, default=3)
    exploding.add_argument("out", type=Path, help="data folder to write game_data.json into")
    return parser.parse_args(argv)


def main(argv):
    args = parse_arguments(argv)
    story = copies_story(args) if args.kind == "copies" else exploding_story(args)
    args.out.mkdir(parents=True, exist_ok=True)
    text = json.dumps(story, ensure_ascii=True) + "\n"
    (args.out / "game_data.json").write_text(text, encoding="utf-8")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
