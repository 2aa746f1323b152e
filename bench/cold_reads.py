"""What each tool makes the storage read per file, the file out of the page cache.

Run by bench/peers --cold, with Debian's python3:

    cold_reads.py OUT.md SETS... -- NAME=COMMAND... --dump D [--before B] [--stream-file F]
                  [--one-file F] [--json-library DIR]

Each set is a folder of files. For each tool and each set, every file is
emptied from the page cache on its own (posix_fadvise DONTNEED, checked with
fincore: no page of it left) and the tool is run on it alone, once; the
kernel's count of the bytes that the process had the storage read
(read_bytes of /proc/PID/io, read while the process is a zombie) and of those
it asked of read and pread (rchar) are kept. The tool is run once on another
file first, so that its own program and libraries are in the cache. Then the
same runs with the files in the cache. The machine's cache as a whole is
never dropped. Then, with --stream-file, `--stream` on a cold file against
cat; with --one-file, the whole process on one file in the cache; with
--json-library, the CPU of --json against the text report over a folder.
The first of the tools is sondeur-dump; B is an earlier build of it.
"""
import json
import os
import statistics
import subprocess
import sys
import time

DEVNULL = os.open(os.devnull, os.O_RDWR)


def evict(path):
    fd = os.open(path, os.O_RDONLY)
    try:
        os.fdatasync(fd)
        os.posix_fadvise(fd, 0, 0, os.POSIX_FADV_DONTNEED)
    finally:
        os.close(fd)


def resident(paths):
    """Bytes of the files in the page cache, by fincore."""
    out = subprocess.run(["fincore", "--bytes", "--noheadings", "--raw", "-o", "RES", *paths],
                         capture_output=True, text=True, check=True).stdout
    return sum(int(x) for x in out.split())


def run(argv):
    """Runs argv, output dropped; returns (read_bytes, rchar, wall seconds, cpu seconds)."""
    start = time.perf_counter()
    pid = os.fork()
    if pid == 0:
        try:
            os.dup2(DEVNULL, 0)
            os.dup2(DEVNULL, 1)
            os.dup2(DEVNULL, 2)
            os.execvp(argv[0], argv)
        finally:
            os._exit(127)
    os.waitid(os.P_PID, pid, os.WEXITED | os.WNOWAIT)
    wall = time.perf_counter() - start
    io = {}
    with open(f"/proc/{pid}/io") as f:
        for line in f:
            k, v = line.split(":")
            io[k] = int(v)
    _, _, usage = os.wait4(pid, 0)
    return io["read_bytes"], io["rchar"], wall, usage.ru_utime + usage.ru_stime


def kb(n):
    return f"{n / 1000:.1f} kB" if n < 10**6 else f"{n / 10**6:.2f} MB"


def measure_sets(sets, tools):
    """{(set, tool): dict of per-file lists}"""
    figures = {}
    for s in sets:
        files = sorted(os.path.join(s, f) for f in os.listdir(s))
        for name, cmd in tools:
            run(cmd + [files[-1]])  # the tool's own files into the cache
            cold = {"storage": [], "asked": [], "wall": []}
            for f in files:
                evict(f)
            left = resident(files)
            if left:
                raise SystemExit(f"{s}: {left} bytes still in the page cache after DONTNEED")
            for f in files:
                rb, rc, wall, _ = run(cmd + [f])
                cold["storage"].append(rb)
                cold["asked"].append(rc)
                cold["wall"].append(wall)
            warm = {"storage": [], "asked": [], "wall": [], "cpu": []}
            for f in files:
                rb, rc, wall, cpu = run(cmd + [f])
                warm["storage"].append(rb)
                warm["asked"].append(rc)
                warm["wall"].append(wall)
                warm["cpu"].append(cpu)
            figures[(s, name)] = {"cold": cold, "warm": warm, "count": len(files),
                                  "size": statistics.mean(os.path.getsize(f) for f in files)}
            print(f"cold: {os.path.basename(s)} {name}: storage {kb(statistics.mean(cold['storage']))}/file",
                  file=sys.stderr)
    return figures


def main():
    args = sys.argv[1:]
    out = args.pop(0)
    sep = args.index("--")
    sets, rest = args[:sep], args[sep + 1:]
    tools, opts = [], {}
    while rest:
        a = rest.pop(0)
        if a.startswith("--"):
            opts[a[2:]] = rest.pop(0)
        else:
            name, cmd = a.split("=", 1)
            tools.append((name, cmd.split()))
    load_before = open("/proc/loadavg").read().split()[:3]
    figures = measure_sets(sets, tools)

    lines = ["<!-- cold -->", "## Storage reads, the files out of the page cache", "",
             f"Measured by `bench/peers --cold` on {time.strftime('%Y-%m-%d %H:%M UTC', time.gmtime())}, "
             f"{os.cpu_count()} cores, load average before: {' '.join(load_before)}. Each file is emptied from "
             "the page cache on its own (`posix_fadvise(POSIX_FADV_DONTNEED)`, checked with `fincore`: none of "
             "its pages left), then each tool runs on it alone, one process per file. *Storage* is what the "
             "kernel had the storage read for the process (`read_bytes` of `/proc/PID/io`), *asked* what the "
             "process asked of read and pread (`rchar`, its program's own files included: ld.so's reads of the "
             "libraries, a Python's modules); means over the files of each set. Warm: the same runs again with "
             "the files in the cache.", ""]
    baseline_asked = {}
    for name, cmd in tools:
        _, rc, _, _ = run(cmd + ["/nonexistent/none.mp3"])
        baseline_asked[name] = rc
    for s in sets:
        first = figures[(s, tools[0][0])]
        lines += [f"### {os.path.basename(s)}: {first['count']} files of {kb(first['size'])} on average", "",
                  "| tool | storage, cold | storage / sondeur-dump's | asked, cold | asked less a run on no file "
                  "| wall, cold (median) | wall, warm (median) | CPU, warm (median) |",
                  "| --- | ---: | ---: | ---: | ---: | ---: | ---: | ---: |"]
        ours = statistics.mean(figures[(s, tools[0][0])]["cold"]["storage"]) or 1
        for name, _ in tools:
            f = figures[(s, name)]
            c, w = f["cold"], f["warm"]
            st = statistics.mean(c["storage"])
            asked = statistics.mean(c["asked"])
            lines.append(f"| {name} | {kb(st)} | {st / ours:.1f} | {kb(asked)} | "
                         f"{kb(max(asked - baseline_asked[name], 0))} | {statistics.median(c['wall']) * 1000:.1f} ms | "
                         f"{statistics.median(w['wall']) * 1000:.1f} ms | {statistics.median(w['cpu']) * 1000:.1f} ms |")
        own = max(statistics.mean(figures[(s, tools[0][0])]["cold"]["asked"]) - baseline_asked[tools[0][0]], 1)
        peers = [(statistics.mean(figures[(s, n)]["cold"]["storage"]), n) for n, _ in tools
                 if not n.startswith("sondeur-dump")]
        fewest, who = min(peers)
        lines += ["", f"Goals: the storage read {ours / own:.2f} times what sondeur-dump asks for (goal at most 1.5): "
                  f"{'met' if ours <= 1.5 * own else '**not met**'}; the fewest of the peers is {who}, {kb(fewest)} "
                  f"(goal: no more than that): {'met' if ours <= fewest else '**not met**'}.", ""]

    if "stream-file" in opts:
        big, dump = opts["stream-file"], opts["dump"]
        runs = 7
        cmds = [("cat", ["cat", big])]
        cmds.append(("sondeur-dump --stream", [dump, "--stream", big]))
        if "before" in opts:
            cmds.append(("sondeur-dump --stream, the build before", [opts["before"], "--stream", big]))
        walls = {n: [] for n, _ in cmds}
        stored = {n: [] for n, _ in cmds}
        for _ in range(runs):
            for n, cmd in cmds:
                evict(big)
                if resident([big]):
                    raise SystemExit(f"{big} still in the page cache after DONTNEED")
                rb, _, wall, _ = run(cmd)
                walls[n].append(wall)
                stored[n].append(rb)
        size = os.path.getsize(big)
        lines += [f"### `--stream` on a cold file of {kb(size)} (MPEG frames only), against `cat`", "",
                  f"Median of {runs} runs, the file emptied from the cache before each.", "",
                  "| command | wall (median) | MB/s | storage read | time / cat's |", "| --- | ---: | ---: | ---: | ---: |"]
        cat = statistics.median(walls["cat"])
        for n, _ in cmds:
            m = statistics.median(walls[n])
            lines.append(f"| {n} | {m * 1000:.0f} ms | {size / m / 1e6:.0f} | {kb(statistics.median(stored[n]))} | "
                         f"{m / cat:.2f} |")
        ratio = statistics.median(walls["sondeur-dump --stream"]) / cat
        lines += ["", f"Goal: at most 1.10 times cat's time: {ratio:.2f}, {'met' if ratio <= 1.10 else '**not met**'}.", ""]

    if "one-file" in opts:
        one = opts["one-file"]
        cmds = [("sondeur-dump", f"{opts['dump']} {one}")]
        if "before" in opts:
            cmds.append(("sondeur-dump, the build before", f"{opts['before']} {one}"))
        cmds.append(("/bin/true (the cost of a process)", "/bin/true"))
        times = {n: [] for n, _ in cmds}
        rounds = 5
        for r in range(rounds):  # hyperfine's rounds in turns, against the machine's drift
            export = os.path.join(os.path.dirname(os.path.abspath(out)), f".one-file-{os.getpid()}.json")
            argv = ["hyperfine", "-N", "--warmup", "20", "--runs", "100", "--export-json", export]
            for n, c in cmds:
                argv += ["-n", n, c]
            subprocess.run(argv, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
            for res in json.load(open(export))["results"]:
                times[res["command"]] += res["times"]
            os.unlink(export)
        lines += [f"### One file without a cover, in the cache ({os.path.basename(one)}, {kb(os.path.getsize(one))})",
                  "", f"Whole process, by hyperfine (-N), {rounds} rounds of 100 runs of each in turns.", "",
                  "| command | wall (median) | wall (fastest) |", "| --- | ---: | ---: |"]
        for n, _ in cmds:
            lines.append(f"| {n} | {statistics.median(times[n]) * 1000:.2f} ms | {min(times[n]) * 1000:.2f} ms |")
        if "before" in opts:
            now, then = (statistics.median(times[n]) for n in ["sondeur-dump", "sondeur-dump, the build before"])
            lines += ["", f"Goal: at least 15 % less than the build before: {100 * (1 - now / then):.1f} % less, "
                      f"{'met' if now <= 0.85 * then else '**not met**'}."]
        lines.append("")

    if "json-library" in opts:
        lib = opts["json-library"]
        count = sum(len(f) for _, _, f in os.walk(lib))
        builds = [("sondeur-dump", opts["dump"])]
        if "before" in opts:
            builds.append(("the build before", opts["before"]))
        cmds = []
        for b, d in builds:
            cmds += [(f"{b}, text", [d, "-r", "-j1", lib]), (f"{b}, --json", [d, "-r", "-j1", "--json", lib])]
        cpu = {n: [] for n, _ in cmds}
        run(cmds[0][1])  # the files into the cache
        for _ in range(11):
            for n, cmd in cmds:
                cpu[n].append(run(cmd)[3])
        lines += [f"### `--json` against the text report, {count} small files", "",
                  "CPU of the process (user and system), `-r -j1`, output to /dev/null, files in the cache; median "
                  "of 11 runs taken in turns. The JSON carries the facts' members (summary, fields, problems) "
                  "where the build has them.", "",
                  "| build, report | CPU (median) | per file | --json / text |", "| --- | ---: | ---: | ---: |"]
        for b, _ in builds:
            text = statistics.median(cpu[f"{b}, text"])
            for kind in ["text", "--json"]:
                m = statistics.median(cpu[f"{b}, {kind}"])
                lines.append(f"| {b}, {kind} | {m * 1000:.0f} ms | {m / count * 1e6:.1f} µs | {m / text:.2f} |")
        ratio = statistics.median(cpu["sondeur-dump, --json"]) / statistics.median(cpu["sondeur-dump, text"])
        lines += ["", f"Goal with the facts: at most 1.3 times the text report's CPU: {ratio:.2f}, "
                  f"{'met' if ratio <= 1.3 else '**not met**'}.", ""]
    lines.append(f"Load average after: {' '.join(open('/proc/loadavg').read().split()[:3])}.")
    lines.append("")
    lines.append("<!-- /cold -->")
    section = "\n".join(lines)

    mark = "<!-- notes: kept by bench/peers -->"
    old = open(out).read() if os.path.exists(out) else ""
    start, end = "<!-- cold -->", "<!-- /cold -->"
    if start in old and end in old:
        new = old[:old.index(start)] + section + old[old.index(end) + len(end):]
    else:
        if mark not in old:
            old = old.rstrip("\n") + "\n\n" + mark + "\n"
        new = old.rstrip("\n") + "\n\n" + section + "\n"
    open(out, "w").write(new)


if __name__ == "__main__":
    main()
