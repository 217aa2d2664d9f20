#!/usr/bin/env python3
"""A small HTTP server on 127.0.0.1 for download tests.

Serves the files of a folder and a few fixed answers, prints "PORT <n>" once it
listens, and stops by itself after a while in case its test did not stop it.
"""
import argparse
import http.server
import select
import threading
import time


class Handler(http.server.SimpleHTTPRequestHandler):
    def do_GET(self):
        if self.path == "/empty":
            self.answer(200, b"")
        elif self.path == "/error-page" or self.path.startswith("/error-page/"):
            self.answer(500, b"<html><body>Internal error</body></html>")
        elif self.path == "/redirect-to-file":
            self.redirect("file:///etc/hostname")
        elif self.path.startswith("/redirect-to/"):
            self.redirect(self.path[len("/redirect-to"):])
        elif self.path.startswith("/undeclared-bytes/"):
            # A body without a length, ended by closing the connection.
            count = int(self.path.rsplit("/", 1)[1])
            self.send_response(200)
            self.send_header("Content-Type", "application/octet-stream")
            self.end_headers()
            self.wfile.write(b"x" * count)
            self.close_connection = True
        elif self.path.startswith("/declared-bytes/"):
            count = int(self.path.rsplit("/", 1)[1])
            self.answer(200, b"x" * count)
        elif self.path.startswith("/trickle/"):
            # "/trickle/<n>/<any>": n bytes without a length, one every fifth of a second.
            self.trickle(int(self.path.split("/")[2]))
        elif self.path.startswith("/stall/"):
            # Headers and a first few bytes of a longer body, then nothing for half a minute or until the
            # client leaves.
            self.send_response(200)
            self.send_header("Content-Type", "application/octet-stream")
            self.send_header("Content-Length", "1000")
            self.end_headers()
            self.wfile.write(b"<" * 10)
            select.select([self.connection], [], [], 30)
            self.close_connection = True
        else:
            super().do_GET()

    def answer(self, status, body):
        self.send_response(status)
        self.send_header("Content-Type", "text/plain")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def trickle(self, count):
        self.send_response(200)
        self.send_header("Content-Type", "application/octet-stream")
        self.end_headers()
        try:
            for _ in range(count):
                self.wfile.write(b"x")
                time.sleep(0.2)
        except OSError:
            pass  # the client left
        self.close_connection = True

    def redirect(self, location):
        self.send_response(302)
        self.send_header("Location", location)
        self.send_header("Content-Length", "0")
        self.end_headers()

    def log_message(self, *args):
        pass


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--directory", required=True)
    parser.add_argument("--lifetime", type=float, default=120.0)
    options = parser.parse_args()

    def make_handler(*args, **kwargs):
        return Handler(*args, directory=options.directory, **kwargs)

    # A request of its own thread each: a trickling answer holds up no other.
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), make_handler)
    server.daemon_threads = True
    timer = threading.Timer(options.lifetime, server.shutdown)
    timer.daemon = True
    timer.start()
    print("PORT", server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
