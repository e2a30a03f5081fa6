"""The server's own certificate, made once with the openssl command.

The client trusts it through VORNHOLD_CA_FILE, so it names what the client
connects to: localhost and the loopback addresses.
"""

import os
import subprocess

SUBJECT = "/CN=localhost"
ALT_NAMES = "subjectAltName=DNS:localhost,IP:127.0.0.1,IP:::1"
DAYS = "3650"


def _valid_for_a_day(cert):
    """False for a certificate that has expired or is about to."""
    try:
        done = subprocess.run(["openssl", "x509", "-checkend", "86400", "-noout", "-in", cert],
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                              timeout=30, check=False)
    except (OSError, subprocess.TimeoutExpired):
        return False
    return done.returncode == 0


def ensure_certificate(state_dir, out):
    """cert.pem and key.pem in state_dir; returns their paths or raises OSError.

    Both appear by rename only when complete, the key first, so anyone who
    waits for cert.pem finds a usable pair.
    """
    cert = os.path.join(state_dir, "cert.pem")
    key = os.path.join(state_dir, "key.pem")
    if os.path.isfile(cert) and os.path.isfile(key) and _valid_for_a_day(cert):
        return cert, key
    tmp_cert = cert + ".tmp"
    tmp_key = key + ".tmp"
    args = ["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes",
            "-keyout", tmp_key, "-out", tmp_cert, "-days", DAYS,
            "-subj", SUBJECT, "-addext", ALT_NAMES]
    old_umask = os.umask(0o077)       # the private key is for this user only
    try:
        done = subprocess.run(args, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                              timeout=60, check=False)
    except (OSError, subprocess.TimeoutExpired) as exc:
        raise OSError("cannot run openssl: %s" % exc) from exc
    finally:
        os.umask(old_umask)
    if done.returncode != 0:
        raise OSError("openssl req failed (%d): %s" % (
            done.returncode, done.stderr.decode("utf-8", "replace").strip()))
    os.chmod(tmp_cert, 0o644)
    os.replace(tmp_key, key)
    os.replace(tmp_cert, cert)
    out("made a new certificate in %s" % cert)
    return cert, key
