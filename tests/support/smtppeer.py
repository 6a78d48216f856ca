# A mail server for the tests: aiosmtpd on 127.0.0.1 at the port given,
# writing each message it accepts to <folder>/<n>.eml (the data as
# received, after the transfer's dot-unstuffing) and its envelope to
# <folder>/<n>.env. The envelope is there before the message, and each file
# appears whole (written under another name, then renamed), so a test that
# sees message n can read both. Prints "ready" once it listens; ends when
# stdin closes.
import os
import sys
from aiosmtpd.controller import Controller

port, folder = int(sys.argv[1]), sys.argv[2]
count = 0


def keep(name, data):
    part = f"{folder}/{name}.part"
    with open(part, "wb") as f:
        f.write(data)
    os.replace(part, f"{folder}/{name}")


class Keep:
    async def handle_DATA(self, server, session, envelope):
        global count
        count += 1
        keep(f"{count}.env", (envelope.mail_from + "\n" + "\n".join(envelope.rcpt_tos) + "\n").encode())
        keep(f"{count}.eml", envelope.original_content)
        return "250 Message accepted for delivery"


controller = Controller(Keep(), hostname="127.0.0.1", port=port)
controller.start()
print("ready", flush=True)
sys.stdin.read()
controller.stop()
