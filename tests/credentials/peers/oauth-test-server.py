#!/usr/bin/python3
"""OAuth 2.0 authorization server for the credentials tests: in memory, auto-consent, 127.0.0.1 only.

Built on Debian's python3-authlib and python3-flask, run with /usr/bin/python3. Prints "LISTENING <port>"
when ready. Clients (invented): wrenfield-test-public (no secret) and wrenfield-test-confidential
(secret invented-client-secret). PKCE S256 is required; refresh tokens rotate.

Test switches: POST /_test/fail what=<switch>&times=N makes the next N matching requests fail:
  access_denied   /authorize redirects with error=access_denied (device flow: the approval is a denial)
  invalid_grant   a code or refresh exchange answers 400 invalid_grant
  slow_down       the next device poll answers slow_down
  expired_token   the next device poll answers expired_token
  503             any endpoint answers 503 text/plain
GET /_test/stats counts requests per path; /_test/answer?status=&type=&body= gives a canned answer; POST /_test/revoke_access token=... ends one access token while
its refresh token stays good; POST /introspect-dovecot token=... answers Dovecot's oauth2 passdb.
"""
import argparse, os, sys, threading, time
from collections import Counter
from urllib.parse import urlsplit
from flask import Flask, Response, jsonify, request
from werkzeug.serving import make_server, WSGIRequestHandler
from authlib.integrations.flask_oauth2 import AuthorizationServer
from authlib.oauth2.rfc6749 import ClientMixin, TokenMixin, grants, InvalidGrantError, InvalidRequestError
from authlib.oauth2.rfc7636 import CodeChallenge
from authlib.oauth2.rfc7009 import RevocationEndpoint
from authlib.oauth2.rfc7662 import IntrospectionEndpoint
from authlib.oauth2.rfc8628 import DEVICE_CODE_GRANT_TYPE, DeviceAuthorizationEndpoint, DeviceCodeGrant, \
    DeviceCredentialDict

ap = argparse.ArgumentParser()
ap.add_argument('--port', type=int, default=0)
ap.add_argument('--interval', type=int, default=1, help='device polling interval (s)')
ap.add_argument('--device-lifetime', type=int, default=1800)
ap.add_argument('--access-lifetime', type=int, default=3600)
ap.add_argument('--user', default='test-user', help='the one user; Dovecot logs in as this name')
ap.add_argument('--lenient-polling', action='store_true', help='no slow_down for early polls (tests that shorten waits)')
ap.add_argument('--quiet', action='store_true', help='no request log (it shows authorization queries)')
ap.add_argument('--exit-with-stdin', action='store_true', help='end when stdin closes (the test process is gone)')
args = ap.parse_args()
os.environ['AUTHLIB_INSECURE_TRANSPORT'] = '1'   # else 500 insecure_transport on http://127.0.0.1

USER = args.user
AUTH_METHODS = ['client_secret_basic', 'client_secret_post', 'none']
GRANT_TYPES = {'authorization_code', 'refresh_token', DEVICE_CODE_GRANT_TYPE}
CODES, ACCESS, REFRESH, DEVICE, USER_GRANTS = {}, {}, {}, {}, {}
FAIL = {'access_denied': 0, 'invalid_grant': 0, 'slow_down': 0, 'expired_token': 0, '503': 0}
STATS = Counter()
lock = threading.Lock()


def take(switch):
    with lock:
        armed = FAIL[switch] > 0
        FAIL[switch] -= armed
        return armed


class Client(ClientMixin):
    def __init__(self, client_id, secret=None): self.client_id, self.secret = client_id, secret
    def get_client_id(self): return self.client_id
    def get_default_redirect_uri(self): return None
    def get_allowed_scope(self, scope): return scope or ''
    def check_client_secret(self, secret): return self.secret is not None and secret == self.secret
    def check_response_type(self, response_type): return response_type == 'code'
    def check_grant_type(self, grant_type): return grant_type in GRANT_TYPES
    def check_endpoint_auth_method(self, method, endpoint): return (method == 'none') == (self.secret is None)

    def check_redirect_uri(self, uri):
        # RFC 8252 7.3: loopback, any port; "localhost" without a path is Microsoft's form.
        u = urlsplit(uri)
        return (u.scheme == 'http' and u.hostname in ('127.0.0.1', '::1', 'localhost') and u.port is not None
                and u.path in ('/', '') and not u.query and not u.fragment)


CLIENTS = {c.client_id: c for c in (Client('wrenfield-test-public'),
                                    Client('wrenfield-test-confidential', 'invented-client-secret'))}


class TokenRef(TokenMixin):
    def __init__(self, rec, kind): self.rec, self.kind = rec, kind
    def check_client(self, client): return self.rec['client_id'] == client.get_client_id()
    def get_scope(self): return self.rec.get('scope', '')
    def get_expires_in(self): return self.rec['expires_in']
    def is_expired(self): return self.kind == 'access' and time.time() >= self.rec['iat'] + self.rec['expires_in']
    def is_revoked(self): return self.rec['revoked'] or (self.kind == 'refresh' and self.rec['rotated'])


def find_token(value, hint=None):
    tables = [('access', ACCESS), ('refresh', REFRESH)]
    for kind, table in (tables[::-1] if hint == 'refresh_token' else tables):
        if value in table:
            return TokenRef(table[value], kind)


def save_token(token, req):
    rec = dict(token, client_id=req.client.get_client_id(), user=req.user, iat=int(time.time()),
               revoked=False, rotated=False)
    ACCESS[token['access_token']] = rec
    if 'refresh_token' in token:
        REFRESH[token['refresh_token']] = rec


class AuthCode:
    def __init__(self, code, data): self.code, self.data = code, data
    def get_redirect_uri(self): return self.data['redirect_uri']
    def get_scope(self): return self.data['scope']


class PKCE(CodeChallenge):
    """CodeChallenge(required=True) still lets a request without a challenge, or with "plain", through."""
    SUPPORTED_CODE_CHALLENGE_METHOD = ['S256']

    def validate_code_challenge(self, grant):
        data = grant.request.data
        if not data.get('code_challenge') or data.get('code_challenge_method') != 'S256':
            raise InvalidRequestError('PKCE with code_challenge_method=S256 is required')

    def get_authorization_code_challenge(self, ac): return ac.data['challenge']
    def get_authorization_code_challenge_method(self, ac): return ac.data['method']


class AuthorizationCodeGrant(grants.AuthorizationCodeGrant):
    TOKEN_ENDPOINT_AUTH_METHODS = AUTH_METHODS

    def save_authorization_code(self, code, req):
        CODES[code] = dict(client_id=req.client.get_client_id(), redirect_uri=req.redirect_uri,
                           scope=req.scope, user=req.user, exp=time.time() + 60,
                           challenge=req.data.get('code_challenge'), method=req.data.get('code_challenge_method'))

    def query_authorization_code(self, code, client):
        c = CODES.get(code)
        if c and c['client_id'] == client.get_client_id() and time.time() < c['exp']:
            return AuthCode(code, c)

    def delete_authorization_code(self, ac): CODES.pop(ac.code, None)
    def authenticate_user(self, ac): return ac.data['user']


class RefreshTokenGrant(grants.RefreshTokenGrant):
    TOKEN_ENDPOINT_AUTH_METHODS = AUTH_METHODS
    INCLUDE_NEW_REFRESH_TOKEN = True

    def authenticate_refresh_token(self, value):
        t = find_token(value, 'refresh_token')
        return t if t and t.kind == 'refresh' and not t.is_revoked() else None

    def authenticate_user(self, credential): return credential.rec['user']
    def revoke_old_credential(self, credential): credential.rec['rotated'] = True


class DeviceGrant(DeviceCodeGrant):
    TOKEN_ENDPOINT_AUTH_METHODS = AUTH_METHODS

    def query_device_credential(self, device_code):
        if device_code not in DEVICE:
            raise InvalidGrantError('unknown or already used device_code')
        return DEVICE[device_code]

    def query_user_grant(self, user_code): return USER_GRANTS.get(user_code)

    def should_slow_down(self, cred):
        now, last = time.monotonic(), cred.get('last_poll')
        cred['last_poll'] = now
        early = not args.lenient_polling and last is not None and now - last < cred['interval'] * 0.8
        if take('slow_down') or early:
            cred['interval'] += 5                     # RFC 8628 3.5
            return True
        return False

    def create_token_response(self):
        result = super().create_token_response()
        DEVICE.pop(self.request.data['device_code'], None)
        return result


class DeviceEndpoint(DeviceAuthorizationEndpoint):
    CLIENT_AUTH_METHODS = AUTH_METHODS
    INTERVAL = args.interval
    EXPIRES_IN = args.device_lifetime

    def get_verification_uri(self): return request.host_url + 'device'

    def save_device_credential(self, client_id, scope, data):
        DEVICE[data['device_code']] = DeviceCredentialDict(
            client_id=client_id, scope=scope, expires_at=time.time() + data['expires_in'], **data)


class Revocation(RevocationEndpoint):
    CLIENT_AUTH_METHODS = AUTH_METHODS
    def query_token(self, value, hint): return find_token(value, hint)
    def revoke_token(self, token, req): token.rec['revoked'] = True


class Introspection(IntrospectionEndpoint):
    CLIENT_AUTH_METHODS = AUTH_METHODS
    def query_token(self, value, hint): return find_token(value, hint)
    def check_permission(self, token, client, req): return token.check_client(client)

    def introspect_token(self, t):
        r = t.rec
        out = dict(active=True, client_id=r['client_id'], scope=r.get('scope', ''), sub=r['user'], iat=r['iat'],
                   token_type='Bearer' if t.kind == 'access' else 'refresh_token')
        if t.kind == 'access':
            out['exp'] = r['iat'] + r['expires_in']
        return out


app = Flask(__name__)
app.config.update(OAUTH2_REFRESH_TOKEN_GENERATOR=True,
                  OAUTH2_TOKEN_EXPIRES_IN={g: args.access_lifetime for g in GRANT_TYPES})
server = AuthorizationServer(app, query_client=CLIENTS.get, save_token=save_token)
server.register_grant(AuthorizationCodeGrant, [PKCE()])
server.register_grant(RefreshTokenGrant)
server.register_grant(DeviceGrant)
for endpoint in (DeviceEndpoint, Introspection):
    server.register_endpoint(endpoint)


@app.before_request
def count_and_maybe_fail():
    if request.path.startswith('/_test/'):
        return None
    with lock:
        STATS[request.path] += 1
    if take('503'):
        return Response('temporarily unavailable\n', 503, {'Retry-After': '1', 'Content-Type': 'text/plain'})


@app.get('/authorize')
def authorize():
    return server.create_authorization_response(grant_user=None if take('access_denied') else USER)


@app.post('/token')
def token():
    grant = request.form.get('grant_type')
    if grant in ('authorization_code', 'refresh_token') and take('invalid_grant'):
        return jsonify(error='invalid_grant', error_description='forced by test switch'), 400
    if grant == DEVICE_CODE_GRANT_TYPE and take('expired_token'):
        return jsonify(error='expired_token', error_description='forced by test switch'), 400
    return server.create_token_response()


@app.post('/device_authorization')
def device_authorization(): return server.create_endpoint_response('device_authorization')
@app.post('/revoke')
def revoke():
    # Like Google's endpoint: the token alone, no client authentication (RFC 7009 lets a server choose).
    t = find_token(request.form.get('token', ''), request.form.get('token_type_hint'))
    if t:
        t.rec['revoked'] = True
    return jsonify({})
@app.post('/introspect')
def introspect(): return server.create_endpoint_response('introspection')


@app.post('/introspect-dovecot')
def introspect_dovecot():
    # Dovecot's oauth2 passdb posts token=<bearer> without client authentication.
    t = find_token(request.form.get('token', ''), 'access_token')
    if not t or t.kind != 'access' or t.is_revoked() or t.is_expired():
        return jsonify(active=False)
    return jsonify(active=True, username=t.rec['user'], scope=t.rec.get('scope', ''))


@app.get('/device')
def device_verify():
    code = request.args.get('user_code', '')
    if not any(c['user_code'] == code for c in list(DEVICE.values())):
        return 'unknown user_code\n', 404
    USER_GRANTS[code] = (USER, not take('access_denied'))
    return 'approved\n' if USER_GRANTS[code][1] else 'denied\n'


@app.post('/_test/fail')
def arm():
    what = request.form.get('what', '')
    if what not in FAIL:
        return jsonify(error='unknown switch', switches=sorted(FAIL)), 400
    with lock:
        FAIL[what] = int(request.form.get('times', '1'))
        return jsonify(FAIL)


@app.get('/_test/stats')
def stats():
    with lock:
        return jsonify(dict(STATS))


@app.route('/_test/answer', methods=['GET', 'POST'])
def canned_answer():
    # A fixed answer for the error mapping: ?status=N&type=text/html&body=...
    return Response(request.args.get('body', ''), int(request.args.get('status', '200')),
                    {'Content-Type': request.args.get('type', 'application/json')})


@app.post('/_test/revoke_access')
def revoke_access():
    rec = ACCESS.pop(request.form.get('token', ''), None)
    return jsonify(removed=rec is not None)


class QuietHandler(WSGIRequestHandler):
    def log_request(self, *a, **k):
        pass


def exit_with_parent():
    # The test holds our stdin open; when it dies (even by a crash) stdin ends and so do we.
    sys.stdin.read()
    os._exit(0)


if __name__ == '__main__':
    if args.exit_with_stdin:
        threading.Thread(target=exit_with_parent, daemon=True).start()
    srv = make_server('127.0.0.1', args.port, app, threaded=True,
                      request_handler=QuietHandler if args.quiet else WSGIRequestHandler)
    print(f'LISTENING {srv.server_port}', flush=True)
    srv.serve_forever()
