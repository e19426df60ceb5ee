#!/usr/bin/env python3
"""Reads a multipart/form-data request body with Python's own email parser
and compares its parts with the expected ones.

Usage: multipart_check.py CONTENT_TYPE BODY_FILE EXPECTED_JSON

EXPECTED_JSON lists the parts in order, each an object with "name" and
either "value" (a text field) or "filename", "contentType" and "file" (a
file part whose contents must equal that file's bytes). Exits 0 when the
body holds exactly these parts, else prints what differs and exits 1.
"""

import email.policy
import json
import sys
from email.parser import BytesParser


def main() -> int:
    content_type, body_path, expected_path = sys.argv[1:4]
    with open(body_path, "rb") as f:
        body = f.read()
    with open(expected_path, encoding="utf-8") as f:
        expected = json.load(f)

    head = b"Content-Type: " + content_type.encode("ascii") + b"\r\nMIME-Version: 1.0\r\n\r\n"
    message = BytesParser(policy=email.policy.HTTP).parsebytes(head + body)
    problems = []
    if not message.is_multipart() or message.get_content_type() != "multipart/form-data":
        print("not a multipart/form-data body")
        return 1
    if message.defects:
        problems.append(f"message defects: {message.defects}")
    if message.preamble or message.epilogue:
        problems.append(f"text outside the parts: {message.preamble!r} {message.epilogue!r}")

    parts = message.get_payload()
    if len(parts) != len(expected):
        problems.append(f"{len(parts)} parts, expected {len(expected)}")
    for index, (part, want) in enumerate(zip(parts, expected)):
        where = f"part {index} ({want['name']})"
        if part.defects:
            problems.append(f"{where}: defects {part.defects}")
        if part.get_content_disposition() != "form-data":
            problems.append(f"{where}: disposition {part.get_content_disposition()!r}")
        name = part.get_param("name", header="content-disposition")
        if name != want["name"]:
            problems.append(f"{where}: name {name!r}")
        payload = part.get_payload(decode=True)
        if "file" in want:
            with open(want["file"], "rb") as f:
                contents = f.read()
            if part.get_filename() != want["filename"]:
                problems.append(f"{where}: filename {part.get_filename()!r}")
            if part.get_content_type() != want["contentType"]:
                problems.append(f"{where}: content type {part.get_content_type()!r}")
            if payload != contents:
                problems.append(f"{where}: {len(payload)} bytes differ from the {len(contents)} of the file")
        else:
            if part.get_filename() is not None:
                problems.append(f"{where}: unexpected filename {part.get_filename()!r}")
            if payload.decode("utf-8") != want["value"]:
                problems.append(f"{where}: value {payload!r}")

    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
