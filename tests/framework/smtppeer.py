# A mail server for the tests: aiosmtpd on 127.0.0.1 at the port given,
# writing each message it accepts to <folder>/<n>.eml (the data as
# received, after the transfer's dot-unstuffing) and its envelope to
# <folder>/<n>.env. Prints "ready" once it listens; ends when stdin closes.
import sys
from aiosmtpd.controller import Controller

port, folder = int(sys.argv[1]), sys.argv[2]
count = 0


class Keep:
    async def handle_DATA(self, server, session, envelope):
        global count
        count += 1
        with open(f"{folder}/{count}.eml", "wb") as f:
            f.write(envelope.original_content)
        with open(f"{folder}/{count}.env", "w") as f:
            f.write(envelope.mail_from + "\n" + "\n".join(envelope.rcpt_tos) + "\n")
        return "250 Message accepted for delivery"


controller = Controller(Keep(), hostname="127.0.0.1", port=port)
controller.start()
print("ready", flush=True)
sys.stdin.read()
controller.stop()
