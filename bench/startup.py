#!/usr/bin/env python3
"""Start-up time of the game: from exec to the first frame presented in the window, and from exec
to the end of `--smoke-test`, on SDL's dummy drivers, each beside the same measure of the floor.

The floor is startup_floor.c: a program linked with the game's libraries that opens the window and
presents one frame, nothing more. Its first frame is set against the game's, and its whole run
against the game's `--smoke-test`; the ratios of the medians are printed last.

The first frame is seen by startup_probe.c, preloaded into the game: it notes the moment the
game hands its first frame to the window and ends the process there. Runs of every binary and
both measures are interleaved, so a machine that gets busier slows them all alike. Each binary
starts once unmeasured first (warm file cache, fonts and fitted backgrounds cached); every run
shares one scratch cache folder and leaves the player's own alone.

Usage: bench/startup.py [--runs N] [BINARY ...]     (default: build/zanto)
"""

import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

BENCH = Path(__file__).resolve().parent
# The libraries of the floor: those the game opens its window, draws, plays and speaks through.
FLOOR_LIBRARIES = ["sdl2", "SDL2_mixer", "SDL2_ttf", "SDL2_image", "SDL2_gfx", "speech-dispatcher"]


def build_probe(folder):
    probe = folder / "startup_probe.so"
    subprocess.run(["cc", "-O2", "-shared", "-fPIC", "-o", str(probe),
                    str(BENCH / "startup_probe.c"), "-ldl"], check=True)
    return probe


def build_floor(folder):
    floor = folder / "startup_floor"
    flags = subprocess.run(["pkg-config", "--cflags", "--libs", *FLOOR_LIBRARIES], check=True,
                           capture_output=True, text=True).stdout.split()
    subprocess.run(["cc", "-O2", "-o", str(floor), str(BENCH / "startup_floor.c"),
                    "-Wl,--no-as-needed", *flags], check=True)
    return floor


def first_frame_ms(binary, environment, probe, stamp):
    stamp.unlink(missing_ok=True)
    run_environment = dict(environment, LD_PRELOAD=str(probe), ZANTO_STARTUP_PROBE=str(stamp))
    start = time.monotonic_ns()
    result = subprocess.run([binary], env=run_environment, stdin=subprocess.DEVNULL,
                            stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    if result.returncode != 0 or not stamp.exists():
        sys.exit(f"{binary} showed no frame (status {result.returncode}): "
                 f"{result.stderr.decode(errors='replace')}")
    return (int(stamp.read_text()) - start) / 1e6


def whole_run_ms(command, environment):
    start = time.monotonic_ns()
    result = subprocess.run(command, env=environment, stdin=subprocess.DEVNULL,
                            stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    elapsed = (time.monotonic_ns() - start) / 1e6
    if result.returncode != 0:
        sys.exit(f"{' '.join(command)} failed (status {result.returncode}): "
                 f"{result.stderr.decode(errors='replace')}")
    return elapsed


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--runs", type=int, default=20)
    parser.add_argument("binaries", nargs="*", default=["build/zanto"])
    arguments = parser.parse_args()

    with tempfile.TemporaryDirectory(prefix="zanto-startup-") as scratch:
        folder = Path(scratch)
        probe = build_probe(folder)
        floor = str(build_floor(folder))
        stamp = folder / "first-frame"
        environment = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy",
                           XDG_CACHE_HOME=str(folder / "cache"))
        first_frame = lambda binary: first_frame_ms(binary, environment, probe, stamp)
        # Each case: the program, what is measured, and how.
        cases = [(floor, "first frame", first_frame),
                 (floor, "whole run", lambda binary: whole_run_ms([binary], environment))]
        for binary in arguments.binaries:
            cases += [(binary, "first frame", first_frame),
                      (binary, "--smoke-test",
                       lambda binary: whole_run_ms([binary, "--smoke-test"], environment))]
        times = {(program, name): [] for program, name, _ in cases}
        for program, _, measure in cases:
            measure(program)
        for _ in range(arguments.runs):
            for program, name, measure in cases:
                times[(program, name)].append(measure(program))

    medians = {case: statistics.median(runs) for case, runs in times.items()}
    for (program, name), runs in times.items():
        shown = "floor" if program == floor else program
        print(f"{shown}  {name:13}  min {min(runs):6.1f} ms  "
              f"median {medians[(program, name)]:6.1f} ms  ({len(runs)} runs)")
    for binary in arguments.binaries:
        for name, floor_name in (("first frame", "first frame"), ("--smoke-test", "whole run")):
            ratio = medians[(binary, name)] / medians[(floor, floor_name)]
            print(f"{binary}  {name} / floor's {floor_name}: {ratio:.2f}")


if __name__ == "__main__":
    main()
