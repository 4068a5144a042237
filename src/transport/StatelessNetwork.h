#pragma once

class QNetworkAccessManager;

// The application's HTTP client for calls that carry nothing from one to the next (sign-in, model
// services): no cookie jar, no cache, redirects only to an equally safe scheme. Each caller sets its
// own time-out on its requests. Made on first use, on the main thread, and kept for the life of the
// process: deleting it with the application waits at most five seconds for its worker thread, and a
// thread slower than that on a busy machine leaves its connections behind.
QNetworkAccessManager &statelessNetwork();
