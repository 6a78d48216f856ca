#!/usr/bin/python3
"""A small TFTP server (RFC 1350, write requests only) for the ECM code
upgrade tests: binds the given loopback address on a free UDP port, prints
the port on its first line, stores each file put to it in the given folder
and prints "stored <name> <size>" when a transfer completes. With
--refuse it answers every write request with an access error."""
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
    link.settimeout(5)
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
            if number == expected:
                data += block[4:]
                expected = (expected + 1) & 0xFFFF
            link.sendto(struct.pack('!HH', 4, number), sender)
            if number == (expected - 1) & 0xFFFF and len(block) - 4 < 512:
                with open(os.path.join(folder, os.path.basename(name)), 'wb') as f:
                    f.write(data)
                print('stored', os.path.basename(name), len(data), flush=True)
                break
    except socket.timeout:
        print('timed out', name, flush=True)
    link.close()
