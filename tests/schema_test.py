#!/usr/bin/python3
"""Every JSON report of the test files validates against docs/facts.schema.json:
the real files, the fuzzers' regressions and hostile files made here, with and
without --stream, alone and in a session.

Usage: schema_test.py SONDEUR_DUMP SCHEMA FOLDER..."""
import json
import os
import subprocess
import sys
import tempfile

import jsonschema


def hostile(folder):
    """Files that no encoder writes: tables of chapters gone wrong, cut frames,
    ASF values of no type, cut values, chains of tiny objects."""
    def frame(fid, body):
        return fid.encode() + len(body).to_bytes(4, "big") + b"\0\0" + body

    def chap(eid, start, end, sub=b""):
        return eid.encode() + b"\0" + start.to_bytes(4, "big") + end.to_bytes(4, "big") + b"\xff" * 8 + sub

    def tag(frames):
        size = len(frames)
        ss = bytes([(size >> 21) & 0x7F, (size >> 14) & 0x7F, (size >> 7) & 0x7F, size & 0x7F])
        return b"ID3\3\0\0" + ss + frames

    audio = (b"\xff\xfb\x90\x64" + b"\0" * 413) * 5
    files = {
        "cycle.mp3": tag(frame("CTOC", b"t\0\3\2u\0t\0") + frame("CTOC", b"u\0\1\1t\0") +
                         frame("CHAP", chap("a", 9, 1))) + audio,
        "sub-past-end.mp3": tag(frame("CHAP", chap("a", 0, 5, b"TIT2\0\0\xff\xff\0\0\0x"))) + audio,
        "unknown-encoding.mp3": tag(frame("TIT2", b"\x09abc") + frame("COMM", b"\x01") + frame("SYLT", b"\0fra\2\1d\0x")),
        "huge-counter.mp3": tag(frame("PCNT", b"\xff" * 12) + frame("POPM", b"a\0\1" + b"\xff" * 9)) + audio,
        "frame-size-past-2g.mp3": tag(b"TIT2\xff\xff\xff\xfb\0\0\0abc" + frame("TPE1", b"\0x")) + audio,
        "cut-xing.mp3": b"\xff\xfb\x90\x64" + b"\0" * 32 + b"Xing\0\0\0\x0f\0\0",
    }
    def guid(text):
        return bytes.fromhex(text)

    def obj(g, body, size=None):
        return guid(g) + (24 + len(body) if size is None else size).to_bytes(8, "little") + body

    def asf(objects, after=b""):
        return obj("3026B2758E66CF11A6D900AA0062CE6C", b"\0\0\0\0\1\2" + objects, 30 + len(objects)) + after

    def descriptor(name, kind, value):
        n = (name + "\0").encode("utf-16-le")
        return len(n).to_bytes(2, "little") + n + kind.to_bytes(2, "little") + len(value).to_bytes(2, "little") + value

    def ecd(descriptors):
        return obj("40A4D0D207E3D21197F000A0C95EA850", len(descriptors).to_bytes(2, "little") + b"".join(descriptors))

    odd = [descriptor("T", 9, b"\1\2"), descriptor("D", 3, b"\7\0"), descriptor("Q", 4, b"\1" * 9),
           descriptor("S", 0, b"A\0B")]
    audio = guid("409E69F84D5BCF11A8FD00805F5C442B")
    files.update({
        "odd-values.wma": asf(ecd(odd)),
        "value-past-file.wma": asf(ecd([descriptor("X", 1, b"\1\2")]))[:-1],
        "tiny-objects.wma": asf(obj("00112233445566778899AABBCCDDEEFF", b""), (8).to_bytes(8, "little") * 3000),
        "short-stream.wmv": asf(obj("9107DCB7B7A9CF118EE600C00C205365", audio + b"\0" * 10)),
        "zero-object.wma": asf(obj("00112233445566778899AABBCCDDEEFF", b"\0" * 8, 0)),
    })
    paths = []
    for name, data in files.items():
        path = os.path.join(folder, name)
        with open(path, "wb") as f:
            f.write(data)
        paths.append(path)
    return paths


def main():
    dump, schema_path, folders = sys.argv[1], sys.argv[2], sys.argv[3:]
    with open(schema_path, encoding="utf-8") as f:
        schema = json.load(f)
    jsonschema.Draft202012Validator.check_schema(schema)
    validator = jsonschema.Draft202012Validator(schema)
    files = []
    for folder in folders:
        for root, _, names in os.walk(folder):
            files += [os.path.join(root, n) for n in sorted(names)]
    failures = 0
    reports = 0
    with tempfile.TemporaryDirectory() as tmp:
        files += hostile(tmp)
        for options in (["--json"], ["--json", "--stream"], ["--json", "--session"], ["--json", "--decode"]):
            out = subprocess.run([dump, *options, *files], capture_output=True).stdout
            for line in out.decode("utf-8").splitlines():
                reports += 1
                report = json.loads(line)
                for error in validator.iter_errors(report):
                    failures += 1
                    print(f"{report['path']} {' '.join(options)}: {error.json_path}: {error.message}")
    print(f"{reports} reports, {failures} failures")
    if reports < len(files) * 4 or failures:
        sys.exit(1)


if __name__ == "__main__":
    main()
