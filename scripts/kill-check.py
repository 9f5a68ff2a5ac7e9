#!/usr/bin/env python3
"""The checks of scripts/kill-test.sh on a data folder of the game.

  kill-check.py before DATA                     the documents on disk parse; prints the user
                                                sounds they list (JSON)
  kill-check.py after DATA BEFORE.json DUMP     after the next start: both documents parse,
                                                every listed user sound has its file, and every
                                                sound of BEFORE is still listed (in the stored
                                                catalog and in the game's own dump); prints
                                                "SOUNDS UNLISTED_FILES"
Exits 1 with the reason on standard output when a check fails.
"""
import json
import os
import sys

FIRST_USER_ID = 100000


def fail(why):
    print(why)
    sys.exit(1)


def document(data, key, required):
    path = os.path.join(data, key)
    if not os.path.exists(path):
        if required:
            fail(f"no {key} document")
        return None
    try:
        with open(path, "rb") as f:
            doc = json.loads(f.read().decode("utf-8"))
    except (ValueError, UnicodeDecodeError) as e:
        fail(f"{key} does not parse: {e}")
    if not isinstance(doc, dict):
        fail(f"{key} is not a JSON object")
    return doc


def user_sounds(catalog):
    """{uniqueID: soundName} of the user sounds a catalog document lists."""
    sounds = {}
    if catalog is None:
        return sounds
    categories = catalog.get("catalogGame")
    if not isinstance(categories, list):
        fail("Catalog has no list of categories")
    for cat in categories:
        for q in cat.get("questionList", []):
            if q.get("uniqueID", 0) >= FIRST_USER_ID:
                sounds[q["uniqueID"]] = q.get("soundName", "")
    return sounds


def is_sound_file(path):
    try:
        with open(path, "rb") as f:
            head = f.read(44)
    except OSError:
        return False
    return len(head) == 44 and head[:4] == b"RIFF" and head[8:12] == b"WAVE" and \
        os.path.getsize(path) > 44


def before(data):
    document(data, "GameSettings", required=False)
    print(json.dumps(sorted(user_sounds(document(data, "Catalog", required=False)))))


def after(data, before_file, dump_file):
    document(data, "GameSettings", required=True)
    listed = user_sounds(document(data, "Catalog", required=True))
    for uid, name in listed.items():
        if not is_sound_file(os.path.join(data, "sounds", f"{uid}.wav")):
            fail(f"the listed sound {name!r} ({uid}) has no sound file")
    with open(before_file) as f:
        saved = json.load(f)
    with open(dump_file) as f:
        dump = json.load(f)
    live = {s["uniqueID"] for cat in dump["catalog"] for s in cat["sounds"]}
    for uid in saved:
        if uid not in listed:
            fail(f"the saved sound {uid} is no longer in the stored catalog")
        if uid not in live:
            fail(f"the saved sound {uid} is not in the game's catalog after the start")
    folder = os.path.join(data, "sounds")
    files = os.listdir(folder) if os.path.isdir(folder) else []
    unlisted = [f for f in files if f.endswith(".wav") and f[:-4].isdigit()
                and int(f[:-4]) not in listed]
    print(len(saved), len(unlisted))


if __name__ == "__main__":
    if len(sys.argv) == 3 and sys.argv[1] == "before":
        before(sys.argv[2])
    elif len(sys.argv) == 5 and sys.argv[1] == "after":
        after(sys.argv[2], sys.argv[3], sys.argv[4])
    else:
        sys.exit(__doc__)
