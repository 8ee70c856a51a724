#!/usr/bin/env python3
"""Writes hello.ptap, the paper tape of the program that hello.lst lists.

The tape is in the absolute-loader block format: a leader of null bytes, data blocks
of at most 32 bytes, then an end block that names the transfer address, and a trailer.
Each block is 001 000, the byte count (6 plus the data bytes, low byte first), the load
address (low byte first), the data, and a checksum byte that makes the block's bytes
sum to 0 modulo 256.
"""

import sys

ORIGIN = 0o1000
TRANSFER = 0o1000

# The program's words, from 001000 on, as the listing shows them.
WORDS = [
    0o012706, 0o001000,  # START: MOV #START,SP
    0o012701, 0o001032,  #        MOV #MSG,R1
    0o112100,            # NEXT:  MOVB (R1)+,R0
    0o001406,            #        BEQ DONE
    0o105737, 0o177564,  # WAIT:  TSTB @#TPS
    0o100375,            #        BPL WAIT
    0o110037, 0o177566,  #        MOVB R0,@#TPB
    0o000770,            #        BR NEXT
    0o000000,            # DONE:  HALT
]
MESSAGE = b"Hello, PDP-11!\r\n\0"  # MSG: .ASCIZ at 001032


def block(address, data):
    count = 6 + len(data)
    body = bytes([1, 0, count & 0o377, count >> 8, address & 0o377, address >> 8]) + data
    return body + bytes([-sum(body) & 0o377])


def main():
    program = b"".join(w.to_bytes(2, "little") for w in WORDS) + MESSAGE
    tape = bytearray(8)  # leader
    for offset in range(0, len(program), 32):
        tape += block(ORIGIN + offset, program[offset:offset + 32])
    tape += block(TRANSFER, b"")
    tape += bytes(8)  # trailer
    out = sys.argv[1] if len(sys.argv) > 1 else "hello.ptap"
    with open(out, "wb") as f:
        f.write(tape)


if __name__ == "__main__":
    main()
