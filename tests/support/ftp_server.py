#!/usr/bin/python3
"""A throwaway FTP(S) server for the publishing tests, bound to 127.0.0.1.

Prints "PORT <number>" once it listens (it picks a free port itself), then serves until
killed. Options let a test make it behave like the awkward servers users meet.
"""
import argparse
import logging
import os
import sys
import time

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import DTPHandler, FTPHandler
from pyftpdlib.servers import FTPServer


def parse_args():
    p = argparse.ArgumentParser()
    p.add_argument("--root", required=True, help="the user's home, seen as / by the client")
    p.add_argument("--user", default="cam")
    p.add_argument("--password", default="secret")
    p.add_argument("--login-folder", default="/", help="folder the session starts in")
    p.add_argument("--cert", help="PEM certificate: require explicit TLS")
    p.add_argument("--key", help="PEM key for --cert")
    p.add_argument("--no-overwrite-rename", action="store_true",
                   help="refuse RNTO onto an existing file, as some servers do")
    p.add_argument("--refuse-rename", action="store_true",
                   help="refuse RNFR, as servers do that allow no renaming at all")
    p.add_argument("--silent-cwd", action="store_true",
                   help="never answer CWD, as a server does that hangs")
    p.add_argument("--stall-uploads", action="store_true",
                   help="accept upload data connections but never read from them")
    p.add_argument("--delay-uploads", type=float, default=0,
                   help="hold the whole server this many seconds before each STOR, "
                        "then let the upload go through")
    p.add_argument("--fault-file",
                   help="file read at each new connection naming the fault that session gets: "
                        "none, 530, 550, stall, cut, rnfr (the soak switches faults this way)")
    p.add_argument("--command-log", help="file to append every command line received to")
    p.add_argument("--umask", help="octal umask for the files it creates (vsftpd's is 077)")
    p.add_argument("--no-chmod", action="store_true", help="refuse SITE CHMOD")
    p.add_argument("--no-dot-files", action="store_true",
                   help="refuse writing dot-files, as pure-ftpd -x does")
    return p.parse_args()


def stalling(base):
    class Stalling(base):
        def readable(self):
            return False if self.receive else super().readable()
    return Stalling


def cutting(base):
    # Takes the first kilobyte, then closes the data connection: the transfer is cut, as
    # when a router drops it, and the client must not take that for a finished upload.
    class Cutting(base):
        ac_in_buffer_size = 1024

        def handle_read(self):
            super().handle_read()
            self._resp = ("426 Connection closed; transfer aborted.", logging.debug)
            self.close()

        handle_read_event = handle_read
    return Cutting


def session_fault(args):
    if not args.fault_file:
        return "none"
    try:
        with open(args.fault_file, encoding="ascii") as f:
            return f.read().strip() or "none"
    except OSError:
        return "none"


def handshake_tolerant(base):
    # pyftpdlib closes a TLS data connection that shows traffic before STOR arrives; keep
    # it readable while the handshake runs so the handshake can finish.
    class Tolerant(base):
        def readable(self):
            return self._ssl_accepting or super().readable()
    return Tolerant


def handler_class(args):
    if args.cert:
        from pyftpdlib.handlers import TLS_DTPHandler, TLS_FTPHandler
        base, dtp = TLS_FTPHandler, handshake_tolerant(TLS_DTPHandler)
    else:
        base, dtp = FTPHandler, DTPHandler
    if args.stall_uploads:
        dtp = stalling(dtp)

    class Handler(base):
        dtp_handler = dtp
        auth_failed_timeout = 0

        def on_connect(self):
            self.fault = session_fault(args)
            if self.fault == "stall":
                self.dtp_handler = stalling(dtp)
            elif self.fault == "cut":
                self.dtp_handler = cutting(dtp)
            print("CONNECTED", flush=True)

        def ftp_PASS(self, line):
            if self.fault == "530":
                self.respond("530 Authentication failed.")
                return None
            return super().ftp_PASS(line)

        def pre_process_command(self, line, cmd, arg):
            # Written before the reply goes out, so a client that has its reply finds the
            # command in the file.
            if args.command_log:
                with open(args.command_log, "a", encoding="utf-8", errors="replace") as log:
                    log.write(line + "\n")
            return super().pre_process_command(line, cmd, arg)

        def on_login(self, username):
            self.fs.cwd = args.login_folder

        def ftp_STOR(self, file, mode="w"):
            if args.no_dot_files and os.path.basename(file).startswith("."):
                self.respond("553 Prohibited file name: " + os.path.basename(file))
                return None
            time.sleep(args.delay_uploads)
            return super().ftp_STOR(file, mode)

        def ftp_CWD(self, path):
            if args.silent_cwd:
                return None
            if self.fault == "550":
                self.respond("550 No such directory.")
                return None
            return super().ftp_CWD(path)

        def ftp_RNFR(self, path):
            if args.refuse_rename or self.fault == "rnfr":
                self.respond("550 Renaming is not allowed here.")
                return None
            return super().ftp_RNFR(path)

        def ftp_RNTO(self, path):
            if args.no_overwrite_rename and self._rnfr and os.path.exists(path):
                self._rnfr = None
                self.respond("550 File exists.")
                return None
            return super().ftp_RNTO(path)

    if args.cert:
        Handler.certfile = args.cert
        Handler.keyfile = args.key
        Handler.tls_control_required = True
        Handler.tls_data_required = True
    return Handler


def main():
    args = parse_args()
    authorizer = DummyAuthorizer()
    if args.umask:
        os.umask(int(args.umask, 8))
    perm = "elradfmwT" if args.no_chmod else "elradfmwMT"
    authorizer.add_user(args.user, args.password, args.root, perm=perm)
    handler = handler_class(args)
    handler.authorizer = authorizer
    server = FTPServer(("127.0.0.1", 0), handler)
    print("PORT", server.address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    import logging
    logging.basicConfig(level=logging.WARNING, stream=sys.stderr)
    main()
