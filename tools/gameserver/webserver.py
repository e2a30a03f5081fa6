#!/usr/bin/env python3
"""Local web server for the sound pack: plain HTTP on loopback, serving a
folder of sound files under /soundpack/ and, beside them, the gzip file
list the client's updater reads (file_manifest_audio.txt.gz).

The list is made from the folder at each request: one line per file,
"SHA1 SIZE NAME", the name relative to the folder with "/" separators.
Only the files the list names are served; every other path is 404.
"""

import argparse
import gzip
import hashlib
import http.server
import os
import signal
import socket
import socketserver
import sys
import threading
import time
import urllib.parse

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

from vornhold_server import loopback_host, port_number  # noqa: E402

ROOT_PATH = "/soundpack"
LIST_NAME = "file_manifest_audio.txt.gz"
# Names the client refuses anyway; the list never offers them.
RESERVED = {"update_manifest.lst", "update_manifest.lst.tmp", "update_exclude.lst", "download.lck"}


def out(message):
    print(time.strftime("%H:%M:%S ") + message, flush=True)


def pack_files(folder):
    """{name: path} of every regular file below folder, names with "/"."""
    files = {}
    for dirpath, dirnames, filenames in os.walk(folder):
        dirnames[:] = sorted(d for d in dirnames if not d.startswith(".") and d != "tmp")
        for filename in sorted(filenames):
            if filename.startswith("."):
                continue
            path = os.path.join(dirpath, filename)
            if not os.path.isfile(path) or os.path.islink(path):
                continue
            name = os.path.relpath(path, folder).replace(os.sep, "/")
            if name in RESERVED or any(ord(c) < 0x20 or c == "\x7f" for c in name):
                continue
            files[name] = path
    return files


def file_list(files):
    """The text of the list for {name: path}."""
    lines = ["# Vornhold demo sound pack, made by tools/gameserver/webserver.py"]
    for name in sorted(files):
        with open(files[name], "rb") as f:
            data = f.read()
        lines.append("%s %d %s" % (hashlib.sha1(data).hexdigest(), len(data), name))
    return ("\n".join(lines) + "\n").encode("utf-8")


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    server_version = "VornholdWeb/1.0"

    def log_message(self, fmt, *args):
        self.server.log_line("%s %s" % (self.address_string(), fmt % args))

    def send_body(self, status, body, content_type):
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(body)))
        self.send_header("Connection", "close")
        self.end_headers()
        if self.command != "HEAD":
            self.wfile.write(body)
        self.close_connection = True

    def do_GET(self):
        path = urllib.parse.unquote(urllib.parse.urlsplit(self.path).path, errors="replace")
        files = pack_files(self.server.pack)
        if path == ROOT_PATH + "/" + LIST_NAME:
            self.send_body(200, gzip.compress(file_list(files), mtime=0), "application/gzip")
            return
        prefix = ROOT_PATH + "/"
        name = path[len(prefix):] if path.startswith(prefix) else None
        if name in files:
            with open(files[name], "rb") as f:
                self.send_body(200, f.read(), "application/octet-stream")
            return
        self.send_body(404, b"not found\n", "text/plain")

    do_HEAD = do_GET


class WebServer(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True

    def __init__(self, address, pack, log_path):
        self.pack = pack
        self.log_path = log_path
        self.log_lock = threading.Lock()
        if ":" in address[0]:
            self.address_family = socket.AF_INET6
        super().__init__(address, Handler)

    def log_line(self, line):
        with self.log_lock:
            with open(self.log_path, "a", encoding="utf-8") as f:
                f.write(line + "\n")


def parse_args(argv):
    p = argparse.ArgumentParser(description="Local Vornhold sound-pack web server (HTTP, loopback only).")
    p.add_argument("--pack", required=True, help="folder of sound files to serve")
    p.add_argument("--host", type=loopback_host, default="127.0.0.1",
                   help="loopback address to listen on (default 127.0.0.1)")
    p.add_argument("--port", type=port_number, default=0, help="port (default 0: a free one)")
    p.add_argument("--state-dir", default=os.path.join(HERE, "state"),
                   help="where the port file web-port and the log web.log go")
    return p.parse_args(argv)


def main(argv=None):
    args = parse_args(sys.argv[1:] if argv is None else argv)
    os.makedirs(args.state_dir, exist_ok=True)
    port_file = os.path.join(args.state_dir, "web-port")
    try:
        os.remove(port_file)
    except OSError:
        pass
    if not os.path.isdir(args.pack):
        print("webserver: no such folder: %s" % args.pack, file=sys.stderr, flush=True)
        return 1
    log_path = os.path.join(args.state_dir, "web.log")
    open(log_path, "w").close()
    try:
        server = WebServer((args.host, args.port), os.path.abspath(args.pack), log_path)
    except OSError as exc:
        print("webserver: %s" % exc, file=sys.stderr, flush=True)
        return 1
    port = server.server_address[1]
    with open(port_file + ".tmp", "w") as f:
        f.write("%d\n" % port)
    os.replace(port_file + ".tmp", port_file)
    out("sound pack on http://%s:%d%s/ (%d files)" % (args.host, port, ROOT_PATH, len(pack_files(args.pack))))

    def on_signal(_signum, _frame):
        threading.Thread(target=server.shutdown, daemon=True).start()

    signal.signal(signal.SIGTERM, on_signal)
    signal.signal(signal.SIGINT, on_signal)
    try:
        server.serve_forever(poll_interval=0.2)
    finally:
        server.server_close()
        try:
            os.remove(port_file)
        except OSError:
            pass
    return 0


if __name__ == "__main__":
    sys.exit(main())
