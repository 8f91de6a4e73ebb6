#!/usr/bin/env python3
# How closely --conferir names what was done to a CTB.TXT, past what its windows hold: on a
# generated medium tree (its own, in a temporary directory), writes CTB.TXT, then N times takes
# blocks of 3,000 to 30,000 lines and deletes, inserts (a block from elsewhere in the file),
# repeats (right after itself) or moves one, runs `ctbgen --conferir --sem-sha256` and reads its
# "linhas que diferem". Prints each case, then by kind the median and the largest ratio of lines
# named to lines altered (a moved block is its lines deleted and inserted: 2 at best) and how many
# came out exact.
#
#   bench/conferir_alteracoes.py [BUILD_DIR] [SEED] [N] [CPUS]
#
# Defaults: build, seed 2, 30 cases, processors 2,3.
import collections
import random
import re
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

build = Path(sys.argv[1] if len(sys.argv) > 1 else "build")
seed = int(sys.argv[2]) if len(sys.argv) > 2 else 2
cases = int(sys.argv[3]) if len(sys.argv) > 3 else 30
cpus = sys.argv[4] if len(sys.argv) > 4 else "2,3"
ctbgen = build / "cli" / "ctbgen"
make_tree = build / "bench" / "make_legacy_tree"

work = Path(tempfile.mkdtemp(prefix="conferir-alteracoes-"))
try:
    tree, reports = work / "tree", work / "relatorios"
    reports.mkdir()
    subprocess.run([str(make_tree), str(tree), "--scale", "medium", "--seed", "7"], check=True, capture_output=True)
    subprocess.run([str(ctbgen), str(tree)], check=True, capture_output=True)
    lines = (tree / "CTB.TXT").read_bytes().split(b"\r\n")[:-1]
    rng = random.Random(seed)
    ratios = collections.defaultdict(list)
    for _ in range(cases):
        kind = rng.choice(["apagado", "inserido", "repetido", "movido"])
        n = rng.choice([3000, 9000, 15000, 30000])
        at = rng.randrange(1, len(lines) - n)
        altered = lines[:]
        if kind == "apagado":
            del altered[at:at + n]
        elif kind == "inserido":
            source = rng.randrange(1, len(lines) - n)
            altered[at:at] = lines[source:source + n]
        elif kind == "repetido":
            altered[at + n:at + n] = lines[at:at + n]
        else:
            block = altered[at:at + n]
            del altered[at:at + n]
            to = rng.randrange(1, len(altered))
            altered[to:to] = block
        (tree / "CTB.TXT").write_bytes(b"".join(line + b"\r\n" for line in altered))
        run = subprocess.run(["taskset", "-c", cpus, str(ctbgen), "--conferir", "--sem-sha256", "--relatorio",
                              str(reports), str(tree)], capture_output=True)
        found = re.search(r"linhas que diferem: (\d+)", run.stdout.decode("utf-8", "replace"))
        named = int(found.group(1)) if found else -1
        ratios[kind].append(named / n)
        print(f"{kind:9} {n:6} linhas na linha {at:6}: saída {run.returncode}, linhas que diferem {named}", flush=True)
    print()
    for kind, values in sorted(ratios.items()):
        values.sort()
        exact = sum(1 for v in values if abs(v - (2 if kind == "movido" else 1)) < 0.01)
        print(f"{kind:9} {len(values):3} casos: mediana {values[len(values) // 2]:.2f}, "
              f"maior {values[-1]:.2f}, exatos {exact}")
finally:
    shutil.rmtree(work)
