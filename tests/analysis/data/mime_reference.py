"""Reference reading of mail files by Python's email package, for comparison with Wrenfield's MIME parser.

Python parses the structure, the header parameters (RFC 2231 included) and the transfer encodings; this
script only applies the client's choice of bodies and attachments on top of Python's tree, so a difference
in the result points at a difference in parsing. Prints one JSON object per file, one per line.
"""
import email
import email.header
import email.policy
import hashlib
import json
import re
import sys
import urllib.parse

CID_REFERENCE = re.compile(r"cid:([^\"'<>)\s]*)", re.IGNORECASE)


def sha(data):
    return hashlib.sha256(data or b"").hexdigest()[:16]


def decode_words(text):
    try:
        return str(email.header.make_header(email.header.decode_header(text)))
    except Exception:
        return text


def filename_of(part):
    name = part.get_filename(failobj=None)
    if name is None:
        name = part.get_param("name", failobj=None)
        if isinstance(name, tuple):
            name = email.utils.collapse_rfc2231_value(name)
    if name is None:
        return None
    return decode_words(str(name))


def disposition_of(part):
    return part.get_content_disposition() or ""


def children_of(part):
    payload = part.get_payload()
    return payload if isinstance(payload, list) else []


def decoded(part):
    data = part.get_payload(decode=True)
    return data if isinstance(data, bytes) else b""


def is_attachment(part):
    ctype = part.get_content_type()
    if ctype.startswith("multipart/"):
        return False
    if disposition_of(part) == "attachment":
        return True
    if ctype == "message/rfc822":
        return True
    if ctype.startswith("text/plain") or ctype.startswith("text/html"):
        return False
    if filename_of(part) is not None:
        return True
    return not ctype.startswith("text/")


def tree_lines(part, depth, out):
    ctype = part.get_content_type()
    line = "%d %s %s" % (depth, ctype, disposition_of(part))
    # Python reads the bodies of message/* parts into messages or header blocks (RFC 3464 and RFC 8098
    # reports) and cannot give their bytes back, so their bytes are not compared.
    if not ctype.startswith("multipart/") and not ctype.startswith("message/"):
        line += " " + sha(decoded(part))
    out.append(line)
    if ctype.startswith("message/") and ctype != "message/rfc822":
        return
    # The client keeps an attached message whole, without reading into it.
    if ctype == "message/rfc822" and disposition_of(part) == "attachment":
        return
    for child in children_of(part):
        tree_lines(child, depth + 1, out)


class Walk:
    def __init__(self):
        self.html = None
        self.text = None
        self.attachments = []
        self.inline = {}
        self.candidates = []

    def attachment(self, part):
        name = filename_of(part)
        if name is None:
            name = "Message.eml" if part.get_content_type() == "message/rfc822" else "Attachment"
        if part.get_content_type().startswith("message/"):
            return [name, "message"]
        return [name, sha(decoded(part))]

    def walk(self, part):
        ctype = part.get_content_type()
        if ctype == "multipart/alternative":
            html = plain = None
            for child in children_of(part):
                cctype = child.get_content_type()
                if cctype == "text/html":
                    html = child
                elif cctype == "text/plain":
                    plain = child
                elif cctype.startswith("multipart/"):
                    self.walk(child)
            if html is not None and self.html is None:
                self.html = html.get_payload(decode=True).decode("utf-8", "replace")
            if plain is not None and self.text is None:
                self.text = True
            return
        if ctype.startswith("multipart/"):
            for child in children_of(part):
                self.walk(child)
            return
        if ctype == "message/rfc822" and children_of(part) and disposition_of(part) != "attachment":
            self.walk(children_of(part)[0])
            return
        cid = part.get("Content-ID")
        if cid is not None:
            cid = str(cid).strip("<> ")
        if cid is not None and ctype.startswith("image/"):
            self.inline[cid] = len(self.candidates) if disposition_of(part) != "attachment" else -1
            if disposition_of(part) != "attachment":
                self.candidates.append((len(self.attachments), cid, self.attachment(part)))
                return
            self.attachments.append(self.attachment(part))
            return
        if is_attachment(part):
            self.attachments.append(self.attachment(part))
            return
        if ctype == "text/html":
            body = (part.get_payload(decode=True) or b"").decode("utf-8", "replace")
            self.html = body if self.html is None else self.html + body
            return
        if ctype.startswith("text/"):
            if self.text is None:
                self.text = True

    def finish(self):
        referenced = set()
        if self.html is not None:
            for written in CID_REFERENCE.findall(self.html):
                referenced.add(written)
                referenced.add(urllib.parse.unquote(written))
        inserted = 0
        for index, (position, cid, record) in enumerate(self.candidates):
            if self.inline.get(cid) == index and cid in referenced:
                continue
            self.attachments.insert(position + inserted, record)
            inserted += 1


def main():
    for path in sys.argv[1:]:
        with open(path, "rb") as f:
            data = f.read()
        message = email.message_from_bytes(data, policy=email.policy.compat32)
        lines = []
        tree_lines(message, 0, lines)
        walk = Walk()
        walk.walk(message)
        walk.finish()
        print(json.dumps({
            "file": path,
            "tree": lines,
            "html": walk.html is not None,
            "text": walk.text is not None,
            "attachments": walk.attachments,
            "inline": sorted(walk.inline),
        }, ensure_ascii=False))
    sys.stdout.flush()


if __name__ == "__main__":
    sys.setrecursionlimit(10000)
    main()
