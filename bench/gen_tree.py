#!/usr/bin/env python3
"""Generates a music-library-shaped folder tree for the index benchmark.

    python3 bench/gen_tree.py ROOT --files 200000 --folders 10000 [--seed N] [--jobs N]

The same arguments always give the same tree: the folder plan comes from one
seeded generator, and each folder's files from a generator seeded with the seed
and the folder's number, so the number of worker processes changes nothing.
Files are sparse (their length is set with ftruncate, no data is written), so a
tree of 1,000,000 files costs inodes but hardly any blocks. ROOT must be absent
or empty. The last line printed is the summary: files, folders, matching files.
"""

import argparse
import os
import random
import sys
from multiprocessing import Pool

MASK_SUFFIX = ".mp3"  # the benchmark's mask is "*.mp3", letter case ignored

RU_WORDS = [
    "Песня", "ночь", "Город", "дорога", "Зима", "любовь", "Ветер", "звезда", "Море",
    "небо", "Дождь", "весна", "Осень", "река", "Солнце", "танго", "Вальс", "мечта",
    "Огонь", "тишина", "Берег", "полёт", "Утро", "память", "Снег", "окно", "Лето",
    "сердце", "Путь", "ёлка", "Кружева", "Лёд", "Чайка", "эхо", "Сумерки", "Январь",
]
EN_WORDS = [
    "Love", "night", "Road", "blue", "Live", "dream", "Fire", "rain", "Song", "heart",
    "Moon", "city", "Wind", "silver", "Home", "echo", "River", "stone", "Light", "dust",
    "Summer", "glass", "Ocean", "paper", "Sky", "winter", "Storm", "velvet", "Shadow",
]
YEARS = range(1962, 2024)

# Folder kinds and the mean share of the tree's files each kind holds per folder.
WEIGHTS = {
    "root": 3.0, "artist": 0.6, "group": 0.3, "album": 14.0, "album_set": 3.0,
    "disc": 13.0, "art": 5.0, "dot": 2.0,
}


def words(rng, lo, hi):
    pool = RU_WORDS if rng.random() < 0.5 else EN_WORDS
    text = " ".join(rng.choice(pool) for _ in range(rng.randint(lo, hi)))
    style = rng.random()
    if style < 0.1:
        return text.upper()
    if style < 0.25:
        return text.lower()
    if style < 0.45:
        return text.title()
    return text[0].upper() + text[1:]


def legacy(rng, name, rate):
    """Sometimes spells a name in CP1251, as old Russian libraries copied from
    another system do: such a name is not valid UTF-8 on disk."""
    if rng.random() < rate:
        try:
            return name.encode("cp1251").decode("utf-8", "surrogateescape")
        except UnicodeEncodeError:
            pass
    return name


def unique(taken, name):
    candidate, n = name, 2
    while candidate in taken:
        stem, dot, ext = name.rpartition(".")
        candidate = f"{stem} ({n}){dot}{ext}" if dot and stem else f"{name} ({n})"
        n += 1
    taken.add(candidate)
    return candidate


def artist_name(rng):
    r = rng.random()
    if r < 0.3:
        return words(rng, 1, 3)
    if r < 0.45:
        return "The " + words(rng, 1, 2)
    if r < 0.6:
        return "Группа «" + words(rng, 1, 2) + "»"
    if r < 0.7:
        return "DJ " + rng.choice(EN_WORDS).upper()
    if r < 0.8:
        return words(rng, 1, 1) + " & " + words(rng, 1, 1)
    if r < 0.9:
        return words(rng, 1, 2) + " feat. " + words(rng, 1, 1)
    return "Сборники " + str(rng.choice(YEARS))[:3] + "0-х"


def album_name(rng):
    year, title = rng.choice(YEARS), words(rng, 1, 4)
    form = rng.randrange(6)
    name = [f"{year} - {title}", f"{title} ({year})", f"[{year}] {title}", title,
            f"{year}. {title}", f"{title} [{year}, Remastered]"][form]
    if rng.random() < 0.15:
        name += rng.choice([" [FLAC]", " (320 kbps)", " (Deluxe Edition)", " [MP3]"])
    return legacy(rng, name, 0.003)


def plan_folders(rng, count):
    """Returns [(relative path, kind)], parents before children, exactly count long."""
    plan = []
    siblings = {"": set()}

    def add(parent, name, kind):
        name = unique(siblings.setdefault(parent, set()), name)
        path = os.path.join(parent, name) if parent else name
        siblings[path] = set()
        plan.append((path, kind))
        return path

    def add_album(parent):
        if rng.random() < 0.15:
            album = add(parent, album_name(rng), "album_set")
            disc_form = rng.choice(["CD{}", "CD {}", "Disc {}", "Диск {}", "disc{}"])
            for d in range(1, rng.randint(2, 4) + 1):
                disc = add(album, disc_form.format(d), "disc")
                if rng.random() < 0.05:
                    add(disc, rng.choice(["Scans", "Covers"]), "art")
        else:
            album = add(parent, album_name(rng), "album")
        if rng.random() < 0.12:
            add(album, rng.choice(["Scans", "Covers", "Artwork", "Обложки", "scans"]), "art")
        if rng.random() < 0.04:
            add(album, rng.choice([".thumbnails", ".AppleDouble", ".covers", ".sync"]), "dot")

    while len(plan) < count:
        artist = add("", artist_name(rng), "artist")
        if rng.random() < 0.02:
            add(artist, rng.choice([".trash", ".thumbnails"]), "dot")
        albums = rng.randint(1, 12)
        if albums > 6 and rng.random() < 0.4:
            for group_name in rng.sample(["Альбомы", "Синглы", "Live", "Сборники", "EP"], 2):
                group = add(artist, group_name, "group")
                for _ in range(albums // 2):
                    add_album(group)
        else:
            for _ in range(albums):
                add_album(artist)
    return [("", "root")] + plan[:count]


def share_files(rng, plan, total):
    """Spreads exactly total files over the folders by random weights
    (largest remainder, ties by folder number)."""
    weights = [rng.uniform(0.3, 1.7) * WEIGHTS[kind] for _, kind in plan]
    scale = total / sum(weights)
    quotas = [w * scale for w in weights]
    counts = [int(q) for q in quotas]
    rest = total - sum(counts)
    order = sorted(range(len(plan)), key=lambda i: (counts[i] - quotas[i], i))
    for i in order[:rest]:
        counts[i] += 1
    return counts


def ext_case(rng, ext):
    r = rng.random()
    return ext.upper() if r < 0.15 else ext.capitalize() if r < 0.2 else ext


def track_name(rng, n, ext, disc, form):
    """A track's name; form picks the naming habit (0-9), which mostly holds per folder."""
    title = words(rng, 1, 5)
    if rng.random() < 0.1:
        form = rng.randrange(10)
    if form < 3:
        name = f"{n:02d} {title}.{ext}"
    elif form < 5:
        name = f"{n:02d}. {title}.{ext}"
    elif form == 5:
        name = f"{n:02d} - {words(rng, 1, 2)} - {title}.{ext}"
    elif form == 6:
        name = f"track {n}.{ext}" if rng.random() < 0.5 else f"Track{n:02d}.{ext}"
    elif form == 7:
        name = f"Песня {n:02d}.{ext}"
    elif form == 8:
        name = f"{disc}-{n:02d} {title}.{ext}"
    else:
        name = f"{title}.{ext}"
    return legacy(rng, name, 0.003)


EXTRAS = [
    "cover.jpg", "folder.jpg", "Cover.JPG", "back.jpg", "AlbumArtSmall.jpg", "notes.txt",
    "info.nfo", "Описание.txt", "playlist.m3u", "album.cue", "rip.log", "desktop.ini",
    "Thumbs.db", ".DS_Store", "Обложка.JPG",
]
# Names a careless matcher gets wrong: the first group matches "*.mp3", the second does not.
ODD_MATCHING = ["._{t}.mp3", ".hidden track.mp3", ".mp3", "{t}..mp3", "{t}.tar.MP3"]
ODD_OTHER = ["{t}.mp3.part", "{t}.mp3~", "{t}.mp3.bak", "mp3", "{t}.mp4", "{t} mp3.txt",
             "{t}.mp3.jpg", "{t}.m3u8"]


def file_names(rng, kind, count):
    """Yields count distinct file names for a folder of the given kind."""
    taken = set()
    fmt = rng.choices(["mp3", "flac", "mixed"], weights=[38, 35, 27])[0]
    form, upper = rng.randrange(10), rng.random() < 0.15
    disc = rng.randint(1, 3)
    extras = rng.sample(EXTRAS, len(EXTRAS))
    n = 0
    while len(taken) < count:
        r = rng.random()
        if kind in ("album", "disc") and r < 0.86:
            n += 1
            ext = fmt if fmt != "mixed" else rng.choice(["mp3", "m4a", "ogg", "wma", "mp3"])
            ext = ext.upper() if upper else ext_case(rng, ext)
            name = track_name(rng, n, ext, disc, form)
        elif kind in ("root", "artist") and r < 0.5:
            ext = ext_case(rng, rng.choice(["mp3", "mp3", "flac", "m4a"]))
            name = track_name(rng, rng.randint(1, 30), ext, 1, rng.randrange(10))
        elif kind == "art":
            name = rng.choice(["scan {:02d}.jpg", "Booklet {:02d}.JPG", "CD{}.png",
                               "Обложка {}.jpg", "inlay {}.tif"]).format(rng.randint(1, 40))
        elif kind == "dot" and r < 0.6:
            name = rng.choice([f"{rng.getrandbits(64):016x}.png", f"._{words(rng, 1, 2)}.mp3",
                               f"{words(rng, 1, 3)}.mp3", f"._cover {rng.randint(1, 9)}.jpg"])
        elif r < 0.975:
            name = extras.pop() if extras else rng.choice(EXTRAS)
        else:
            odd = rng.choice(ODD_MATCHING if rng.random() < 0.4 else ODD_OTHER)
            name = odd.format(t=words(rng, 1, 3))
        yield unique(taken, name)


def file_length(rng, name):
    if rng.random() < 0.005:
        return 0
    ext = name.rpartition(".")[2].lower()
    if ext == "mp3":
        if rng.random() < 0.00002:  # an hours-long recording, past 2 GiB
            return rng.randint(2 << 30, 5 << 30)
        return rng.randint(1_500_000, 14_000_000)
    if ext == "flac":
        return rng.randint(12_000_000, 70_000_000)
    if ext in ("m4a", "ogg", "wma", "part", "mp4"):
        return rng.randint(2_000_000, 10_000_000)
    if ext in ("jpg", "png", "tif"):
        return rng.randint(20_000, 4_000_000)
    return rng.randint(0, 40_000)


def make_files(job):
    """Creates the files of a batch of folders; returns (files, matching, matching bytes)."""
    root, seed, batch = job
    files = matching = matching_bytes = 0
    for index, rel, kind, count in batch:
        if count == 0:
            continue
        rng = random.Random(f"{seed}:{index}")
        dir_fd = os.open(os.path.join(root, rel), os.O_RDONLY | os.O_DIRECTORY | os.O_CLOEXEC)
        try:
            for name in file_names(rng, kind, count):
                length = file_length(rng, name)
                fd = os.open(name, os.O_WRONLY | os.O_CREAT | os.O_EXCL | os.O_CLOEXEC, 0o644,
                             dir_fd=dir_fd)
                try:
                    if length:
                        os.ftruncate(fd, length)
                finally:
                    os.close(fd)
                files += 1
                if name.lower().endswith(MASK_SUFFIX):
                    matching += 1
                    matching_bytes += length
        finally:
            os.close(dir_fd)
    return files, matching, matching_bytes


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("root", help="folder to create the tree in (absent or empty)")
    parser.add_argument("--files", type=int, default=200_000, help="number of files (200000)")
    parser.add_argument("--folders", type=int, default=10_000,
                        help="number of folders below ROOT (10000)")
    parser.add_argument("--seed", type=int, default=1, help="seed of the tree (1)")
    parser.add_argument("--jobs", type=int, default=os.cpu_count() or 1,
                        help="worker processes creating files (all cores)")
    args = parser.parse_args()
    if args.files < 0 or args.folders < 0 or args.jobs < 1:
        parser.error("--files and --folders must not be negative, --jobs at least 1")

    root = os.path.abspath(args.root)
    if os.path.lexists(root) and (not os.path.isdir(root) or os.listdir(root)):
        sys.exit(f"gen_tree: {root} exists and is not an empty folder")
    os.makedirs(root, exist_ok=True)

    rng = random.Random(args.seed)
    plan = plan_folders(rng, args.folders)
    counts = share_files(rng, plan, args.files)
    for rel, _ in plan[1:]:
        os.mkdir(os.path.join(root, rel))

    folders = [(i, rel, kind, counts[i]) for i, (rel, kind) in enumerate(plan)]
    batches = [(root, args.seed, folders[i:i + 200]) for i in range(0, len(folders), 200)]
    with Pool(args.jobs) as pool:
        results = pool.map(make_files, batches, chunksize=1)
    files = sum(r[0] for r in results)
    matching = sum(r[1] for r in results)
    matching_bytes = sum(r[2] for r in results)
    print(f"{root}: {files} files, {len(plan) - 1} folders, {matching} matching '*.mp3' "
          f"({100 * matching / max(files, 1):.1f} %, {matching_bytes} bytes), seed {args.seed}")


if __name__ == "__main__":
    main()
