#!/usr/bin/env python3
"""Serves the files of one directory over HTTP (or HTTPS) on 127.0.0.1, as the licence
publishers do: ETag and Last-Modified on every file, 304 for a matching If-None-Match
or an If-Modified-Since not older than the file. Any test may run it; it needs nothing
but Python 3 and the directory it is given, for example the output of
`samapi generate --zip --daily mon:20 DIR`.

usage: licence_server.py ROOT [--port-file FILE] [--log FILE] [--cert CERT --key KEY]

Once it listens it prints its port on a line of its own on standard output and, with
--port-file, writes it to FILE (renamed into place, so a reader never sees half).
--log appends "PATH STATUS BYTES USER-AGENT" for each request. With --cert and --key it speaks
TLS only. It runs until killed.

Faults are asked for by name lists in ROOT, read at each request: a file named in
ROOT/.cut is sent with its full Content-Length but only half its bytes before the
connection closes; one named in ROOT/.stall sends half and then nothing for 30 s; one
named in ROOT/.no-etag is served without an ETag (Last-Modified only). A line
"NAME URL" in ROOT/.redirect answers NAME with a 302 to URL. A line "NAME LENGTH" in
ROOT/.long-etag gives NAME an ETag of LENGTH bytes. A file named in ROOT/.trickle is
sent one byte every 0.9 s; one named in ROOT/.chunked is sent in chunks without a
Content-Length, one named in ROOT/.no-length without a Content-Length or chunks, ended
by the close of the connection.

As common servers do, a request with a header field (name, colon, value) longer than
8190 bytes, or than the number in ROOT/.header-limit, is answered 400.
"""
import hashlib
import http.server
import os
import argparse
import socketserver
import ssl
import sys
import time
from email.utils import formatdate, parsedate_to_datetime


def names_in(path):
    try:
        with open(path) as listing:
            return set(listing.read().split())
    except OSError:
        return set()


class Handler(http.server.BaseHTTPRequestHandler):
    def log_message(self, *args):
        pass

    # A client that hangs up on a refused file is no fault of the server's.
    def handle(self):
        try:
            super().handle()
        except (BrokenPipeError, ConnectionResetError):
            pass

    def record(self, status, sent):
        if self.server.log_file:
            with open(self.server.log_file, "a") as log:
                log.write("%s %d %d %s\n" % (self.path, status, sent, self.headers.get("User-Agent", "-")))

    def unchanged(self, etag, modified):
        if etag is not None and "If-None-Match" in self.headers:
            return self.headers["If-None-Match"] == etag
        since = self.headers.get("If-Modified-Since")
        if since is None:
            return False
        try:
            return int(modified) <= parsedate_to_datetime(since).timestamp()
        except (TypeError, ValueError):
            return False

    def listed(self, control, name):
        return name in names_in(os.path.join(self.server.root, control))

    def pairs(self, control):
        try:
            with open(os.path.join(self.server.root, control)) as listing:
                return dict(line.split() for line in listing if len(line.split()) == 2)
        except OSError:
            return {}

    def header_limit(self):
        try:
            with open(os.path.join(self.server.root, ".header-limit")) as limit:
                return int(limit.read())
        except (OSError, ValueError):
            return 8190

    def send_slowly(self, body):
        sent = 0
        try:
            for at in range(len(body)):
                self.wfile.write(body[at : at + 1])
                self.wfile.flush()
                sent += 1
                time.sleep(0.9)
        except (BrokenPipeError, ConnectionResetError):
            pass
        return sent

    def redirect(self, name):
        try:
            with open(os.path.join(self.server.root, ".redirect")) as listing:
                for line in listing:
                    fields = line.split()
                    if len(fields) == 2 and fields[0] == name:
                        return fields[1]
        except OSError:
            pass
        return None

    def do_GET(self):
        name = os.path.basename(self.path)
        path = os.path.join(self.server.root, name)
        if any(len(key) + 1 + len(value) > self.header_limit() for key, value in self.headers.items()):
            self.send_error(400, "Request Header Or Cookie Too Large")
            self.record(400, 0)
            return
        target = self.redirect(name)
        if target is not None:
            self.send_response(302)
            self.send_header("Location", target)
            self.send_header("Content-Length", "0")
            self.end_headers()
            self.record(302, 0)
            return
        if not name or name.startswith(".") or not os.path.isfile(path):
            self.send_error(404)
            self.record(404, 0)
            return
        with open(path, "rb") as served:
            body = served.read()
        modified = os.path.getmtime(path)
        etag = None if self.listed(".no-etag", name) else '"%s"' % hashlib.sha1(body).hexdigest()[:16]
        long_etag = self.pairs(".long-etag").get(name)
        if etag is not None and long_etag is not None:
            etag = '"%s"' % (etag.strip('"') * int(long_etag))[: int(long_etag) - 2]
        if self.unchanged(etag, modified):
            self.send_response(304)
            if etag is not None:
                self.send_header("ETag", etag)
            self.end_headers()
            self.record(304, 0)
            return
        chunked, no_length = self.listed(".chunked", name), self.listed(".no-length", name)
        if chunked:
            self.protocol_version = "HTTP/1.1"
        self.send_response(200)
        self.send_header("Content-Type", "application/zip")
        if chunked:
            self.send_header("Transfer-Encoding", "chunked")
        elif not no_length:
            self.send_header("Content-Length", str(len(body)))
        if etag is not None:
            self.send_header("ETag", etag)
        self.send_header("Last-Modified", formatdate(modified, usegmt=True))
        self.end_headers()
        if chunked or no_length:
            sent = 0
            try:
                for at in range(0, len(body), 65536):
                    piece = body[at : at + 65536]
                    self.wfile.write(b"%x\r\n%s\r\n" % (len(piece), piece) if chunked else piece)
                    sent += len(piece)
                if chunked:
                    self.wfile.write(b"0\r\n\r\n")
            except (BrokenPipeError, ConnectionResetError):
                pass
            self.close_connection = True
            self.record(200, sent)
            return
        if self.listed(".trickle", name):
            self.record(200, self.send_slowly(body))
            return
        if self.listed(".cut", name):
            self.wfile.write(body[: len(body) // 2])
            self.wfile.flush()
            self.close_connection = True
            self.record(200, len(body) // 2)
            return
        if self.listed(".stall", name):
            self.wfile.write(body[: len(body) // 2])
            self.wfile.flush()
            self.record(200, len(body) // 2)
            time.sleep(30)
            return
        self.wfile.write(body)
        self.record(200, len(body))


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True


def main():
    parser = argparse.ArgumentParser(description="Serves ROOT's files on 127.0.0.1.")
    parser.add_argument("root")
    parser.add_argument("--port-file")
    parser.add_argument("--log")
    parser.add_argument("--cert")
    parser.add_argument("--key")
    options = parser.parse_args()
    if (options.cert is None) != (options.key is None):
        parser.error("--cert and --key go together")
    server = Server(("127.0.0.1", 0), Handler)
    server.root, server.log_file = options.root, options.log
    if options.cert:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(options.cert, options.key)
        server.socket = context.wrap_socket(server.socket, server_side=True)
    port = str(server.server_address[1])
    if options.port_file:
        with open(options.port_file + ".tmp", "w") as port_file:
            port_file.write(port)
        os.rename(options.port_file + ".tmp", options.port_file)
    print(port, flush=True)
    server.serve_forever()


main()
