#!/usr/bin/env python3
"""Start-up time of the game: from exec to the first frame presented in the window, and from exec
to the end of `--smoke-test`, on SDL's dummy drivers, each beside the same measure of the floor.

The floor is startup_floor.c: a program linked with the game's libraries that opens the window and
presents one frame, nothing more. Its first frame is set against the game's, and its whole run
against the game's `--smoke-test`; the ratios of the medians are printed last.

The first frame is seen by startup_probe.c, preloaded into the game: it notes the moment the
game hands its first frame to the window and ends the process there. Runs of every program and
both measures are interleaved, so a machine that gets busier slows them all alike; the processor
time of each run (all its threads, user and system) is shown beside the time it took. Each
binary starts once unmeasured first (warm file cache, fonts and fitted backgrounds cached), and
keeps a scratch cache folder of its own, so that binaries with different data folders do not
replace each other's fitted backgrounds; the player's own cache is left alone.

Usage: bench/startup.py [--runs N] [BINARY ...]     (default: build/zanto)
"""

import argparse
import os
import resource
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


def children_cpu_ms():
    used = resource.getrusage(resource.RUSAGE_CHILDREN)
    return (used.ru_utime + used.ru_stime) * 1e3


def timed_run(command, environment):
    """Runs a program to its end: its exit status, error stream, end time, and processor time."""
    cpu_before = children_cpu_ms()
    result = subprocess.run(command, env=environment, stdin=subprocess.DEVNULL,
                            stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    return result, time.monotonic_ns(), children_cpu_ms() - cpu_before


def first_frame(binary, environment, probe, stamp):
    stamp.unlink(missing_ok=True)
    run_environment = dict(environment, LD_PRELOAD=str(probe), ZANTO_STARTUP_PROBE=str(stamp))
    start = time.monotonic_ns()
    result, _, cpu_ms = timed_run([binary], run_environment)
    if result.returncode != 0 or not stamp.exists():
        sys.exit(f"{binary} showed no frame (status {result.returncode}): "
                 f"{result.stderr.decode(errors='replace')}")
    return (int(stamp.read_text()) - start) / 1e6, cpu_ms


def whole_run(command, environment):
    start = time.monotonic_ns()
    result, end, cpu_ms = timed_run(command, environment)
    if result.returncode != 0:
        sys.exit(f"{' '.join(command)} failed (status {result.returncode}): "
                 f"{result.stderr.decode(errors='replace')}")
    return (end - start) / 1e6, cpu_ms


def cases_of(program, is_floor, environment, probe, stamp):
    """The two measures of a program: (program, name, measure) each."""
    shown_first = lambda: first_frame(program, environment, probe, stamp)
    command = [program] if is_floor else [program, "--smoke-test"]
    return [(program, "first frame", shown_first),
            (program, "whole run" if is_floor else "--smoke-test",
             lambda: whole_run(command, environment))]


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
                           XDG_CONFIG_HOME=str(folder / "config"))
        cases = cases_of(floor, True, environment, probe, stamp)
        for index, binary in enumerate(arguments.binaries):
            own = dict(environment, XDG_CACHE_HOME=str(folder / f"cache-{index}"))
            cases += cases_of(binary, False, own, probe, stamp)
        times = {(program, name): [] for program, name, _ in cases}
        for _, _, measure in cases:
            measure()
        for _ in range(arguments.runs):
            for program, name, measure in cases:
                times[(program, name)].append(measure())

    medians = {}
    for (program, name), runs in times.items():
        wall = [run[0] for run in runs]
        cpu = [run[1] for run in runs]
        medians[(program, name)] = (statistics.median(wall), statistics.median(cpu))
        shown = "floor" if program == floor else program
        print(f"{shown}  {name:13}  min {min(wall):6.1f} ms  median {statistics.median(wall):6.1f} ms"
              f"  processor median {statistics.median(cpu):6.1f} ms  ({len(runs)} runs)")
    for binary in arguments.binaries:
        for name, floor_name in (("first frame", "first frame"), ("--smoke-test", "whole run")):
            game, base = medians[(binary, name)], medians[(floor, floor_name)]
            print(f"{binary}  {name} / floor's {floor_name}: {game[0] / base[0]:.2f} "
                  f"(processor time {game[1] / base[1]:.2f})")


if __name__ == "__main__":
    main()
