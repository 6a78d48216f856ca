#!/usr/bin/python3
"""A small TFTP server (RFC 1350, write requests only) for the ECM code
upgrade tests: binds the given loopback address on a free UDP port, prints
the port on its first line, stores each file put to it in the given folder
and prints "stored <name> <size>" when a transfer completes. As a real
server does, it acknowledges the last block only once the whole file is in
place under its name (written aside and renamed), so a client that has its
last acknowledgement finds the file whole, and a file seen in the folder is
never a part. With --refuse it answers every write request with an access
error."""
import os
import socket
import struct
import sys

address, folder = sys.argv[1], sys.argv[2]
refuse = '--refuse' in sys.argv[3:]
main = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
main.bind((address, 0))
print(main.getsockname()[1], flush=True)

while True:
    packet, peer = main.recvfrom(2048)
    opcode = struct.unpack('!H', packet[:2])[0]
    if opcode != 2:
        main.sendto(struct.pack('!HH', 5, 4) + b'write requests only\0', peer)
        continue
    name = packet[2:].split(b'\0')[0].decode('latin-1')
    link = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    link.bind((address, 0))
    link.settimeout(30)  # the tests' shared wait limit
    if refuse or '/' in name.strip('/') or name.startswith('..'):
        link.sendto(struct.pack('!HH', 5, 2) + b'access violation\0', peer)
        link.close()
        continue
    data = bytearray()
    expected = 1
    link.sendto(struct.pack('!HH', 4, 0), peer)
    try:
        while True:
            block, sender = link.recvfrom(4 + 512 + 64)
            op, number = struct.unpack('!HH', block[:4])
            if op != 3:
                break
            last = False
            if number == expected:
                data += block[4:]
                expected = (expected + 1) & 0xFFFF
                last = len(block) - 4 < 512
            if last:
                target = os.path.join(folder, os.path.basename(name))
                with open(target + '.part', 'wb') as f:
                    f.write(data)
                os.replace(target + '.part', target)
            link.sendto(struct.pack('!HH', 4, number), sender)
            if last:
                print('stored', os.path.basename(name), len(data), flush=True)
                break
    except socket.timeout:
        print('timed out', name, flush=True)
    link.close()
