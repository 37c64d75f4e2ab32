#!/usr/bin/env python3
"""Serves the files of one directory over HTTP (or HTTPS) on 127.0.0.1 for the refresh
tests, as the licence publishers do: ETag and Last-Modified, 304 for a matching
If-None-Match. A file named in ROOT/.cut is sent with its full Content-Length but only
half its bytes before the connection closes; one named in ROOT/.stall sends half and
then nothing more. Each request is logged as "PATH STATUS BYTES" to the log file.

usage: licence_server.py ROOT PORT_FILE LOG_FILE [CERT KEY]
"""
import hashlib
import http.server
import os
import socketserver
import ssl
import sys
import time
from email.utils import formatdate


def names_in(path):
    try:
        with open(path) as listing:
            return set(listing.read().split())
    except OSError:
        return set()


class Handler(http.server.BaseHTTPRequestHandler):
    def log_message(self, *args):
        pass

    def record(self, status, sent):
        with open(self.server.log_file, "a") as log:
            log.write("%s %d %d\n" % (self.path, status, sent))

    def do_GET(self):
        name = os.path.basename(self.path)
        path = os.path.join(self.server.root, name)
        if not name or name.startswith(".") or not os.path.isfile(path):
            self.send_error(404)
            self.record(404, 0)
            return
        with open(path, "rb") as served:
            body = served.read()
        etag = '"%s"' % hashlib.sha1(body).hexdigest()[:16]
        if self.headers.get("If-None-Match") == etag:
            self.send_response(304)
            self.send_header("ETag", etag)
            self.end_headers()
            self.record(304, 0)
            return
        self.send_response(200)
        self.send_header("Content-Type", "application/zip")
        self.send_header("Content-Length", str(len(body)))
        self.send_header("ETag", etag)
        self.send_header("Last-Modified", formatdate(os.path.getmtime(path), usegmt=True))
        self.end_headers()
        if name in names_in(os.path.join(self.server.root, ".cut")):
            self.wfile.write(body[: len(body) // 2])
            self.wfile.flush()
            self.close_connection = True
            self.record(200, len(body) // 2)
            return
        if name in names_in(os.path.join(self.server.root, ".stall")):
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
    root, port_file, log_file = sys.argv[1:4]
    server = Server(("127.0.0.1", 0), Handler)
    server.root, server.log_file = root, log_file
    if len(sys.argv) == 6:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(sys.argv[4], sys.argv[5])
        server.socket = context.wrap_socket(server.socket, server_side=True)
    with open(port_file + ".tmp", "w") as port:
        port.write(str(server.server_address[1]))
    os.rename(port_file + ".tmp", port_file)
    server.serve_forever()


main()
