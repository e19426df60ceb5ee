#!/usr/bin/env python3
"""Writes a zip archive described as JSON on standard input:
{"path": "<archive>", "entries": [{"name": "...", "data": "<base64>", "mode": 493},
                                   {"name": "...", "link": "<target>"},
                                   {"name": "dir/"}]}
Entries carry Unix modes, so links and executable bits survive unzip. An
entry with "statedSize" states that many unpacked bytes in its headers
instead of its real size, as a forged archive would."""
import base64
import json
import struct
import sys
import warnings
import zipfile

layout = json.load(sys.stdin)
warnings.simplefilter("ignore")  # names given twice on purpose
with zipfile.ZipFile(layout["path"], "w", zipfile.ZIP_DEFLATED) as archive:
    for entry in layout["entries"]:
        info = zipfile.ZipInfo(entry["name"], date_time=(2025, 3, 1, 12, 0, 0))
        info.create_system = 3  # Unix: the high 16 bits of external_attr are the mode
        info.compress_type = zipfile.ZIP_DEFLATED
        if "link" in entry:
            info.external_attr = (0o120777 << 16)
            archive.writestr(info, entry["link"])
        elif entry["name"].endswith("/"):
            info.external_attr = (0o40755 << 16) | 0x10
            archive.writestr(info, b"")
        else:
            info.external_attr = (entry.get("mode", 0o644) << 16)
            archive.writestr(info, base64.b64decode(entry.get("data", "")))

stated = [(i, e["statedSize"]) for i, e in enumerate(layout["entries"]) if "statedSize" in e]
if stated:
    with open(layout["path"], "r+b") as f:
        data = bytearray(f.read())
        end = data.rfind(b"PK\x05\x06")
        offset = struct.unpack_from("<I", data, end + 16)[0]
        records = []
        while data[offset:offset + 4] == b"PK\x01\x02":
            records.append(offset)
            name, extra, comment = struct.unpack_from("<HHH", data, offset + 28)
            offset += 46 + name + extra + comment
        for index, size in stated:
            central = records[index]
            local = struct.unpack_from("<I", data, central + 42)[0]
            struct.pack_into("<I", data, central + 24, size)
            struct.pack_into("<I", data, local + 22, size)
        f.seek(0)
        f.write(data)
