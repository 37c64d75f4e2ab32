#!/usr/bin/env python3
"""linbpq_client.py --port P [--first-line CALL] [LINE ...]

Plays the node's side of a connection as LinBPQ's applications interface does: it
connects to 127.0.0.1:P, sends the user's callsign and CR, then each LINE with CR once
the previous answer has ended in a prompt, and reads until the server closes. It prints
the transcript as a user's terminal shows it: what came back with every CR made a line
end, each line sent echoed after its prompt, and "<<< closed >>>" when the server
closed. Escapes in --first-line (\\x00, \\r, ...) are sent as the bytes they name;
without it nothing is sent, as from a node that connects and never gives the callsign.
"""
import argparse, codecs, socket, sys, time

def read_answer(connection, deadline):
    """Reads until the text ends in a prompt ("> ") or the server closes; returns the
    bytes and whether the server closed."""
    data = b""
    while time.time() < deadline:
        connection.settimeout(max(0.1, deadline - time.time()))
        try:
            piece = connection.recv(4096)
        except socket.timeout:
            break
        if not piece:
            return data, True
        data += piece
        if data.endswith(b"> "):
            return data, False
    return data, False

def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--port", type=int, required=True)
    parser.add_argument("--first-line")
    parser.add_argument("--start-at", type=float, default=0, help="wait until this time before connecting")
    parser.add_argument("--every", type=float, default=0, help="pause before each line")
    parser.add_argument("--timeout", type=float, default=60)
    parser.add_argument("lines", nargs="*")
    options = parser.parse_args()
    while time.time() < options.start_at:
        time.sleep(0.005)
    deadline = time.time() + options.timeout
    connection = socket.create_connection(("127.0.0.1", options.port), timeout=10)
    if options.first_line is not None:
        first = codecs.decode(options.first_line, "unicode_escape").encode("latin-1")
        connection.sendall(first + b"\r")
    received = b""
    transcript = []
    answer, closed = read_answer(connection, deadline)
    received += answer
    transcript.append(answer)
    for line in options.lines:
        if closed:
            break
        time.sleep(options.every)
        transcript.append(line.encode("latin-1") + b"\n")
        try:
            connection.sendall(line.encode("latin-1") + b"\r")
        except OSError:
            break
        answer, closed = read_answer(connection, deadline)
        received += answer
        transcript.append(answer)
    while not closed and time.time() < deadline:
        answer, closed = read_answer(connection, deadline)
        received += answer
        transcript.append(answer)
    text = b"".join(transcript).replace(b"\r", b"\n")
    sys.stdout.buffer.write(text)
    if b"\n" in received:
        sys.stdout.write("\n<<< a line feed came from the server >>>\n")
    sys.stdout.write("\n<<< closed >>>\n" if closed else "\n<<< still open >>>\n")

main()
