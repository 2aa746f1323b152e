#!/usr/bin/python3
# The covered library of bench/library: COUNT copies of an album track, each
# with ID3v1 and ID3v2 (title, artist, album, track, a JPEG cover), in folders
# of ten, as bench/peers makes its own.
#   bench/library_covered.py TRACK.mp3 COVER.jpg FOLDER COUNT
import os
import shutil
import sys

from mutagen.id3 import APIC, ID3, TALB, TIT2, TPE1, TRCK

track, cover_path, folder, count = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
cover = open(cover_path, "rb").read()
for n in range(count):
    d = f"{folder}/Artiste {n // 40:02d}/Album {n // 10 % 4}"
    os.makedirs(d, exist_ok=True)
    path = f"{d}/{n % 10 + 1:02d} - Piste {n}.mp3"
    shutil.copyfile(track, path)
    tag = ID3()
    tag.add(TIT2(encoding=3, text=f"Piste n°{n}"))
    tag.add(TPE1(encoding=3, text=f"Artiste {n // 40:02d}"))
    tag.add(TALB(encoding=3, text=f"Album {n // 10 % 4}"))
    tag.add(TRCK(encoding=3, text=f"{n % 10 + 1}/10"))
    tag.add(APIC(encoding=3, mime="image/jpeg", type=3, desc="Pochette", data=cover))
    tag.save(path, v1=2, v2_version=3)
