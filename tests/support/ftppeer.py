# An FTP server for the tests: pyftpdlib on 127.0.0.1 at the port given,
# serving the folder given to the user "store" (password "secret") with
# every right. Listings are given in the MS-DOS style (date, time, "<DIR>"
# or the size in characters 25 to 39, the name from character 40), as the
# head-office servers give them. Prints "ready" once it listens; ends when
# stdin closes. With a further argument, a PEM file holding the server's key
# and certificate, the server speaks FTPS (explicit TLS, python3-openssl)
# and refuses any session or transfer that is not protected; with
# "--tls-optional" as well it takes plain sessions too, and prints
# "protected" each time a session is put under TLS.
# "--short-first-download=N": the first download of each file sends only N
# bytes and is reported complete ("226"), and SIZE is not answered, as a
# server that cuts a transfer short without a word does.
import logging
import os
import sys
import threading
import time

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.filesystems import AbstractedFS
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer

port, root = int(sys.argv[1]), sys.argv[2]
certificate, tls_optional, short_first = None, False, None
for argument in sys.argv[3:]:
    if argument == "--tls-optional":
        tls_optional = True
    elif argument.startswith("--short-first-download="):
        short_first = int(argument.split("=", 1)[1])
    else:
        certificate = argument
logging.basicConfig(level=logging.WARNING)


class DosListingFS(AbstractedFS):
    def format_list(self, basedir, listing, ignore_err=True):
        for name in listing:
            path = os.path.join(basedir, name)
            try:
                st = self.lstat(path)
            except OSError:
                if ignore_err:
                    continue
                raise
            stamp = time.strftime("%m-%d-%y  %I:%M%p", time.localtime(st.st_mtime))
            kind = "<DIR>" if self.isdir(path) else str(st.st_size)
            line = stamp.ljust(24) + kind.ljust(15) + name + "\r\n"
            yield line.encode("utf8", self.cmd_channel.unicode_errors)


authorizer = DummyAuthorizer()
authorizer.add_user("store", "secret", root, perm="elradfmwMT")
# May make folders but store no file: an upload fails.
authorizer.add_user("nostore", "secret", root, perm="elradfmMT")
# May only look: a folder it asks for is refused.
authorizer.add_user("readonly", "secret", root, perm="elr")
if certificate:
    from pyftpdlib.handlers import TLS_FTPHandler

    class ProtectedDataChannel(TLS_FTPHandler.dtp_handler):
        # A client that opens the data connection before it sends the
        # transfer command (libcurl does) starts its TLS handshake at once.
        # pyftpdlib's data channel takes a readable connection that is not
        # receiving yet for one the client has closed, and drops it before
        # the handshake is read: while the handshake is pending the channel
        # stays readable, and the handshake is answered.
        def readable(self):
            return self._ssl_accepting or super().readable()

    class ProtectedHandler(TLS_FTPHandler):
        dtp_handler = ProtectedDataChannel

    class OptionalHandler(ProtectedHandler):
        def handle_ssl_established(self):
            print("protected", flush=True)
            super().handle_ssl_established()

    handler = OptionalHandler if tls_optional else ProtectedHandler
    handler.certfile = certificate
    handler.tls_control_required = not tls_optional
    handler.tls_data_required = not tls_optional
else:
    handler = FTPHandler

if short_first is not None:
    fetched = set()

    class ShortFile:
        # Gives at most `left` bytes of the file, then the end.
        def __init__(self, f, left):
            self._f, self._left = f, left

        def read(self, n=-1):
            if self._left <= 0:
                return b""
            data = self._f.read(self._left if n is None or n < 0 else min(n, self._left))
            self._left -= len(data)
            return data

        def __getattr__(self, name):
            return getattr(self._f, name)

    class ShortFirstHandler(handler):
        use_sendfile = False

        def ftp_SIZE(self, path):
            self.respond("502 Command not implemented.")

        def ftp_RETR(self, file):
            if file in fetched:
                return super().ftp_RETR(file)
            fetched.add(file)
            opened = self.fs.open

            def short_open(path, mode):
                return ShortFile(opened(path, mode), short_first)

            self.fs.open = short_open
            try:
                return super().ftp_RETR(file)
            finally:
                del self.fs.open

    handler = ShortFirstHandler
handler.authorizer = authorizer
handler.abstracted_fs = DosListingFS
handler.passive_ports = None
server = FTPServer(("127.0.0.1", port), handler)
threading.Thread(target=server.serve_forever, daemon=True).start()
print("ready", flush=True)
sys.stdin.read()
server.close_all()
