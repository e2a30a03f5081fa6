#!/usr/bin/env python3
"""Local Vornhold game server: TLS on loopback, a small demo world, and
scenario and stream modes for tests and benchmarks. See README.md."""

import argparse
import ipaddress
import os
import signal
import socket
import ssl
import sys
import threading
import time

import certs
import demo
import scripted
import soak
import streaming
from connection import Connection, ReceivedLog

HERE = os.path.dirname(os.path.abspath(__file__))
HANDSHAKE_TIMEOUT = 10.0
MAX_CLIENTS = 32

_print_lock = threading.Lock()


def out(message):
    with _print_lock:
        print(time.strftime("%H:%M:%S ") + message, flush=True)


def loopback_host(value):
    """Only loopback addresses: this server is for one machine."""
    host = "127.0.0.1" if value == "localhost" else value
    try:
        addr = ipaddress.ip_address(host)
    except ValueError:
        raise argparse.ArgumentTypeError("not an IP address: %r" % value)
    if not addr.is_loopback:
        raise argparse.ArgumentTypeError("not a loopback address: %r" % value)
    return str(addr)


def port_number(value):
    port = int(value)
    if not 0 <= port <= 65535:
        raise argparse.ArgumentTypeError("port out of range: %r" % value)
    return port


def parse_args(argv):
    p = argparse.ArgumentParser(description="Local Vornhold game server (TLS, loopback only).")
    p.add_argument("--host", type=loopback_host, default="127.0.0.1",
                   help="loopback address to listen on (default 127.0.0.1)")
    p.add_argument("--port", type=port_number, default=3102,
                   help="port (default 3102; 0 picks a free one)")
    p.add_argument("--state-dir", default=os.path.join(HERE, "state"),
                   help="certificate, port file, logs and results (default: state/ beside this file)")
    p.add_argument("--log", help="file of received lines (default STATE/received.log)")
    mode = p.add_mutually_exclusive_group()
    mode.add_argument("--script", help="play this scenario on every connection")
    mode.add_argument("--stream", help="send this file after the greeting and time it")
    p.add_argument("--stream-seconds", type=float,
                   help="soak: send the stream file again and again for this many seconds")
    p.add_argument("--stream-login", default="Streamer",
                   help="player name in the login record that ends a stream")
    p.add_argument("--once", action="store_true",
                   help="stop after the first connection has ended")
    return p.parse_args(argv)


def write_atomically(path, text):
    tmp = path + ".tmp"
    with open(tmp, "w", encoding="utf-8") as f:
        f.write(text)
    os.replace(tmp, path)


class Server:
    def __init__(self, args):
        self.args = args
        self.state = os.path.abspath(args.state_dir)
        self.stop = threading.Event()
        self.slots = threading.BoundedSemaphore(MAX_CLIENTS)
        self.count = 0
        self.steps = None

    def prepare(self):
        os.makedirs(self.state, exist_ok=True)
        # Results of an earlier run must not be mistaken for this one's.
        for name in ("port", "script-result.txt", "stream-result.txt", "stream-progress.txt"):
            try:
                os.remove(os.path.join(self.state, name))
            except FileNotFoundError:
                pass
        if self.args.script:
            with open(self.args.script, encoding="utf-8") as f:
                self.steps = scripted.parse_script(f.read())
        if self.args.stream and not os.path.isfile(self.args.stream):
            raise OSError("stream file not found: %s" % self.args.stream)
        cert, key = certs.ensure_certificate(self.state, out)
        self.context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        self.context.minimum_version = ssl.TLSVersion.TLSv1_2
        self.context.load_cert_chain(cert, key)
        self.log = ReceivedLog(self.args.log or os.path.join(self.state, "received.log"))

    def listen(self):
        family = socket.AF_INET6 if ":" in self.args.host else socket.AF_INET
        self.listener = socket.socket(family, socket.SOCK_STREAM)
        self.listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        self.listener.bind((self.args.host, self.args.port))
        self.listener.listen(16)
        self.listener.settimeout(0.5)
        port = self.listener.getsockname()[1]
        shown = "[%s]" % self.args.host if family == socket.AF_INET6 else self.args.host
        write_atomically(os.path.join(self.state, "port"), "%d\n" % port)
        out("listening on %s:%d" % (shown, port))

    def serve_forever(self):
        while not self.stop.is_set():
            try:
                raw, peer = self.listener.accept()
            except socket.timeout:
                continue
            if not self.slots.acquire(blocking=False):
                out("too many clients, refusing %s" % (peer,))
                raw.close()
                continue
            self.count += 1
            threading.Thread(target=self.handle, args=(raw, peer, self.count),
                             daemon=True).start()

    def handle(self, raw, peer, number):
        out("connection %d from %s:%d" % (number, peer[0], peer[1]))
        conn = None
        try:
            raw.settimeout(HANDSHAKE_TIMEOUT)
            try:
                tls = self.context.wrap_socket(raw, server_side=True)
            except (OSError, ssl.SSLError) as exc:
                out("connection %d: TLS handshake failed: %s" % (number, exc))
                raw.close()
                return
            conn = Connection(tls, number, self.log, out)
            if self.steps is not None:
                scripted.ScriptRun(conn, self.steps,
                                   os.path.join(self.state, "script-result.txt"), out).run()
            elif self.args.stream and self.args.stream_seconds:
                soak.run_soak(conn, self.args.stream, self.args.stream_seconds,
                              self.args.stream_login, self.state, out)
            elif self.args.stream:
                streaming.run_stream(conn, self.args.stream, self.args.stream_login,
                                     os.path.join(self.state, "stream-result.txt"), out)
            else:
                demo.serve(conn, out)
        except Exception as exc:  # one broken session must not stop the server
            out("connection %d: error %r" % (number, exc))
        finally:
            if conn is not None:
                conn.close()
            out("connection %d closed" % number)
            self.slots.release()
            # A connection that never finished its handshake was not a client.
            if self.args.once and conn is not None:
                self.stop.set()

    def shutdown(self):
        self.stop.set()
        try:
            os.remove(os.path.join(self.state, "port"))
        except OSError:
            pass


def main(argv=None):
    args = parse_args(sys.argv[1:] if argv is None else argv)
    server = Server(args)
    try:
        server.prepare()
        server.listen()
    except (OSError, ValueError) as exc:
        print("vornhold_server: %s" % exc, file=sys.stderr, flush=True)
        return 1

    def on_signal(_signum, _frame):
        server.stop.set()

    signal.signal(signal.SIGTERM, on_signal)
    signal.signal(signal.SIGINT, on_signal)
    try:
        server.serve_forever()
    finally:
        server.shutdown()
    return 0


if __name__ == "__main__":
    sys.exit(main())
