#!/usr/bin/python3
"""The schema refuses a wrong type anywhere: real reports of the test files,
each valid, mutated one member at a time (a table of wrong values), must each
fail docs/facts.schema.json. A path that no report holds fails the test too,
so that the table keeps testing what the reports hold.

Usage: schema_refusal_test.py SONDEUR_DUMP SCHEMA DATA_FOLDER"""
import copy
import json
import os
import re
import subprocess
import sys
import tempfile

import jsonschema

# (path, wrong value). A path is members and items: "a.b[0]", "frames[kind=chapter]" (the first item whose
# member has that value), "frames[*kind=text]" (the same, searched in every report's depth).
WRONG = [
    # The first frame header.
    ("fields.mpeg.bitrate_kbps", "128"), ("fields.mpeg.bitrate_kbps", -128), ("fields.mpeg.layer", 4),
    ("fields.mpeg.version", "MPEG-3"), ("fields.mpeg.padding", 2), ("fields.mpeg.crc_protected", 1),
    ("fields.mpeg.header", "FFFB90"), ("fields.mpeg.sample_rate_hz", 44000), ("fields.mpeg.channels", 3),
    ("fields.mpeg.frame_length", -1), ("fields.mpeg.emphasis", 0), ("fields.mpeg.bitrate_index", 16),
    ("fields.mpeg.size", "4"), ("fields.mpeg.offset", -1), ("fields.mpeg.unknown_member", 1),
    # Xing, Info and LAME.
    ("fields.xing.frames", "40"), ("fields.xing.frames", -1), ("fields.xing.bytes", 1.5), ("fields.xing.toc", "yes"),
    ("fields.xing.key", "XING"), ("fields.xing.quality", [1]), ("fields.xing.flags", -1),
    ("fields.lame.encoder", 3), ("fields.lame.encoder", "LAME3.100 and more"), ("fields.lame.encoder_delay", -1),
    ("fields.lame.encoder_padding", 5000), ("fields.lame.tag_crc_ok", "true"), ("fields.lame.peak", -0.5),
    ("fields.lame.vbr_method", 16), ("fields.lame.lowpass_hz", 17050), ("fields.lame.music_crc", 70000),
    ("fields.lame.mp3_gain", 200), ("fields.lame.preset", "V2"), ("fields.lame.track_gain_db", "-6.5"),
    ("fields.lame.bitrate_kbps", 256), ("fields.lame.music_crc_ok", 0), ("fields.lame.vbr_method_name", "VBR new"),
    # ID3v2 tags and frames.
    ("fields.id3v2[0].version", "4"), ("fields.id3v2[0].tag_size", -1), ("fields.id3v2[0].footer", "no"),
    ("fields.id3v2[0].frames[0].size", -5), ("fields.id3v2[0].frames[0].flags", 70000),
    ("fields.id3v2[0].frames[0].kind", "texte"), ("fields.id3v2[0].frames[0].extra", True),
    ("fields.id3v2[0].frames[kind=text].values", "Titre"), ("fields.id3v2[0].frames[kind=text].values[0]", 1),
    ("fields.id3v2[0].frames[kind=text].encoding", "latin-1"),
    ("fields.id3v2[0].frames[kind=popularimeter].rating", 256),
    ("fields.id3v2[0].frames[kind=popularimeter].rating", "196"),
    ("fields.id3v2[0].frames[kind=popularimeter].counter", -1),
    ("fields.id3v2[0].frames[kind=popularimeter].email", None),
    ("fields.id3v2[0].frames[kind=play_counter].counter", 1.5),
    ("fields.id3v2[0].frames[kind=play_counter].counter", "12"),
    ("fields.id3v2[0].frames[kind=unique_file_id].identifier", "id-0042"),
    ("fields.id3v2[0].frames[kind=unique_file_id].identifier.size", -1),
    ("fields.id3v2[0].frames[kind=unique_file_id].identifier.extra", 0),
    ("fields.id3v2[0].frames[kind=unique_file_id].owner", 7),
    ("fields.id3v2[0].frames[kind=synchronised_lyrics].lines[0].time", "0"),
    ("fields.id3v2[0].frames[kind=synchronised_lyrics].lines[0].text", 5),
    ("fields.id3v2[0].frames[kind=synchronised_lyrics].timestamp_format", "seconds"),
    ("fields.id3v2[0].frames[kind=synchronised_lyrics].content_type", -1),
    ("fields.id3v2[0].frames[kind=chapter].start_ms", -1),
    ("fields.id3v2[0].frames[kind=chapter].end_offset", "none"),
    ("fields.id3v2[0].frames[kind=chapter].frames[0].values", [1]),
    ("fields.id3v2[0].frames[kind=table_of_contents].top_level", "true"),
    ("fields.id3v2[0].frames[kind=table_of_contents].children", [1]),
    ("fields.id3v2[0].frames[kind=table_of_contents].entry_count", 256),
    ("fields.id3v2[0].frames[kind=relative_volume].channels[0].peak_bits", 300),
    ("fields.id3v2[0].frames[kind=relative_volume].channels[0].adjustment_db", "-3.5"),
    ("fields.id3v2[0].frames[kind=private].data.size", -1),
    ("fields.id3v2[0].frames[kind=object].object", "bonjour"),
    ("fields.id3v2[0].frames[kind=podcast].value", True),
    # ID3v1, APE, Lyrics3.
    ("fields.id3v1.title", 5), ("fields.id3v1.year", 2006), ("fields.id3v1.genre", 256), ("fields.id3v1.track", 0),
    ("fields.id3v1.size", 127), ("fields.id3v1.version", 1.1), ("fields.id3v1.genre_name", 17),
    ("fields.ape[0].version", "2000"), ("fields.ape[0].item_count", "1"), ("fields.ape[0].footer", "true"),
    ("fields.ape[0].items[0].flags", -1), ("fields.ape[0].items[0].kind", "txt"),
    ("fields.ape[0].items[0].values", "Titre"), ("fields.ape[0].flags_high_byte", 256),
    ("fields.lyrics3.version", 2), ("fields.lyrics3.fields[0].size", -1), ("fields.lyrics3.fields[0].name", "paroles"),
    ("fields.vbri.frames", "40"), ("fields.vbri.delay", -1), ("fields.vbri.size", 20),
    # The stream walked.
    ("fields.stream.frames", -1), ("fields.stream.avg_kbps", -1), ("fields.stream.truncated_last_frame", 0),
    ("fields.stream.bitrate_mode", "ABR"), ("fields.stream.layer", 4), ("fields.stream.extra", 1),
    ("stream.min_kbps", -1), ("stream.frames", "78"),
    # ASF.
    ("fields.asf.streams[0].sample_rate_hz", -1), ("fields.asf.streams[0].channels", "2"),
    ("fields.asf.file_properties.preroll_ms", -1), ("fields.asf.file_properties.seekable", 1),
    ("fields.asf.extended_content_description.attributes[0].type", "text"),
    ("fields.asf.extended_content_description.attributes[0].value", None),
    ("fields.asf.content_description.title", 1), ("fields.asf.codec_list.entries[0].type_id", -1),
    ("fields.asf.objects[0].guid", "not a guid"),
    # The summary.
    ("summary.bitrate_kbps", -128), ("summary.sample_rate_hz", -1), ("summary.channels", "2"),
    ("summary.duration_s", -1), ("summary.cover.width", -1), ("summary.cover.picture_type", 300),
    ("summary.gapless.encoder_delay", -1), ("summary.compilation", "yes"), ("summary.lyrics", None),
    ("summary.bpm", 120), ("summary.health", "bad"), ("summary.gapless_duration_s", -1),
    ("summary.chapters[0].start_ms", -1), ("summary.bitrate_mode", "vbr"), ("summary.tags[0]", "ID3v3"),
    ("summary.replaygain.source", "ID3"), ("summary.encoder", 3), ("summary.album_artist", ["a"]),
    ("problems[0].severity", "fatal"), ("problems[0].offset", -1), ("picture.width", -1),
]


def extra_files(folder):
    """Structures that tests/data holds no file of: a Lyrics3 tag and a VBRI header."""
    frame = b"\xff\xfb\x90\x64" + b"\0" * 413
    id3v1 = b"TAG" + b"v1".ljust(30, b"\0") + b"\0" * 60 + b"2006" + b"\0" * 30 + b"\x11"
    fields = b"IND00002" b"10" b"LYR00005" b"la la"
    body = b"LYRICSBEGIN" + fields
    lyrics = body + b"%06d" % len(body) + b"LYRICS200"
    vbri = bytearray(frame)
    vbri[36:62] = b"VBRI" + (1).to_bytes(2, "big") + (576).to_bytes(2, "big") + (75).to_bytes(2, "big") + \
        (4170).to_bytes(4, "big") + (10).to_bytes(4, "big") + (1).to_bytes(2, "big") + (1).to_bytes(2, "big") + \
        (2).to_bytes(2, "big") + (10).to_bytes(2, "big")
    files = {"lyrics3.mp3": frame * 5 + lyrics + id3v1, "vbri.mp3": bytes(vbri) + frame * 10}
    paths = []
    for name, data in files.items():
        path = os.path.join(folder, name)
        with open(path, "wb") as f:
            f.write(data)
        paths.append(path)
    return paths


STEP = re.compile(r"([^.\[\]]+)|\[(\d+)\]|\[(\w+)=(\w+)\]")


def locate(report, path):
    """The parent and key of the path's member in the report, or None."""
    steps = [m.groups() for m in STEP.finditer(path)]
    node = report
    for i, (name, index, key, value) in enumerate(steps):
        last = i == len(steps) - 1
        if name is not None:
            if not isinstance(node, dict) or (name not in node and not last):
                return None
            if last:
                return node, name
            node = node[name]
        elif index is not None:
            if not isinstance(node, list) or int(index) >= len(node):
                return None
            if last:
                return node, int(index)
            node = node[int(index)]
        else:
            if not isinstance(node, list):
                return None
            found = [n for n in node if isinstance(n, dict) and n.get(key) == value]
            if not found:
                return None
            if last:
                return node, node.index(found[0])
            node = found[0]
    return None


def main():
    dump, schema_path, data = sys.argv[1], sys.argv[2], sys.argv[3]
    with open(schema_path, encoding="utf-8") as f:
        validator = jsonschema.Draft202012Validator(json.load(f))
    files = []
    for root, _, names in os.walk(data):
        files += [os.path.join(root, n) for n in sorted(names) if n.endswith((".mp3", ".mp2", ".wma", ".wmv"))]
    reports = []
    with tempfile.TemporaryDirectory() as tmp:
        files += extra_files(tmp)
        for options in (["--json"], ["--json", "--stream"]):
            out = subprocess.run([dump, *options, *files], capture_output=True, check=False).stdout
            reports += [json.loads(line) for line in out.decode("utf-8").splitlines()]
    failures = 0
    for path, wrong in WRONG:
        for report in reports:
            place = locate(report, path)
            if place is None or not validator.is_valid(report):
                continue
            mutated = copy.deepcopy(report)
            parent, key = locate(mutated, path)
            parent[key] = wrong
            if validator.is_valid(mutated):
                failures += 1
                print(f"accepted: {path} = {wrong!r} in {report['path']}")
            break
        else:
            failures += 1
            print(f"no report holds {path}")
    print(f"{len(WRONG)} wrong values, {failures} failures")
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
