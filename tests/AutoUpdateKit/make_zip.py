#!/usr/bin/env python3
"""Writes a zip archive described as JSON on standard input:
{"path": "<archive>", "entries": [{"name": "...", "data": "<base64>", "mode": 493},
                                   {"name": "...", "link": "<target>"},
                                   {"name": "dir/"}]}
Entries carry Unix modes, so links and executable bits survive unzip."""
import base64
import json
import sys
import zipfile

layout = json.load(sys.stdin)
with zipfile.ZipFile(layout["path"], "w", zipfile.ZIP_DEFLATED) as archive:
    for entry in layout["entries"]:
        info = zipfile.ZipInfo(entry["name"], date_time=(2025, 3, 1, 12, 0, 0))
        info.create_system = 3  # Unix: the high 16 bits of external_attr are the mode
        if "link" in entry:
            info.external_attr = (0o120777 << 16)
            archive.writestr(info, entry["link"])
        elif entry["name"].endswith("/"):
            info.external_attr = (0o40755 << 16) | 0x10
            archive.writestr(info, b"")
        else:
            info.external_attr = (entry.get("mode", 0o644) << 16)
            archive.writestr(info, base64.b64decode(entry.get("data", "")))
