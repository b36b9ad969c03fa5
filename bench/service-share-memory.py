#!/usr/bin/env python3
"""Peak memory of zandel-service while 8 clients fetch one 20 MiB share page at once.

Usage: bench/service-share-memory.py build/service/zandel-service
Starts the service on a free port with a temporary data folder, signs an account
up (the code comes from the service's log), shares a 20 MiB Markdown document,
restarts the service, then fetches its page with 8 concurrent clients and prints the time, the page size
and the service's peak resident memory (VmHWM) before and after the fetches.
"""
import json
import re
import socket
import subprocess
import sys
import tempfile
import threading
import time
import urllib.request

CLIENTS = 8
DOCUMENT_BYTES = 20 * 1024 * 1024


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def memory(pid, field):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith(field + ":"):
                return int(line.split()[1]) // 1024  # MB
    return -1


def request(base, method, path, headers=None, body=None):
    req = urllib.request.Request(base + path, data=body, method=method, headers=headers or {})
    with urllib.request.urlopen(req, timeout=120) as answer:
        return answer.read()


def document():
    block = ("## Section\n\nSome *text* with `code` and **bold** words & <tags>.\n\n"
             "- one item\n- another item\n\n```\n    indented code line\n```\n\n")
    return (block * (DOCUMENT_BYTES // len(block) + 1))[:DOCUMENT_BYTES]


def main():
    binary = sys.argv[1]
    port = free_port()
    base = f"http://127.0.0.1:{port}"
    with tempfile.TemporaryDirectory() as data:
        log = tempfile.TemporaryFile(mode="w+")
        service = subprocess.Popen([binary, "--data-dir", data, "--port", str(port)],
                                   stderr=log, stdout=log)
        try:
            for _ in range(100):
                try:
                    request(base, "GET", "/api/test67")
                    break
                except Exception:
                    time.sleep(0.1)
            account = json.loads(request(base, "POST", "/api/csu", {
                "n-un": "Bench", "n-pw": "password123", "n-em": "bench@example.com"}))["Message"]
            time.sleep(0.2)
            log.seek(0)
            code = re.findall(r"bench@example.com: (\d{6})", log.read())[-1]
            request(base, "POST", "/api/csu2", {"account-id": account, "uic": code})
            body = json.dumps({"title": "Big", "content": document()}).encode()
            share = json.loads(request(base, "POST", "/api/create_document_share_id", {
                "account-id": account, "Content-Type": "application/json"}, body))["DocumentShareID"]
            # A fresh process, so the upload's own peak is not counted.
            service.terminate()
            service.wait()
            service = subprocess.Popen([binary, "--data-dir", data, "--port", str(port)],
                                       stderr=log, stdout=log)
            for _ in range(100):
                try:
                    request(base, "GET", "/api/test67")
                    break
                except Exception:
                    time.sleep(0.1)
            before = memory(service.pid, "VmHWM")
            sizes = []
            started = time.monotonic()
            threads = [threading.Thread(target=lambda: sizes.append(
                len(request(base, "GET", "/zandel/share_doc/" + share)))) for _ in range(CLIENTS)]
            for thread in threads:
                thread.start()
            for thread in threads:
                thread.join()
            elapsed = time.monotonic() - started
            print(f"share page, {DOCUMENT_BYTES // (1024 * 1024)} MiB document, {CLIENTS} clients at once:"
                  f" {elapsed:.2f} s, page {max(sizes) / 1048576:.1f} MiB each ({len(sizes)} answered)")
            print(f"  service peak RSS before the fetches {before} MB, after {memory(service.pid, 'VmHWM')} MB;"
                  f" resident now {memory(service.pid, 'VmRSS')} MB")
        finally:
            service.terminate()
            service.wait()


if __name__ == "__main__":
    main()
