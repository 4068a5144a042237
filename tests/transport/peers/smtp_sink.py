#!/usr/bin/python3
"""SMTP submission sink for the transport tests (Debian's python3-aiosmtpd; run with /usr/bin/python3).

smtp_sink.py CERT KEY SPOOL STARTTLS_PORT TLS_PORT: STARTTLS on the first port, implicit TLS on the
second, AUTH PLAIN/LOGIN/XOAUTH2 with invented test users, one recipient refused with 550, every
message written byte for byte to SPOOL. Prints "sink ready" and stops on SIGTERM.
"""
import asyncio, base64, binascii, itertools, json, os, signal, ssl, sys
from aiosmtpd.smtp import MISSING, SMTP, AuthResult, LoginPassword
CERT, KEY, SPOOL = sys.argv[1:4]; PORT_STARTTLS, PORT_TLS = int(sys.argv[4]), int(sys.argv[5])
USERS = {b"alice": b"alice-pw-1", b"bob": b"bob-pw-2"}          # invented test values
TOKENS = {"good-token-alice": "alice"}                          # XOAUTH2 bearer -> user
REFUSED = {"nobody@example.test"}                               # RCPT answered 550
os.makedirs(SPOOL, exist_ok=True)
seq = itertools.count(1 + sum(f.endswith(".eml") for f in os.listdir(SPOOL)))  # never overwrite
class SinkSMTP(SMTP):
    def _getparams(self, params):            # 1.4 answers 555 to RFC 4954 "MAIL FROM:<a> AUTH=<b>"
        result = super()._getparams(params)
        if result: result.pop("AUTH", None)
        return result

def authenticator(server, session, envelope, mechanism, auth_data):
    ok = isinstance(auth_data, LoginPassword) and USERS.get(auth_data.login) == auth_data.password
    return AuthResult(success=ok, handled=False, auth_data=auth_data.login.decode() if ok else None)

class Sink:
    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if address.lower() in REFUSED:
            return "550 5.1.1 <%s>: Recipient address rejected" % address
        envelope.rcpt_tos.append(address)
        return "250 2.1.5 OK"
    async def handle_DATA(self, server, session, envelope):
        n = next(seq)
        with open(os.path.join(SPOOL, "%06d.eml" % n), "wb") as f:
            f.write(envelope.original_content)
        meta = {"seq": n, "port": server.transport.get_extra_info("sockname")[1],
                "auth": session.auth_data, "mail_from": envelope.mail_from, "rcpt_tos": envelope.rcpt_tos,
                "mail_options": envelope.mail_options, "size": len(envelope.original_content)}
        with open(os.path.join(SPOOL, "index.jsonl"), "a") as f:
            f.write(json.dumps(meta) + "\n")
        return "250 2.0.0 OK queued as %06d" % n
    async def auth_XOAUTH2(self, server, args):                 # advertised as "XOAUTH2"
        try:
            raw = base64.b64decode(args[1], validate=True) if len(args) > 1 else \
                await server.challenge_auth("", encode_to_b64=False)
            if raw is MISSING:                                   # "*" or bad base64: already answered
                return AuthResult(success=False, handled=True)
            fields = dict(p.split("=", 1) for p in raw.decode().split("\x01") if "=" in p)
            user, token = fields.get("user"), fields.get("auth", "").removeprefix("Bearer ")
        except (binascii.Error, UnicodeDecodeError, ValueError):
            return AuthResult(success=False, handled=False, message="501 5.5.2 Bad XOAUTH2 data")
        if user and TOKENS.get(token) == user:                  # no user= must not match None
            return AuthResult(success=True, auth_data=user)
        err = json.dumps({"status": "401", "schemes": "Bearer", "scope": "https://mail.example.test/"})
        if await server.challenge_auth(err) is MISSING:          # "334 <base64 JSON>", client answers ""
            return AuthResult(success=False, handled=True)
        return AuthResult(success=False, handled=False, message="535 5.7.8 Username and Password not accepted")

async def main():
    ctx = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH); ctx.load_cert_chain(CERT, KEY)
    common = dict(hostname="localhost", authenticator=authenticator, auth_required=True,
                  enable_SMTPUTF8=True, data_size_limit=10 * 1024 * 1024)
    loop = asyncio.get_running_loop()
    s1 = await loop.create_server(lambda: SinkSMTP(Sink(), tls_context=ctx, auth_require_tls=True, **common),
                                  "127.0.0.1", PORT_STARTTLS)   # AUTH only after STARTTLS
    s2 = await loop.create_server(lambda: SinkSMTP(Sink(), auth_require_tls=False, **common),
                                  "127.0.0.1", PORT_TLS, ssl=ctx)  # implicit TLS: see pitfalls
    stop = asyncio.Event()
    loop.add_signal_handler(signal.SIGTERM, stop.set); loop.add_signal_handler(signal.SIGINT, stop.set)
    print("sink ready", PORT_STARTTLS, PORT_TLS, flush=True)
    await stop.wait(); s1.close(); s2.close()
asyncio.run(main())
