"""Reads the Date and Subject fields of every message in the folders given, the way Python's email
package does, and prints one JSON object per message on standard output:

  {"file": name, "field": "Date"|"Subject", "raw": base64 of the field's raw bytes,
   "value": decoded subject | seconds since 1970 | null}

The raw bytes are the field body as it stands in the file (folding kept), so the caller can run its
own reader on exactly what Python read.
"""
import base64
import email
import email.header
import email.policy
import email.utils
import json
import os
import sys


def raw_bytes(value):
    # compat32 keeps 8-bit header bytes as surrogate escapes.
    return value.encode('ascii', 'surrogateescape') if isinstance(value, str) else bytes(value)


def subject(value):
    try:
        text = str(email.header.make_header(email.header.decode_header(value)))
    except Exception:  # noqa: BLE001 - Python itself gave up on the field
        return None
    return text.encode('utf-8', 'surrogateescape').decode('utf-8', 'replace')


def date(value):
    try:
        moment = email.utils.parsedate_to_datetime(value)
    except (TypeError, ValueError, IndexError, OverflowError):
        return None
    if moment is None:
        return None
    if moment.tzinfo is None:  # "-0000": UTC with the source zone unknown (RFC 5322 3.3)
        moment = moment.replace(tzinfo=__import__('datetime').timezone.utc)
    return moment.timestamp()


def main():
    for folder in sys.argv[1:]:
        for name in sorted(os.listdir(folder)):
            path = os.path.join(folder, name)
            if not os.path.isfile(path):
                continue
            with open(path, 'rb') as handle:
                message = email.message_from_binary_file(handle, policy=email.policy.compat32)
            for field, reader in (('Subject', subject), ('Date', date)):
                value = message.get(field)
                if value is None or isinstance(value, email.header.Header):
                    continue
                print(json.dumps({
                    'file': name,
                    'field': field,
                    'raw': base64.b64encode(raw_bytes(value)).decode('ascii'),
                    'value': reader(value),
                }))


if __name__ == '__main__':
    main()
