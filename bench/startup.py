#!/usr/bin/env python3
"""Start-up time of the game: from exec to the first frame presented in the window, and from exec
to the end of `--smoke-test`, on SDL's dummy drivers.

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


def build_probe(folder):
    probe = folder / "startup_probe.so"
    subprocess.run(["cc", "-O2", "-shared", "-fPIC", "-o", str(probe),
                    str(BENCH / "startup_probe.c"), "-ldl"], check=True)
    return probe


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


def smoke_test_ms(binary, environment):
    start = time.monotonic_ns()
    result = subprocess.run([binary, "--smoke-test"], env=environment, stdin=subprocess.DEVNULL,
                            stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    elapsed = (time.monotonic_ns() - start) / 1e6
    if result.returncode != 0:
        sys.exit(f"{binary} --smoke-test failed (status {result.returncode}): "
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
        stamp = folder / "first-frame"
        environment = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy",
                           XDG_CACHE_HOME=str(folder / "cache"),
                           XDG_CONFIG_HOME=str(folder / "config"))
        measures = {"first frame": lambda binary: first_frame_ms(binary, environment, probe, stamp),
                    "--smoke-test": lambda binary: smoke_test_ms(binary, environment)}
        times = {(binary, name): [] for binary in arguments.binaries for name in measures}
        for binary in arguments.binaries:
            for measure in measures.values():
                measure(binary)
        for _ in range(arguments.runs):
            for binary in arguments.binaries:
                for name, measure in measures.items():
                    times[(binary, name)].append(measure(binary))

    for (binary, name), runs in times.items():
        print(f"{binary}  {name:13}  min {min(runs):6.1f} ms  "
              f"median {statistics.median(runs):6.1f} ms  ({len(runs)} runs)")


if __name__ == "__main__":
    main()
