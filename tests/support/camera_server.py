#!/usr/bin/python3
"""A network camera for tests, on 127.0.0.1 only: a GStreamer test picture of one colour,
served over RTSP (H.264 or H.265, optionally behind Basic authentication) or over HTTP
(an MJPEG stream at /stream.mjpg, one JPEG per request at /snapshot.jpg, and what a camera
should not send: a web page at /page.html, sound at /sound.wav, noise at /garbage.jpg). Prints "PORT <n>" once it listens. SIGUSR1 halves the picture's size
mid-stream, as a camera does when its settings change."""

import argparse
import base64
import io
import signal
import sys
import threading
import wave
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

import gi

gi.require_version("Gst", "1.0")
gi.require_version("GstRtspServer", "1.0")
from gi.repository import GLib, Gst, GstRtspServer  # noqa: E402

Gst.init(None)


def source(args):
    return (
        f"videotestsrc is-live=true pattern=solid-color foreground-color=0xff{args.colour:06x} "
        f"! capsfilter name=size caps=video/x-raw,width={args.width},height={args.height},"
        f"framerate={args.rate}/1 ! videoconvert"
    )


def halve_on_signal(get_filter, args):
    def halve():
        caps = f"video/x-raw,width={args.width // 2},height={args.height // 2},framerate={args.rate}/1"
        element = get_filter()
        if element is not None:
            element.set_property("caps", Gst.Caps.from_string(caps))
        return GLib.SOURCE_CONTINUE

    GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, signal.SIGUSR1, halve)


def serve_rtsp(args):
    encoder = {
        "h264": "x264enc tune=zerolatency speed-preset=ultrafast key-int-max=15 ! rtph264pay name=pay0 pt=96",
        "h265": "x265enc tune=zerolatency speed-preset=ultrafast key-int-max=15 ! rtph265pay name=pay0 pt=96",
    }[args.codec]
    server = GstRtspServer.RTSPServer()
    server.set_address("127.0.0.1")
    server.set_service(str(args.port))
    factory = GstRtspServer.RTSPMediaFactory()
    factory.set_launch(f"( {source(args)} ! {encoder} )")
    factory.set_shared(True)
    # RTP over UDP goes from sockets bound where the pool says: loopback, like the rest.
    pool = GstRtspServer.RTSPAddressPool()
    pool.add_range("127.0.0.1", "127.0.0.1", 20000, 60000, 0)
    factory.set_address_pool(pool)
    media = {}
    factory.connect("media-configure", lambda _f, m: media.update(pipeline=m.get_element()))
    halve_on_signal(lambda: media["pipeline"].get_by_name("size") if "pipeline" in media else None, args)
    if args.user:
        auth = GstRtspServer.RTSPAuth()
        token = GstRtspServer.RTSPToken()
        token.set_string("media.factory.role", args.user)  # the role the factory grants below
        auth.add_basic(GstRtspServer.RTSPAuth.make_basic(args.user, args.password), token)
        server.set_auth(auth)
        factory.add_role_from_structure(
            Gst.Structure.new_from_string(
                f"{args.user}, media.factory.access=(boolean)true, media.factory.construct=(boolean)true"
            )
        )
    server.get_mount_points().add_factory("/cam", factory)
    server.attach(None)
    print(f"PORT {server.get_bound_port()}", flush=True)
    GLib.MainLoop().run()


class Frames:
    """The newest JPEG of the picture, made by GStreamer."""

    def __init__(self, args):
        self.pipeline = Gst.parse_launch(
            f"{source(args)} ! jpegenc quality=85 ! appsink name=out emit-signals=true max-buffers=1 drop=true"
        )
        self.condition = threading.Condition()
        self.jpeg = None
        self.count = 0
        self.pipeline.get_by_name("out").connect("new-sample", self.sample)
        self.pipeline.set_state(Gst.State.PLAYING)

    def sample(self, sink):
        buffer = sink.emit("pull-sample").get_buffer()
        data = buffer.extract_dup(0, buffer.get_size())
        with self.condition:
            self.jpeg = data
            self.count += 1
            self.condition.notify_all()
        return Gst.FlowReturn.OK

    def next(self, after):
        with self.condition:
            self.condition.wait_for(lambda: self.count > after, timeout=5)
            return self.count, self.jpeg


def sound():
    """A second of silence as WAV: a stream with no picture in it."""
    data = io.BytesIO()
    with wave.open(data, "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(8000)
        out.writeframes(bytes(16000))
    return data.getvalue()


def serve_http(args):
    frames = Frames(args)
    halve_on_signal(lambda: frames.pipeline.get_by_name("size"), args)

    class Handler(BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"

        def log_message(self, *_):
            pass

        def authorised(self):
            if not args.user:
                return True
            expected = base64.b64encode(f"{args.user}:{args.password}".encode()).decode()
            if self.headers.get("Authorization") == f"Basic {expected}":
                return True
            self.send_response(401)
            self.send_header("WWW-Authenticate", 'Basic realm="camera"')
            self.send_header("Content-Length", "0")
            self.end_headers()
            return False

        def do_GET(self):
            if not self.authorised():
                return
            path = self.path.split("?")[0]
            if path == "/stream.mjpg":
                self.stream()
            elif path == "/snapshot.jpg":
                _, jpeg = frames.next(0)
                self.answer("image/jpeg", jpeg)
            elif path == "/sound.wav":
                self.answer("audio/wav", sound())
            elif path == "/garbage.jpg":
                self.answer("image/jpeg", bytes((i * 7919) % 251 for i in range(20000)))
            elif path == "/page.html":
                self.answer("text/html; charset=utf-8", b"<html><body>Camera login</body></html>\n")
            else:
                self.answer("text/plain", b"not found\n", 404)

        def answer(self, kind, body, status=200):
            self.send_response(status)
            self.send_header("Content-Type", kind)
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)

        def stream(self):
            self.send_response(200)
            self.send_header("Content-Type", "multipart/x-mixed-replace;boundary=frame")
            self.send_header("Connection", "close")
            self.end_headers()
            seen = 0
            try:
                while True:
                    seen, jpeg = frames.next(seen)
                    self.wfile.write(
                        b"--frame\r\nContent-Type: image/jpeg\r\nContent-Length: "
                        + str(len(jpeg)).encode()
                        + b"\r\n\r\n"
                        + jpeg
                        + b"\r\n"
                    )
            except (BrokenPipeError, ConnectionResetError):
                pass

    ThreadingHTTPServer.allow_reuse_address = True
    server = ThreadingHTTPServer(("127.0.0.1", args.port), Handler)
    server.daemon_threads = True
    print(f"PORT {server.server_address[1]}", flush=True)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    GLib.MainLoop().run()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("kind", choices=["rtsp", "http"])
    parser.add_argument("--codec", choices=["h264", "h265"], default="h264")
    parser.add_argument("--colour", type=lambda t: int(t, 16), default=0x00FF00)
    parser.add_argument("--width", type=int, default=640)
    parser.add_argument("--height", type=int, default=480)
    parser.add_argument("--rate", type=int, default=15)
    parser.add_argument("--port", type=int, default=0)
    parser.add_argument("--user", default="")
    parser.add_argument("--password", default="")
    args = parser.parse_args()
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(0))
    (serve_rtsp if args.kind == "rtsp" else serve_http)(args)


if __name__ == "__main__":
    main()
