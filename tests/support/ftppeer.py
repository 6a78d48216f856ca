# An FTP server for the tests: pyftpdlib on 127.0.0.1 at the port given,
# serving the folder given to the user "store" (password "secret") with
# every right. Listings are given in the MS-DOS style (date, time, "<DIR>"
# or the size in characters 25 to 39, the name from character 40), as the
# head-office servers give them. Prints "ready" once it listens; ends when
# stdin closes. With a third argument, a PEM file holding the server's key
# and certificate, the server speaks FTPS (explicit TLS, python3-openssl)
# and refuses any session or transfer that is not protected.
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
certificate = sys.argv[3] if len(sys.argv) > 3 else None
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

    handler = ProtectedHandler
    handler.certfile = certificate
    handler.tls_control_required = True
    handler.tls_data_required = True
else:
    handler = FTPHandler
handler.authorizer = authorizer
handler.abstracted_fs = DosListingFS
handler.passive_ports = None
server = FTPServer(("127.0.0.1", port), handler)
threading.Thread(target=server.serve_forever, daemon=True).start()
print("ready", flush=True)
sys.stdin.read()
server.close_all()
