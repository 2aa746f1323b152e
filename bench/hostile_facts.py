#!/usr/bin/python3
"""Files whose tags list a great many entries, to see what their facts cost.

    bench/hostile_facts.py FOLDER [COPIES]

FOLDER/sylt.mp3: 1 MB, one SYLT frame of 209,000 empty lines (5 bytes each);
FOLDER/chapters.mp3: 100,000 CHAP frames with a title each, and a table of
contents listing the first 255; FOLDER/copies/: COPIES (64) copies of sylt.mp3.
Each ends with a few MPEG-1 Layer III frames, so that the stream is found.
"""
import os
import shutil
import struct
import sys


def synchsafe(n):
    return bytes([(n >> 21) & 0x7F, (n >> 14) & 0x7F, (n >> 7) & 0x7F, n & 0x7F])


def frame(fid, body):
    return fid + struct.pack(">I", len(body)) + b"\0\0" + body


def tag(frames):
    body = b"".join(frames)
    return b"ID3\x03\x00\x00" + synchsafe(len(body)) + body


def audio(count=4):
    # 128 kbit/s, 44.1 kHz, stereo: 417 bytes a frame.
    return (b"\xff\xfb\x90\x00" + bytes(413)) * count


def sylt(lines):
    body = b"\x00eng\x02\x01" + b"\x00"  # Latin-1, ms, lyrics, no description
    body += (b"\x00" + struct.pack(">I", 0)) * lines
    return tag([frame(b"SYLT", body)]) + audio()


def chapters(count):
    frames = []
    for i in range(count):
        title = frame(b"TIT2", b"\x00" + ("t%d" % i).encode())
        times = struct.pack(">IIII", i * 1000, i * 1000 + 1000, 0xFFFFFFFF, 0xFFFFFFFF)
        frames.append(frame(b"CHAP", ("c%d" % i).encode() + b"\0" + times + title))
    listed = min(count, 255)
    toc = b"toc\0" + bytes([3, listed]) + b"".join(("c%d" % i).encode() + b"\0" for i in range(listed))
    return tag([frame(b"CTOC", toc)] + frames) + audio()


def main():
    folder = sys.argv[1]
    copies = int(sys.argv[2]) if len(sys.argv) > 2 else 64
    os.makedirs(os.path.join(folder, "copies"), exist_ok=True)
    with open(os.path.join(folder, "sylt.mp3"), "wb") as f:
        f.write(sylt(209000))
    with open(os.path.join(folder, "chapters.mp3"), "wb") as f:
        f.write(chapters(100000))
    for i in range(copies):
        shutil.copyfile(os.path.join(folder, "sylt.mp3"), os.path.join(folder, "copies", "sylt-%02d.mp3" % i))


main()
