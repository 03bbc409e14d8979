"""A download host on 127.0.0.1 for the portable compiler's tests: serves
fixed bytes by path, counts the requests of each path, and stops with the
test (use it as a context manager)."""
import http.server
import threading


class LoopbackMirror(http.server.ThreadingHTTPServer):
    def __init__(self, files):
        """files: the path part of each address and the bytes served there."""
        super().__init__(("127.0.0.1", 0), _Handler)
        self.files = dict(files)
        self.requests = {path: 0 for path in self.files}
        self.lock = threading.Lock()

    @property
    def host(self):
        return "http://127.0.0.1:%d" % self.server_address[1]

    def __enter__(self):
        threading.Thread(target=self.serve_forever, daemon=True).start()
        return self

    def __exit__(self, *exc):
        self.shutdown()
        self.server_close()


class _Handler(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        with self.server.lock:
            self.server.requests[self.path] = self.server.requests.get(self.path, 0) + 1
        data = self.server.files.get(self.path)
        if data is None:
            self.send_error(404)
            return
        self.send_response(200)
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)

    def log_message(self, *args):
        pass
