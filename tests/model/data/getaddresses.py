"""Reads a JSON array of address header values on standard input and prints, for each, the
addresses Python's email package reads from it: a JSON array of [display name, address] pairs,
display names with their RFC 2047 encoded words decoded, or {"error": ...} where Python raises."""
import json
import sys
from email.header import decode_header, make_header
from email.utils import getaddresses


def decoded(name):
    try:
        return str(make_header(decode_header(name)))
    except Exception:  # undecodable words stay as written, as the client's reader does
        return name


def addresses(value):
    try:
        return [[decoded(name), address] for name, address in getaddresses([value])]
    except Exception as error:  # the stdlib parser itself raises on some hostile headers
        return {"error": repr(error)}


values = json.load(sys.stdin)
result = [addresses(value) for value in values]
json.dump(result, sys.stdout, ensure_ascii=False)
