#!/usr/bin/env python3
"""The seeded sets of numbers of 65 to 128 bits, and how they are timed.

    bench/wide_sets.py measure --fenjie PATH --data DIR [--runs N] [--count K]
                       [--cpu C] [--gp] [--factor PATH] [--cap S] [SET...]

The one place that writes these sets: bench/compare_wide (a quick table on
the terminal) and bench/compare (its `wide` workload, through `measure`)
both take them from here.  SETs (default all): balanced70 balanced80
balanced96 balanced112 balanced128 (products of two primes of half the
bits each), uniform80 uniform128 (uniform numbers of exactly that many
bits), prime96 prime128.  Each set holds K numbers (default 20; uniform
and primes 10 K), written by gp from a fixed seed, so that the same K
gives the same numbers on every machine.

`measure` writes DIR/SET.txt and, N rounds (default 3), each program once
a round pinned to core C (default 2), the programs taking turns:

  - fenjie: `fenjie -` on the file, the process's user + system CPU time;
  - gp (with --gp): gp's own getabstime() around a loop of factor() over
    the same numbers, so that its start-up (tens of milliseconds) is not
    counted against it;
  - factor (with --factor PATH, the newest coreutils factor): `PATH < file`,
    user + system CPU time, stopped after S seconds of wall time (--cap,
    default 60).  A run that was stopped is recorded as capped and not
    tried again in the later rounds, so that a set factor needs hours for
    costs S seconds once.

It appends to DIR/wide.csv, one row a run: set,numbers,program,round,
seconds,capped (capped: 1 when the run was stopped at S seconds, its
seconds then the cap).  bench/write_page reads that file.
"""

import argparse
import os
import signal
import subprocess
import sys
import time

SETS = {
    "balanced70": ("b", 70), "balanced80": ("b", 80), "balanced96": ("b", 96),
    "balanced112": ("b", 112), "balanced128": ("b", 128),
    "uniform80": ("u", 80), "uniform128": ("u", 128),
    "prime96": ("p", 96), "prime128": ("p", 128),
}


def set_size(name, count):
    """How many numbers set NAME holds for COUNT: COUNT balanced products,
    ten times as many uniform numbers or primes (each far cheaper)."""
    return count if SETS[name][0] == "b" else 10 * count


def write_set(name, count, path):
    """Writes set NAME of set_size(NAME, COUNT) numbers to PATH, one a line;
    returns how many."""
    kind, bits = SETS[name]
    k = set_size(name, count)
    half = bits // 2
    make = {
        "b": f"randomprime([2^({half}-1),2^{half}-1])*randomprime([2^({bits - half}-1),2^{bits - half}-1])",
        "u": f"random([2^({bits}-1),2^{bits}-1])",
        "p": f"randomprime([2^({bits}-1),2^{bits}-1])",
    }[kind]
    script = f'setrand({bits * 7 + ord(kind)});for(i=1,{k},print({make}))\nquit\n'
    out = subprocess.run(["gp", "-q", "-f"], input=script, capture_output=True, text=True,
                         check=True).stdout
    with open(path, "w") as f:
        f.write(out)
    return k


def pinned(argv, cpu):
    return (["taskset", "-c", str(cpu)] if cpu is not None else []) + argv


def cpu_of(argv, stdin_path, cpu, cap=None):
    """(user + system CPU seconds, capped) of ARGV < STDIN_PATH > /dev/null,
    pinned to CPU; stopped after CAP seconds of wall time when CAP is given.
    A run that fails, other than by being stopped, ends the program.
    The program inherits this process's pinning rather than running under
    taskset, whose own start its CPU time would otherwise count against
    the program."""
    was = os.sched_getaffinity(0)
    if cpu is not None:
        os.sched_setaffinity(0, {cpu})
    try:
        with open(stdin_path) as inp:
            p = subprocess.Popen(argv, stdin=inp, stdout=subprocess.DEVNULL)
    finally:
        os.sched_setaffinity(0, was)
    deadline = None if cap is None else time.monotonic() + cap
    capped = False
    while True:
        pid, status, usage = os.wait4(p.pid, os.WNOHANG if deadline else 0)
        if pid:
            break
        if time.monotonic() >= deadline:
            p.send_signal(signal.SIGKILL)
            _, status, usage = os.wait4(p.pid, 0)
            capped = True
            break
        time.sleep(0.01)
    if not capped and status != 0:
        sys.exit(f"{argv[0]} failed on {stdin_path}")
    return usage.ru_utime + usage.ru_stime, capped


def gp_seconds(path, cpu):
    """gp's own time for factor() of every number of PATH, its start-up left out."""
    script = (f'L=readvec("{path}");t=getabstime();'
              'for(i=1,#L,factor(L[i]));print(getabstime()-t)\nquit\n')
    out = subprocess.run(pinned(["gp", "-q", "-f", "--default", "parisize=64000000"], cpu),
                         input=script, capture_output=True, text=True, check=True).stdout
    return int(out.split()[-1]) / 1000.0


def measure(a):
    os.makedirs(a.data, exist_ok=True)
    table = os.path.join(a.data, "wide.csv")
    if not os.path.exists(table):
        with open(table, "w") as f:
            f.write("set,numbers,program,round,seconds,capped\n")
    for name in a.sets:
        path = os.path.join(a.data, name + ".txt")
        k = write_set(name, a.count, path)
        print(f"wide_sets: {name}, {k} numbers", file=sys.stderr, flush=True)
        factor_capped = False
        for r in range(1, a.runs + 1):
            rows = [("fenjie", *cpu_of([a.fenjie, "-"], path, a.cpu))]
            if a.gp:
                rows.append(("gp", gp_seconds(path, a.cpu), False))
            if a.factor and not factor_capped:
                t, factor_capped = cpu_of([a.factor], path, a.cpu, a.cap)
                rows.append(("factor", a.cap if factor_capped else t, factor_capped))
            with open(table, "a") as f:
                for prog, t, capped in rows:
                    f.write(f"{name},{k},{prog},{r},{t:.6f},{int(capped)}\n")


def main():
    ap = argparse.ArgumentParser(description="the seeded sets of 65 to 128 bits")
    sub = ap.add_subparsers(dest="command", required=True)
    m = sub.add_parser("measure")
    m.add_argument("--fenjie", required=True)
    m.add_argument("--data", required=True)
    m.add_argument("--runs", type=int, default=3)
    m.add_argument("--count", type=int, default=20)
    m.add_argument("--cpu", type=int, default=2)
    m.add_argument("--gp", action="store_true")
    m.add_argument("--factor")
    m.add_argument("--cap", type=float, default=60.0)
    m.add_argument("sets", nargs="*", default=list(SETS))
    a = ap.parse_args()
    for name in a.sets:
        if name not in SETS:
            sys.exit(f"wide_sets: no set {name} (sets: {' '.join(SETS)})")
    measure(a)


if __name__ == "__main__":
    main()
