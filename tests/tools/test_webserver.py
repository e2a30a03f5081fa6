"""The local sound-pack web server: the gzip list it makes from its folder,
the files it serves, and the paths it refuses."""

import gzip
import hashlib
import http.client
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

from gs_helpers import SERVER_DIR, wait_for_file

WEBSERVER = os.path.join(SERVER_DIR, "webserver.py")


class WebServerTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.dir = tempfile.mkdtemp(prefix="vh-web-")
        cls.pack = os.path.join(cls.dir, "pack")
        os.makedirs(os.path.join(cls.pack, "rooms"))
        cls.files = {"bell.ogg": b"ding" * 100, "rooms/old oak.ogg": b"creak"}
        for name, data in cls.files.items():
            with open(os.path.join(cls.pack, name), "wb") as f:
                f.write(data)
        with open(os.path.join(cls.dir, "secret.txt"), "w") as f:
            f.write("outside the pack")
        state = os.path.join(cls.dir, "state")
        cls.console = open(os.path.join(cls.dir, "console.txt"), "wb")
        cls.proc = subprocess.Popen([sys.executable, WEBSERVER, "--pack", cls.pack, "--port", "0",
                                     "--state-dir", state], stdout=cls.console, stderr=subprocess.STDOUT)
        if not wait_for_file(os.path.join(state, "web-port"), 30, cls.proc):
            cls.tearDownClass()
            raise RuntimeError("web server did not start")
        with open(os.path.join(state, "web-port")) as f:
            cls.port = int(f.read())

    @classmethod
    def tearDownClass(cls):
        cls.proc.terminate()
        cls.proc.wait(10)
        cls.console.close()
        shutil.rmtree(cls.dir, ignore_errors=True)

    def get(self, path):
        conn = http.client.HTTPConnection("127.0.0.1", self.port, timeout=10)
        conn.request("GET", path, headers={"Connection": "close"})
        response = conn.getresponse()
        body = response.read()
        conn.close()
        return response.status, body

    def test_list_names_every_file_with_its_hash_and_size(self):
        status, body = self.get("/soundpack/file_manifest_audio.txt.gz")
        self.assertEqual(200, status)
        lines = [l for l in gzip.decompress(body).decode().splitlines() if not l.startswith("#")]
        expected = ["%s %d %s" % (hashlib.sha1(d).hexdigest(), len(d), n) for n, d in sorted(self.files.items())]
        self.assertEqual(expected, lines)

    def test_listed_files_are_served_and_nothing_else(self):
        self.assertEqual((200, self.files["rooms/old oak.ogg"]), self.get("/soundpack/rooms/old%20oak.ogg"))
        for path in ["/soundpack/../secret.txt", "/soundpack/%2e%2e/secret.txt", "/secret.txt",
                     "/soundpack//bell.ogg", "/soundpack/", "/soundpack/rooms"]:
            self.assertEqual(404, self.get(path)[0], path)


if __name__ == "__main__":
    unittest.main()
