#!/usr/bin/env python3
"""Builds every sound the game plays, and the media manifest that names them.

Reads the text tables beside this script (voice_clips.tsv, cast.tsv, effects.tsv, beacons.tsv,
transmissions.txt) and the note texts and names of zanto_port/data/game_data.json, and writes
zanto_port/assets/audio/ and zanto_port/data/media_manifest.json with espeak-ng and sox. Each
transmission gets its transcript beside it (same name, ".vtt"), timed from the pieces it is
built of. A caller or destination whose name has no clip in the game's spoken-name table
(src/text/name_clips.h) gets one under the key "name-" + its name, lower case, blanks as dashes.

A story of an author's own keeps its tables in a folder of its own (--tables, usually the
story's data folder): each table found there is read instead of the one beside this script, so
its conversations, cast and captions come from the same tables as its recording script
(zanto-story script).

Each sound has a recipe; a sound is rebuilt only when its recipe (or this script) changed or its
file is missing, so a build with nothing to do takes a moment. Several builds of the same tree
(one per build folder) take turns through a lock file.
"""

import argparse
import concurrent.futures
import fcntl
import hashlib
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
from dataclasses import dataclass, field
from pathlib import Path

TABLES = Path(__file__).resolve().parent
# Where the tables are looked for, first to last; --tables puts a story's own folder first.
TABLE_FOLDERS = [TABLES]
RATE = "44100"
PROMPT_VOICE = ("en-us+f2", "50", "165")
NARRATOR_VOICE = ("en-gb-x-rp+m3", "45", "150")
STAMPS_FILE = ".media-stamps.json"
NAME_TABLE = TABLES.parent.parent / "src" / "text" / "name_clips.h"
# The silence that make_transmission puts before the first piece, and radio_line around a line.
TRANSMISSION_LEAD_IN = 0.4
LINE_PADDING = (0.12, 0.28)

# How each year sounds through the receiver: band limits, drive, and the static underneath.
ERA_COLOUR = {
    "1955": {"band": ("480", "2500"), "drive": "10", "static": "-33"},
    "1985": {"band": ("340", "3200"), "drive": "4", "static": "-38"},
    "2015": {"band": ("260", "3800"), "drive": "0", "static": "-44"},
}
ERA_BEACON_TONE = {"1955": "sine 420", "1985": "square 610", "2015": "sine 990"}
MORSE = {
    "A": ".-", "B": "-...", "C": "-.-.", "D": "-..", "E": ".", "F": "..-.", "G": "--.",
    "H": "....", "I": "..", "J": ".---", "K": "-.-", "L": ".-..", "M": "--", "N": "-.",
    "O": "---", "P": ".--.", "Q": "--.-", "R": ".-.", "S": "...", "T": "-", "U": "..-",
    "V": "...-", "W": ".--", "X": "-..-", "Y": "-.--", "Z": "--..",
}


class MediaError(Exception):
    """A table that cannot be built; the message names the table and the fault."""


@dataclass
class Recipe:
    key: str           # the audio key in the manifest
    file: str          # file name under assets/audio
    kind: str          # prompt, note, effect, loop, noise-loop, beacon, transmission
    spec: dict = field(default_factory=dict)

    def outputs(self):
        """The files this recipe makes: its sound, and a transmission's transcript."""
        if self.kind == "transmission":
            return [self.file, transcript_name(self.file)]
        return [self.file]

    def digest(self, script_digest):
        text = json.dumps([self.kind, self.file, self.spec, script_digest], sort_keys=True)
        return hashlib.sha256(text.encode()).hexdigest()


# ---------------------------------------------------------------- reading the tables

def table_path(name):
    """The first folder's copy of a table."""
    return next((folder / name for folder in TABLE_FOLDERS if (folder / name).is_file()),
                TABLES / name)


def read_table(name, columns):
    rows = []
    for number, line in enumerate(table_path(name).read_text(encoding="utf-8").splitlines(), 1):
        if not line.strip() or line.startswith("#"):
            continue
        cells = line.split("\t")
        if len(cells) != columns:
            raise MediaError(f"{name}:{number}: expected {columns} tab-separated columns")
        rows.append(cells)
    return rows


def read_cast():
    return {speaker: {"voice": voice, "pitch": pitch, "speed": speed, "era": era, "name": name}
            for speaker, voice, pitch, speed, era, name in read_table("cast.tsv", 6)}


def read_transmissions(cast):
    blocks, key = {}, None
    text = table_path("transmissions.txt").read_text(encoding="utf-8")
    for number, line in enumerate(text.splitlines(), 1):
        line = line.strip()
        if not line or line.startswith("#"):
            continue
        header = re.fullmatch(r"\[([a-z0-9-]+)\]", line)
        if header:
            key = header.group(1)
            if key in blocks:
                raise MediaError(f"transmissions.txt:{number}: [{key}] appears twice")
            blocks[key] = []
        elif key is None:
            raise MediaError(f"transmissions.txt:{number}: text before the first [key]")
        else:
            blocks[key].append(parse_transmission_line(line, number, cast))
    return blocks


def parse_transmission_line(line, number, cast):
    cue = re.fullmatch(r"\((static|pause|foghorn|music|bell|click)(?: ([0-9.]+))?\)", line)
    if cue:
        return {"cue": cue.group(1), "amount": float(cue.group(2) or 1)}
    spoken = re.fullmatch(r"([A-Z_]+): (.+)", line)
    if not spoken or spoken.group(1) not in cast:
        raise MediaError(f"transmissions.txt:{number}: not a cue or a line of a cast member")
    return {"speaker": spoken.group(1), "text": spoken.group(2), **cast[spoken.group(1)]}


def story_references(game_data):
    """Every audio key that the story's signals and connections name."""
    keys = set()
    for signal in game_data.get("signals", []):
        keys.add(audio_key(signal.get("soundtrack", "")))
        keys.update(audio_key(c.get("sound", "")) for c in signal.get("connections", []))
    keys.discard("")
    return keys


def audio_key(reference):
    return reference.replace("\\", "/").rsplit("/", 1)[-1].lower()


def transcript_name(sound_file):
    return str(Path(sound_file).with_suffix(".vtt"))


# ---------------------------------------------------------------- spoken names

def built_in_names():
    """The display names that the game's own spoken-name table already voices."""
    text = NAME_TABLE.read_text(encoding="utf-8")
    names = re.findall(r'\{"([^"]*)", "[^"]*"\}', text)
    if not names:
        raise MediaError(f"{NAME_TABLE}: no spoken-name table found")
    return set(names)


def name_key(name):
    """The clip key the game looks for when a display name is not in its table."""
    return "name-" + "-".join(name.lower().split())


def story_names(game_data):
    """Every caller's and destination's display name in the story, as written."""
    names = set()
    for signal in game_data.get("signals", []):
        names.add(signal.get("user_name") or "")
        names.update(c.get("name") or "" for c in signal.get("connections", []))
    return {name.strip() for name in names if name.strip()}


def name_recipes(game_data):
    known = built_in_names()
    recipes = {}
    for name in sorted(story_names(game_data)):
        key = name_key(name)
        if name.lower() not in known and key not in recipes:
            file = "Voice_" + re.sub(r"[^a-z0-9-]", "_", key) + ".wav"
            recipes[key] = Recipe(key, file, "prompt", {"text": name})
    return list(recipes.values())


def collect_recipes(game_data):
    cast = read_cast()
    recipes = [Recipe(key, f"Voice_{key.replace(' ', '_')}.wav", "prompt", {"text": text})
               for key, text in read_table("voice_clips.tsv", 2)]
    recipes += [Recipe(f"l-{key}", f"Log_{key}.mp3", "note", {"text": text})
                for key, text in game_data.get("notes", {}).items()]
    for key, kind, recipe in read_table("effects.tsv", 3):
        prefix = "Sfx" if kind == "clip" else "Loop"
        recipes.append(Recipe(key, f"{prefix}_{key}.wav",
                              "effect" if kind == "clip" else kind, {"recipe": recipe}))
    for key, era, letter in read_table("beacons.tsv", 3):
        recipes.append(Recipe(key, f"Beacon_{key}.wav", "beacon", {"era": era, "letter": letter}))
    for key, lines in read_transmissions(cast).items():
        recipes.append(Recipe(key, f"Transmission_{key}.mp3", "transmission", {"lines": lines}))
    recipes += name_recipes(game_data)
    check_recipes(recipes, game_data)
    return recipes


def check_recipes(recipes, game_data):
    keys = [r.key for r in recipes]
    doubles = sorted({k for k in keys if keys.count(k) > 1})
    if doubles:
        raise MediaError(f"audio keys made twice: {', '.join(doubles)}")
    missing = sorted(story_references(game_data) - set(keys))
    if missing:
        raise MediaError("game_data.json names sounds that no table makes: " + ", ".join(missing))


# ---------------------------------------------------------------- making sounds

def run(*command):
    result = subprocess.run(command, capture_output=True, text=True)
    if result.returncode != 0:
        raise MediaError(f"{' '.join(command)} failed: {result.stderr.strip()}")


def sox(*arguments):
    run("sox", "-V1", *arguments)


def speak(text, voice, out):
    name, pitch, speed = voice
    run("espeak-ng", "-v", name, "-p", pitch, "-s", speed, "-w", str(out), text)


def trim_silence(effects):
    """sox effects that cut the silence espeak-ng leaves at both ends."""
    return [*effects, "silence", "1", "0.02", "0.3%", "reverse",
            "silence", "1", "0.02", "0.3%", "reverse"]


def make_prompt(recipe, work, out, voice=PROMPT_VOICE):
    raw = work / "raw.wav"
    speak(recipe.spec["text"], voice, raw)
    sox(raw, "-r", RATE, "-c", "2", out,
        *trim_silence(["highpass", "80"]), "pad", "0.03", "0.06", "norm", "-2")


def make_note(recipe, work, out):
    make_prompt(recipe, work, out, NARRATOR_VOICE)


def concatenate(parts, out):
    if len(parts) > 1:
        sox(*parts, out)
    else:
        shutil.copy(parts[0], out)
    return out


def synth_groups(recipe, work):
    """Renders an effects.tsv recipe: ' & ' mixes groups, ' | ' chains segments."""
    groups = []
    for g, group in enumerate(recipe.split(" & ")):
        parts = []
        for s, segment in enumerate(group.split(" | ")):
            part = work / f"g{g}s{s}.wav"
            sox("-n", "-r", RATE, "-c", "1", part, *segment.split())
            parts.append(part)
        groups.append(concatenate(parts, work / f"g{g}.wav"))
    mixed = work / "mixed.wav"
    if len(groups) > 1:
        sox("-m", *[a for g in groups for a in ("-v", "1", g)], mixed)
    else:
        shutil.copy(groups[0], mixed)
    return mixed


def make_effect(recipe, work, out):
    sox(synth_groups(recipe.spec["recipe"], work), "-c", "2", out)


def make_loop(recipe, work, out):
    # Tone loops hold whole cycles of every tone, so no edit is needed at the seam.
    sox(synth_groups(recipe.spec["recipe"], work), "-c", "2", out)


def make_noise_loop(recipe, work, out, crossfade=0.5):
    """Noise does not repeat, so the loop's head is cross-faded with what followed its end."""
    source = synth_groups(recipe.spec["recipe"], work)
    length = seconds_of(source) - crossfade
    head, tail, body, seam = (work / n for n in ("head.wav", "tail.wav", "body.wav", "seam.wav"))
    sox(source, head, "trim", "0", str(crossfade), "fade", "q", str(crossfade))
    sox(source, tail, "trim", str(length), str(crossfade), "fade", "q", "0", str(crossfade),
        str(crossfade))
    sox(source, body, "trim", str(crossfade), str(length - crossfade))
    sox("-m", "-v", "1", head, "-v", "1", tail, seam)
    sox(seam, body, "-c", "2", out)


def make_beacon(recipe, work, out, unit=0.09, length=2.4):
    """Taps the caller's initial in Morse code in the tone of their year, then rests."""
    tone = ERA_BEACON_TONE[recipe.spec["era"]].split()
    parts = []
    for i, symbol in enumerate(MORSE[recipe.spec["letter"]]):
        seconds = unit * (3 if symbol == "-" else 1)
        part = work / f"tap{i}.wav"
        sox("-n", "-r", RATE, "-c", "1", part, "synth", str(seconds), *tone,
            "fade", "h", "0.008", str(seconds), "0.02", "gain", "-12", "pad", "0", str(unit))
        parts.append(part)
    taps = concatenate(parts, work / "taps.wav")
    soften = ["lowpass", "1800"] if recipe.spec["era"] == "1985" else []
    sox(taps, "-c", "2", out, *soften, "pad", "0.05", str(length), "trim", "0", str(length))


def cue_sound(cue, amount, out):
    """The little recorded sounds between the lines of a transmission."""
    seconds = str(amount)
    generators = {
        "pause": ["synth", seconds, "sine", "1", "gain", "-120"],
        "static": ["synth", seconds, "pinknoise", "band", "1500", "1200", "tremolo", "13", "60",
                   "fade", "h", "0.05", seconds, "0.2", "gain", "-18"],
        "foghorn": ["synth", seconds, "sawtooth", "98", "sawtooth", "147", "remix", "-",
                    "lowpass", "600", "fade", "h", "0.4", seconds, "0.8", "gain", "-10"],
        "click": ["synth", "0.04", "whitenoise", "lowpass", "3000", "fade", "h", "0", "0.04",
                  "0.03", "gain", "-14", "pad", "0", "0.25"],
    }
    if cue == "bell":
        strokes = [out.with_name(f"{out.stem}-{i}.wav") for i in range(int(amount))]
        for stroke in strokes:
            sox("-n", "-r", RATE, "-c", "1", stroke, "synth", "1.1", "pluck", "330", "pluck",
                "831", "remix", "-", "fade", "h", "0", "1.1", "0.9", "gain", "-10")
        concatenate(strokes, out)
    elif cue == "music":
        melody(amount, out)
    else:
        sox("-n", "-r", RATE, "-c", "1", out, *generators[cue])


# The harvest-dance waltz that the radio plays for Louise: (frequency in Hz, beats).
WALTZ = [(392.0, 2), (493.9, 1), (587.3, 2), (493.9, 1), (440.0, 2), (392.0, 1), (329.6, 3),
         (349.2, 2), (440.0, 1), (523.3, 2), (440.0, 1), (392.0, 3)]


def melody(seconds, out, beat=0.28):
    notes = []
    for i, (frequency, beats) in enumerate(WALTZ):
        note = out.with_name(f"{out.stem}-n{i}.wav")
        length = str(beat * beats)
        sox("-n", "-r", RATE, "-c", "1", note, "synth", length, "pluck", str(frequency),
            "fade", "h", "0.005", length, "0.05")
        notes.append(note)
    tune = concatenate(notes, out.with_name(f"{out.stem}-tune.wav"))
    sox(tune, out, "repeat", "2", "reverb", "35", "remix", "-", "trim", "0", str(seconds),
        "fade", "h", "0.05", "-0", "0.6", "gain", "-8")


def radio_line(line, work, out):
    """One spoken line, coloured by the band and drive of the speaker's year."""
    raw = work / f"{out.stem}-raw.wav"
    speak(line["text"], (line["voice"], line["pitch"], line["speed"]), raw)
    colour = ERA_COLOUR[line["era"]]
    low, high = colour["band"]
    drive = ["overdrive", colour["drive"]] if colour["drive"] != "0" else []
    sox(raw, "-r", RATE, "-c", "1", out,
        *trim_silence(["gain", "-4", "highpass", low, "lowpass", high, *drive]),
        "norm", "-3", "pad", *map(str, LINE_PADDING))


def seconds_of(path):
    return float(subprocess.run(["soxi", "-D", str(path)], capture_output=True, text=True,
                                check=True).stdout)


def vtt_time(seconds):
    millis = round(seconds * 1000)
    return (f"{millis // 3600000:02d}:{millis // 60000 % 60:02d}:{millis // 1000 % 60:02d}"
            f".{millis % 1000:03d}")


def vtt_escape(text):
    return text.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")


def transcript(lines, pieces):
    """WebVTT cues for the spoken lines: each from the moment its voice starts until the next
    piece begins, with the speaker as the cue's voice."""
    cues, start = [], TRANSMISSION_LEAD_IN
    for line, piece in zip(lines, pieces):
        end = start + seconds_of(piece)
        if "text" in line:
            cues.append(f"{len(cues) + 1}\n{vtt_time(start + LINE_PADDING[0])} --> "
                        f"{vtt_time(end)}\n<v {vtt_escape(line['name'])}>"
                        f"{vtt_escape(line['text'])}\n")
        start = end
    return "WEBVTT\n\n" + "\n".join(cues)


def make_transmission(recipe, work, out):
    pieces = []
    for i, line in enumerate(recipe.spec["lines"]):
        piece = work / f"line{i:02d}.wav"
        if "cue" in line:
            cue_sound(line["cue"], line["amount"], piece)
        else:
            radio_line(line, work, piece)
        pieces.append(piece)
    speech = work / "speech.wav"
    sox(*pieces, speech, "pad", str(TRANSMISSION_LEAD_IN), "0.5")
    out.with_suffix(".vtt").write_text(transcript(recipe.spec["lines"], pieces),
                                       encoding="utf-8")
    length = str(seconds_of(speech))
    eras = [line["era"] for line in recipe.spec["lines"] if "era" in line] or ["2015"]
    static_gain = max(ERA_COLOUR[e]["static"] for e in eras)
    bed = work / "bed.wav"
    sox("-n", "-r", RATE, "-c", "1", bed, "synth", length, "pinknoise", "band", "1800", "1400",
        "tremolo", "0.7", "35", "gain", static_gain)
    mixed = work / "mixed.wav"
    sox("-m", "-v", "1", speech, "-v", "1", bed, mixed)
    sox(mixed, "-c", "2", "-C", "128", out, "fade", "h", "0.25", "-0", "0.5", "norm", "-1.5")


MAKERS = {
    "prompt": make_prompt, "note": make_note, "effect": make_effect, "loop": make_loop,
    "noise-loop": make_noise_loop, "beacon": make_beacon, "transmission": make_transmission,
}


def build(recipe, audio_dir):
    """Makes one sound in a scratch folder and moves it into place in one step."""
    with tempfile.TemporaryDirectory(prefix="work-", dir=audio_dir.parent) as scratch:
        work = Path(scratch)
        made = work / ("out" + Path(recipe.file).suffix)
        MAKERS[recipe.kind](recipe, work, made)
        for output in recipe.outputs():
            os.replace(made.with_suffix(Path(output).suffix), audio_dir / output)
    return recipe


# ---------------------------------------------------------------- the build as a whole

def manifest_text(recipes):
    audio = {r.key: f"assets/audio/{r.file}" for r in sorted(recipes, key=lambda r: r.key)}
    return json.dumps({"audio": audio}, indent=2, ensure_ascii=True) + "\n"


def write_if_changed(path, text):
    if path.exists() and path.read_text(encoding="utf-8") == text:
        return
    staging = path.with_name(path.name + ".tmp")
    staging.write_text(text, encoding="utf-8")
    os.replace(staging, path)


def build_all(root, jobs):
    game_data = json.loads((root / "data" / "game_data.json").read_text(encoding="utf-8"))
    recipes = collect_recipes(game_data)
    audio_dir = root / "assets" / "audio"
    audio_dir.mkdir(parents=True, exist_ok=True)
    with open(root / "assets" / ".media.lock", "w") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        stamps_path = root / "assets" / STAMPS_FILE
        stamps = json.loads(stamps_path.read_text()) if stamps_path.exists() else {}
        script_digest = hashlib.sha256(Path(__file__).read_bytes()).hexdigest()
        wanted = {r.file: r.digest(script_digest) for r in recipes}
        stale = [r for r in recipes if stamps.get(r.file) != wanted[r.file]
                 or not all((audio_dir / output).exists() for output in r.outputs())]
        started = time.monotonic()
        with concurrent.futures.ThreadPoolExecutor(max_workers=jobs) as pool:
            for done in pool.map(lambda r: build(r, audio_dir), stale):
                stamps[done.file] = wanted[done.file]
                write_if_changed(stamps_path, json.dumps(stamps, indent=1, sort_keys=True))
        outputs = {output for r in recipes for output in r.outputs()}
        remove_leftovers(audio_dir, outputs, stamps, stamps_path)
        write_if_changed(root / "data" / "media_manifest.json", manifest_text(recipes))
    print(f"media: {len(stale)} sounds built, {len(recipes) - len(stale)} up to date "
          f"({time.monotonic() - started:.1f} s)")


def remove_leftovers(audio_dir, outputs, stamps, stamps_path):
    """Files that no table makes any more leave the folder and the stamps."""
    for path in audio_dir.iterdir():
        if path.name not in outputs:
            path.unlink()
    for name in [n for n in stamps if n not in outputs]:
        del stamps[name]
    write_if_changed(stamps_path, json.dumps(stamps, indent=1, sort_keys=True))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", type=Path, required=True, help="the zanto_port folder")
    parser.add_argument("--jobs", type=int, default=os.cpu_count() or 1)
    parser.add_argument("--tables", type=Path, help="a story's own tables, read first")
    arguments = parser.parse_args()
    if arguments.tables:
        TABLE_FOLDERS.insert(0, arguments.tables.resolve())
    try:
        build_all(arguments.root.resolve(), max(1, arguments.jobs))
    except MediaError as error:
        print(f"media: {error}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
