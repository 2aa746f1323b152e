#!/usr/bin/python3
"""The program's code is laid out in the order of the link order file: the
functions it names first, those a one-file run executes, sit together at the
start of the code, not spread over it.

Usage: link_order_test.py PROGRAM ORDER_FILE"""
import subprocess
import sys

FIRST = 100  # the functions of the order file looked at
SHARE = 0.25  # of the code that they must all sit in, from its start


def main():
    program, order_file = sys.argv[1], sys.argv[2]
    sections = subprocess.run(["readelf", "-SW", program], capture_output=True, text=True, check=True).stdout
    text = [line.split("]", 1)[1].split() for line in sections.splitlines() if " .text " in line]
    start, size = int(text[0][2], 16), int(text[0][4], 16)
    symbols = subprocess.run(["nm", "--defined-only", program], capture_output=True, text=True, check=True).stdout
    where = {}
    for line in symbols.splitlines():
        parts = line.split()
        if len(parts) == 3 and parts[1] in "tTwW":
            where.setdefault(parts[2], int(parts[0], 16))
    # (A chooser's entry in the table of chosen functions, outside the code, is
    # named after the function too.)
    inside = {name for name, at in where.items() if start <= at < start + size}
    first = [name for name in open(order_file, encoding="utf-8").read().split() if name in inside][:FIRST]
    if len(first) < FIRST:
        sys.exit("only %d of the order file's functions are in the program" % len(first))
    far = [name for name in first if where[name] >= start + SHARE * size]
    if far:
        sys.exit("%d of the first %d ordered functions lie past the first %d%% of the code, %s among them"
                 % (len(far), FIRST, SHARE * 100, far[0]))


if __name__ == "__main__":
    main()
