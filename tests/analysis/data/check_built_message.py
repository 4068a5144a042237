"""Independent reading of messages written by Wrenfield's MIME builder, with Python's email package.

Usage: check_built_message.py FILE...  Prints one JSON object per file, one per line: the defects Python
registers anywhere (message, parts, header values), the longest line in octets, whether every line ends in
CR LF, and what a mail reader would take from the message (addresses, subject, bodies, files).
"""
import base64
import email.parser
import email.policy
import json
import sys


def header_defects(message):
    found = []
    for name, value in message.items():
        for defect in getattr(value, "defects", ()):
            found.append(f"{name}: {type(defect).__name__}: {defect}")
    return found


def addresses(message, name):
    header = message.get(name)
    if header is None:
        return None
    return [{"name": a.display_name, "email": a.addr_spec} for a in header.addresses]


def read(path):
    with open(path, "rb") as f:
        raw = f.read()
    lines = raw.split(b"\r\n")
    message = email.parser.BytesParser(policy=email.policy.default).parsebytes(raw)
    defects = []
    text = html = None
    files = []
    for part in message.walk():
        defects += [f"{part.get_content_type()}: {type(d).__name__}: {d}" for d in part.defects]
        defects += header_defects(part)
        if part.is_multipart():
            continue
        disposition = part.get_content_disposition()
        if disposition is None and part.get_content_type() == "text/plain" and text is None:
            text = part.get_content()
        elif disposition is None and part.get_content_type() == "text/html" and html is None:
            html = part.get_content()
        else:
            files.append({
                "filename": part.get_filename(),
                "contentType": part.get_content_type(),
                "disposition": disposition,
                "contentID": part.get("Content-ID"),
                "bytes": base64.b64encode(part.get_payload(decode=True) or b"").decode("ascii"),
            })
    return {
        "defects": defects,
        "longestLine": max(len(line) for line in lines),
        "bareLineFeeds": sum(line.count(b"\n") for line in lines),
        "from": addresses(message, "From"),
        "to": addresses(message, "To"),
        "cc": addresses(message, "Cc"),
        "bcc": addresses(message, "Bcc"),
        "subject": message.get("Subject"),
        "messageID": message.get("Message-ID"),
        "inReplyTo": message.get("In-Reply-To"),
        "references": message.get("References"),
        "text": text,
        "html": html,
        "files": files,
    }


for path in sys.argv[1:]:
    try:
        result = read(path)
    except Exception as error:  # reported, not raised: the caller names the file that broke the parser
        result = {"defects": [f"exception: {type(error).__name__}: {error}"]}
    print(json.dumps(result, ensure_ascii=True))
