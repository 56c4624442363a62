#!/usr/bin/env python3
"""Generates a tree of short tagged audio files in mixed formats for the tag benchmark.

    python3 bench/gen_audio_tree.py ROOT [--files 20000] [--per-folder 50] [--cover-mib N]
                                         [--seed N] [--jobs N]

ffmpeg encodes one second of a tone once per format (MP3 at a constant and at a
variable bitrate, FLAC, Ogg Vorbis, Opus, M4A, WMA, WAV); each file of the tree is
a copy of one of them, in turn, with its own artist, album, title, track and year
written by mutagen (Cyrillic and Latin words). The same arguments give the same
tree. With --cover-mib every file also carries a cover picture of that many MiB (random
bytes behind a JPEG signature), as the format keeps one. ROOT must be absent or empty. Needs ffmpeg and python3-mutagen (Debian's
interpreter, /usr/bin/python3). The last line printed is the summary.
"""

import argparse
import os
import random
import shutil
import subprocess
import sys
import tempfile
from multiprocessing import Pool

FORMATS = [  # (extension, ffmpeg codec arguments)
    ("mp3", ["-c:a", "libmp3lame", "-b:a", "128k"]),
    ("mp3", ["-c:a", "libmp3lame", "-q:a", "5"]),
    ("flac", ["-c:a", "flac"]),
    ("ogg", ["-c:a", "libvorbis"]),
    ("opus", ["-c:a", "libopus"]),
    ("m4a", ["-c:a", "aac"]),
    ("wma", ["-c:a", "wmav2"]),
    ("wav", ["-c:a", "pcm_s16le"]),
]
WORDS = ["Песня", "ночь", "Город", "дорога", "Зима", "любовь", "Ветер", "звезда",
         "Love", "night", "Road", "blue", "Live", "dream", "Fire", "rain"]


def encode_bases(folder):
    bases = []
    for number, (extension, codec) in enumerate(FORMATS):
        path = os.path.join(folder, "base%d.%s" % (number, extension))
        subprocess.run(["ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i",
                        "sine=frequency=%d:duration=1" % (330 + 55 * number), "-ac", "2"]
                       + codec + [path], check=True)
        bases.append(path)
    return bases


def add_cover(path, picture):
    """Adds picture (JPEG bytes) as the file's front cover, where its format keeps one."""
    import base64
    import mutagen
    from mutagen.flac import Picture
    from mutagen.id3 import APIC
    from mutagen.mp4 import MP4Cover
    from mutagen.asf import ASFByteArrayAttribute
    audio = mutagen.File(path)
    if path.endswith((".mp3", ".wav")):
        audio.tags.add(APIC(encoding=3, mime="image/jpeg", type=3, desc="", data=picture))
    elif path.endswith(".m4a"):
        audio["covr"] = [MP4Cover(picture, imageformat=MP4Cover.FORMAT_JPEG)]
    elif path.endswith(".wma"):
        size = len(picture).to_bytes(4, "little")
        mime = "image/jpeg\0".encode("utf-16-le")
        audio["WM/Picture"] = [ASFByteArrayAttribute(b"\x03" + size + mime + b"\0\0" + picture)]
    else:
        cover = Picture()
        cover.type, cover.mime, cover.data = 3, "image/jpeg", picture
        if path.endswith(".flac"):
            audio.add_picture(cover)
        else:
            audio["metadata_block_picture"] = [base64.b64encode(cover.write()).decode("ascii")]
    audio.save()


def tag(path, tags):
    import mutagen
    from mutagen.easyid3 import EasyID3
    from mutagen.easymp4 import EasyMP4
    if path.endswith(".mp3"):
        audio = EasyID3()
        audio.update(tags)
        audio.save(path)
        return
    if path.endswith(".wav"):
        from mutagen.wave import WAVE
        from mutagen.id3 import TPE1, TALB, TIT2, TRCK, TDRC
        audio = WAVE(path)
        audio.add_tags()
        for frame, key in [(TPE1, "artist"), (TALB, "album"), (TIT2, "title"),
                           (TRCK, "tracknumber"), (TDRC, "date")]:
            audio.tags.add(frame(encoding=3, text=tags[key]))
        audio.save()
        return
    if path.endswith(".m4a"):
        audio = EasyMP4(path)
    elif path.endswith(".wma"):
        audio = mutagen.File(path)
        tags = {"Author": tags["artist"], "WM/AlbumTitle": tags["album"],
                "Title": tags["title"], "WM/TrackNumber": tags["tracknumber"],
                "WM/Year": tags["date"]}
    else:
        audio = mutagen.File(path)
    for key, value in tags.items():
        audio[key] = value
    audio.save()


def make_folder(job):
    root, folder, first, count, seed, bases, cover_mib = job
    rng = random.Random(seed * 1000003 + folder)
    directory = os.path.join(root, "%03d %s" % (folder, rng.choice(WORDS)))
    os.makedirs(directory)
    for number in range(first, first + count):
        base = bases[number % len(bases)]
        words = " ".join(rng.choice(WORDS) for _ in range(rng.randint(1, 4)))
        path = os.path.join(directory, "%05d %s%s" % (number, words, os.path.splitext(base)[1]))
        shutil.copyfile(base, path)
        tag(path, {"artist": rng.choice(WORDS) + " " + rng.choice(WORDS),
                   "album": rng.choice(WORDS), "title": words,
                   "tracknumber": str(number % 20 + 1), "date": str(1960 + number % 60)})
        if cover_mib:
            add_cover(path, b"\xff\xd8\xff\xe0" + rng.randbytes(cover_mib << 20))
    return count


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("root")
    parser.add_argument("--files", type=int, default=20000)
    parser.add_argument("--per-folder", type=int, default=50)
    parser.add_argument("--cover-mib", type=int, default=0)
    parser.add_argument("--seed", type=int, default=29)
    parser.add_argument("--jobs", type=int, default=os.cpu_count())
    args = parser.parse_args()
    if os.path.exists(args.root) and os.listdir(args.root):
        sys.exit("gen_audio_tree: %s is not empty" % args.root)
    os.makedirs(args.root, exist_ok=True)
    with tempfile.TemporaryDirectory() as scratch:
        bases = encode_bases(scratch)
        jobs = [(args.root, folder, first, min(args.per_folder, args.files - first), args.seed,
                 bases, args.cover_mib)
                for folder, first in enumerate(range(0, args.files, args.per_folder))]
        with Pool(args.jobs) as pool:
            made = sum(pool.map(make_folder, jobs))
    print("gen_audio_tree: %d files in %d folders, %d formats" % (made, len(jobs), len(FORMATS)))


if __name__ == "__main__":
    main()
