#!/usr/bin/env python3
"""Writes a vault of made-up items for the benchmarks: make-vault.py COUNT FILE."""
import json
import sys
import uuid

count, path = int(sys.argv[1]), sys.argv[2]
kinds = ["login", "note", "card", "identity", "ssh-key"]
items = []
for i in range(count):
    name = f"item-{i:05d}"
    item = {
        "id": str(uuid.UUID(int=i + 1)).upper(),
        "name": name,
        "kind": kinds[i % len(kinds)],
        "urls": [f"https://{name}.example.com/path"],
        "fields": [
            {"name": "username", "value": f"user{i}", "secret": False},
            {"name": "password", "value": f"pw-{i}-{uuid.UUID(int=i * 7919 + 3).hex}", "secret": True},
        ],
    }
    if i % 3:
        item["username"] = f"user{i}"
    items.append(item)
with open(path, "w") as f:
    json.dump({"account": "bench@example.com", "authorizedForSeconds": 3600, "items": items}, f)
