#!/usr/bin/env python3
"""burst_client.py --port P --count N [--seconds S]

Many users of a node arriving at once: N connections to 127.0.0.1:P opened together,
each sending its own callsign (N0B0, N0B1, ...) and CR as LinBPQ does, reading until
the first prompt, then sending B, each within S seconds (60). Prints how many got a
greeting; where some did not, also what the first of them saw.
"""
import argparse, socket, threading, time

def session(port, callsign, results, index, seconds):
    deadline = time.time() + seconds
    try:
        connection = socket.create_connection(("127.0.0.1", port), timeout=seconds / 2)
        connection.sendall(callsign.encode() + b"\r")
        data = b""
        while not data.endswith(b"> ") and time.time() < deadline:
            piece = connection.recv(4096)
            if not piece:
                break
            data += piece
        if data.endswith(b"> "):
            connection.sendall(b"B\r")
            while connection.recv(4096):
                pass
        connection.close()
        results[index] = data
    except OSError as error:
        results[index] = ("error: %s" % error).encode()

def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--port", type=int, required=True)
    parser.add_argument("--count", type=int, required=True)
    parser.add_argument("--seconds", type=float, default=60)
    options = parser.parse_args()
    results = [b""] * options.count
    threads = [threading.Thread(target=session, args=(options.port, "N0B%d" % n, results, n, options.seconds))
               for n in range(options.count)]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    greeted = [n for n in range(options.count) if b"(N0B%d), welcome" % n in results[n]]
    print("greeted: %d of %d" % (len(greeted), options.count))
    missing = [n for n in range(options.count) if n not in set(greeted)]
    if missing:
        print("N0B%d saw: %r" % (missing[0], results[missing[0]][:200]))

main()
