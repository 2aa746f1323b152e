"""sondeur-dump -r --problems --stream against the stream checkers mp3val and mp3check.

Run by bench/peers (and bench/peers --checkers), with Debian's python3:

    checkers.py OUT.md LIBRARY --dump D [--before B] [--rounds N]

LIBRARY is a folder of MP3 files (bench/peers' covered library). Each
command runs once per round, the commands in turns, so that the machine's
load falls on all alike; the median of the rounds is kept, of the wall time
and of the CPU time of the process and its children (wait4). On one core:
sondeur-dump -j 1 and each checker in one process over all the files; on all
the cores: sondeur-dump -j N and each checker through xargs -P N, as many
files to a process as make N processes. cat, the same ways, is what copying
every byte out of the page cache costs alone: the floor of a check that reads
them all, as LAME's music CRC does. B is an earlier build of sondeur-dump:
it runs -r --problems --stream when its --help names --problems, else -r --stream. The files are in the page
cache (read once before). The section between <!-- checkers --> and
<!-- /checkers --> of OUT.md is replaced.
"""
import os
import shlex
import statistics
import subprocess
import sys
import time


def run(argv):
    start = time.perf_counter()
    with open(os.devnull, "wb") as null:
        p = subprocess.Popen(argv, stdout=null, stderr=null)
        _, _, usage = os.wait4(p.pid, 0)
    return time.perf_counter() - start, usage.ru_utime + usage.ru_stime


def shell(cmd):
    return ["/bin/sh", "-c", cmd]


def main():
    args = sys.argv[1:]
    out, library = args[0], args[1]
    dump = args[args.index("--dump") + 1]
    before = args[args.index("--before") + 1] if "--before" in args else None
    rounds = int(args[args.index("--rounds") + 1]) if "--rounds" in args else 7
    cores = os.cpu_count() or 1
    files = sorted(os.path.join(d, f) for d, _, fs in os.walk(library) for f in fs if f.endswith(".mp3"))
    listing = os.path.join(os.path.dirname(os.path.abspath(out)), ".checkers-files")
    with open(listing, "w") as f:
        f.write("\0".join(files) + "\0")
    per = max(1, (len(files) + cores - 1) // cores)
    xargs = f"xargs -0 -n {per} -P {cores} < {shlex.quote(listing)}"
    alone = f"xargs -0 < {shlex.quote(listing)}"  # one process, as long as the line may be
    lib = shlex.quote(library)
    commands = [
        ("one core", "sondeur-dump -r --problems --stream -j 1", f"{dump} -r --problems --stream -j 1 {lib}"),
        ("one core", "mp3val -si", f"{alone} mp3val -si"),
        ("one core", "mp3check -e -a", f"{alone} mp3check -e -a"),
        # Every byte copied out of the page cache and nothing else: the floor of a check that reads them all.
        ("one core", "cat > /dev/null", f"{alone} cat > /dev/null"),
        ("all cores", f"sondeur-dump -r --problems --stream -j {cores}", f"{dump} -r --problems --stream -j {cores} {lib}"),
        ("all cores", f"mp3val -si, xargs -P {cores}", f"{xargs} mp3val -si"),
        ("all cores", f"mp3check -e -a, xargs -P {cores}", f"{xargs} mp3check -e -a"),
        ("all cores", f"cat > /dev/null, xargs -P {cores}", f"{xargs} cat > /dev/null"),
    ]
    if before:
        helps = subprocess.run([before, "--help"], capture_output=True, text=True)
        mode = "-r --problems --stream" if "--problems" in helps.stdout + helps.stderr else "-r --stream"
        commands.insert(1, ("one core", f"the build before, {mode} -j 1", f"{before} {mode} -j 1 {lib}"))
        commands.append(("all cores", f"the build before, {mode} -j {cores}", f"{before} {mode} -j {cores} {lib}"))
    subprocess.run(shell(f"{xargs} cat > /dev/null"), check=True)
    load_before = open("/proc/loadavg").read().split()[:3]
    stamp = time.strftime("%Y-%m-%d %H:%M UTC", time.gmtime())
    walls = {c[1]: [] for c in commands}
    cpus = {c[1]: [] for c in commands}
    for _ in range(rounds):
        for _, name, cmd in commands:
            w, c = run(shell(cmd))
            walls[name].append(w)
            cpus[name].append(c)
    load_after = open("/proc/loadavg").read().split()[:3]
    os.remove(listing)
    size = sum(os.path.getsize(f) for f in files) / len(files) / 1e6
    lines = ["<!-- checkers -->", "## Stream checkers: the covered library, every frame walked", "",
             f"Measured by `bench/checkers.py` (from `bench/peers --checkers`) on {stamp}, {cores} cores, load average "
             f"before: {' '.join(load_before)}, after: {' '.join(load_after)}. {len(files)} files of {size:.2f} MB on "
             f"average in the page cache; the median of {rounds} rounds, the commands in turns. CPU is user and "
             "system time of the process and its children.", ""]
    goals = []
    for group in ("one core", "all cores"):
        rows = [c for c in commands if c[0] == group]
        ref = statistics.median(walls[[r for r in rows if r[1].startswith("mp3val")][0][1]])
        lines += [f"### {group.capitalize()}", "", "| command | wall (median) | CPU (median) | files/s | wall / mp3val's |",
                  "| --- | ---: | ---: | ---: | ---: |"]
        for _, name, _ in rows:
            w, c = statistics.median(walls[name]), statistics.median(cpus[name])
            lines.append(f"| {name} | {w * 1000:.0f} ms | {c * 1000:.0f} ms | {len(files) / w:.0f} | {w / ref:.2f} |")
        lines.append("")
        ours = statistics.median(walls[rows[0][1]])
        r = ours / ref
        goals.append(f"- {group}: sondeur-dump takes {r:.2f} of mp3val's time (goal at most 0.8): "
                     + ("met." if r <= 0.8 else "**not met**."))
    lines += ["Goals:", ""] + goals + ["", "Commands (the files' list in `.checkers-files`, NUL-separated):", ""]
    lines += [f"    {cmd}" for _, _, cmd in commands] + ["", "<!-- /checkers -->"]
    section = "\n".join(lines) + "\n"
    text = open(out).read() if os.path.exists(out) else ""
    if "<!-- checkers -->" in text and "<!-- /checkers -->" in text:
        a = text.index("<!-- checkers -->")
        b = text.index("<!-- /checkers -->") + len("<!-- /checkers -->\n")
        text = text[:a] + section + text[b:]
    else:
        text += "\n" + section
    open(out, "w").write(text)
    print(section)


main()
