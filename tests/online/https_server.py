"""A small HTTPS server for the online tests, on 127.0.0.1 only.

Each request looks its path up in <root>/routes.json, which the test rewrites as it goes:
  {"/version.json": {"status": 200, "body": "...", "headers": {...}},
   "/installer": {"file": "installer.bin", "ranges": true},
   "/slow": {"body": "...", "trickle": 0.5}, "/short": {"body": "abc", "announce": 10}}
Every request is appended to <root>/requests.jsonl (method, path, Range header, body) for the test to read.
Prints "PORT <n>" once listening.
"""
import http.server
import json
import os
import ssl
import sys
import time


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.0"

    def log_message(self, *args):
        pass

    def handle_any(self, method):
        root = self.server.root
        length = int(self.headers.get("Content-Length") or 0)
        body_in = self.rfile.read(length).decode("utf-8", "replace") if length else ""
        with open(os.path.join(root, "requests.jsonl"), "a") as log:
            log.write(json.dumps({"method": method, "path": self.path,
                                  "range": self.headers.get("Range"), "body": body_in}) + "\n")
        try:
            with open(os.path.join(root, "routes.json")) as f:
                routes = json.load(f)
        except (OSError, ValueError):
            routes = {}
        route = routes.get(self.path.split("?")[0])
        if route is None:
            self.send_response(404)
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        if "file" in route:
            with open(os.path.join(root, route["file"]), "rb") as f:
                data = f.read()
        else:
            data = route.get("body", "").encode("utf-8")
        status = route.get("status", 200)
        headers = dict(route.get("headers", {}))
        rng = self.headers.get("Range")
        if route.get("ranges") and rng and rng.startswith("bytes=") and rng.endswith("-"):
            start = int(rng[6:-1])
            if start >= len(data):
                status, data = 416, b""
            else:
                status = 206
                headers["Content-Range"] = "bytes %d-%d/%d" % (start, len(data) - 1, len(data))
                data = data[start:]
        self.send_response(status)
        for k, v in headers.items():
            self.send_header(k, v)
        self.send_header("Content-Length", str(route.get("announce", len(data))))
        self.end_headers()
        trickle = route.get("trickle")
        if trickle:
            for i in range(len(data)):
                self.wfile.write(data[i:i + 1])
                self.wfile.flush()
                time.sleep(trickle)
        else:
            self.wfile.write(data)

    def do_GET(self):
        self.handle_any("GET")

    def do_POST(self):
        self.handle_any("POST")


def main():
    cert, key, root = sys.argv[1], sys.argv[2], sys.argv[3]
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    server.root = root
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(cert, key)
    server.socket = context.wrap_socket(server.socket, server_side=True)
    print("PORT %d" % server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
