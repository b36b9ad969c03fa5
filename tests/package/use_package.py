#!/usr/bin/python3
"""Uses the installed package as a person at a fresh desktop would: starts Zandel with
the Exec line of its desktop entry (nothing else running), signs up with the code from
the local service's log, asks the assistant one question and sees the answer, meets a
blocking message as the app's own dialog, closes the window and finds the local service
stopped with it.

The screen is read and driven through the accessibility bus (AT-SPI), the way a screen
reader sees it; text is typed with xdotool. Run under Xvfb inside dbus-run-session:

    use_package.py CLOSE_WINDOW_PROGRAM
"""
import http.server
import json
import os
import shlex
import socket
import stat
import subprocess
import sys
import tempfile
import threading
import time

import pyatspi

DESKTOP_ENTRY = "/usr/share/applications/com.velmora.zandel.desktop"
SERVICE_PORT = 47830
ANSWER = "The package test hears you loud and clear."
EMAIL = "pat@example.com"


class FakeModel(http.server.BaseHTTPRequestHandler):
    """An OpenAI-compatible endpoint that streams one fixed answer."""

    def do_POST(self):
        self.rfile.read(int(self.headers.get("Content-Length", 0)))
        self.send_response(200)
        self.send_header("Content-Type", "text/event-stream")
        self.end_headers()
        for word in ANSWER.split(" "):
            delta = {"choices": [{"delta": {"content": word + " "}}]}
            self.wfile.write(f"data: {json.dumps(delta)}\n\n".encode())
        self.wfile.write(b"data: [DONE]\n\n")

    def log_message(self, *args):
        pass


def wait_for(what, probe, seconds=60):
    print(f"waiting for {what}", flush=True)
    deadline = time.time() + seconds
    while time.time() < deadline:
        found = probe()
        if found:
            return found
        time.sleep(0.25)
    raise SystemExit(f"FAILED: timed out waiting for {what}; the screen holds:\n{screen_outline()}")


def nodes(root):
    """Every node under root, depth first (dead nodes are skipped)."""
    stack = [root]
    while stack:
        node = stack.pop()
        try:
            count = node.childCount
        except Exception:
            continue
        yield node
        for i in range(count - 1, -1, -1):
            try:
                stack.append(node.getChildAtIndex(i))
            except Exception:
                pass


def app_root():
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.name == "zandel":
            return app
    return None


def placeholder_of(node):
    for attribute in node.getAttributes():
        key, _, value = attribute.partition(":")
        if key == "placeholder-text":
            return value
    return None


def find(role, name):
    """The node with this role whose name (or, for a field, placeholder) is name."""
    root = app_root()
    if root is None:
        return None
    for node in nodes(root):
        try:
            # Names compare without case: WebKit gives text drawn in capitals as capitals.
            names = (node.name.casefold(), (placeholder_of(node) or "").casefold())
            if node.getRoleName() == role and name.casefold() in names:
                return node
        except Exception:
            pass
    return None


def text_of(node):
    try:
        text = node.queryText()
        return text.getText(0, text.characterCount)
    except NotImplementedError:
        return ""


def screen_outline():
    """The controls and headings on screen, one per line, for a failure message."""
    root = app_root()
    lines = []
    for node in nodes(root) if root else []:
        try:
            role = node.getRoleName()
            if role in ("entry", "password text", "push button", "link", "heading", "paragraph"):
                lines.append(f"  {role}: {node.name!r} {text_of(node)!r}")
        except Exception:
            pass
    return "\n".join(lines)


def page_text():
    root = app_root()
    texts = []
    for node in nodes(root) if root else []:
        try:
            text = node.queryText()
            texts.append(text.getText(0, text.characterCount))
        except Exception:
            pass
    return "\n".join(texts)


def press(role, name):
    node = wait_for(f"the {role} {name!r}", lambda: find(role, name))
    node.queryAction().doAction(0)


def press_with_keyboard(role, name):
    """Focuses the control and presses Enter: for a control whose action blocks the page."""
    node = wait_for(f"the {role} {name!r}", lambda: find(role, name))
    node.queryComponent().grabFocus()
    wait_for(f"focus on {name!r}", lambda: node.getState().contains(pyatspi.STATE_FOCUSED), 10)
    subprocess.run(["xdotool", "key", "Return"], check=True)


def type_into(role, name, text):
    node = wait_for(f"the {role} {name!r}", lambda: find(role, name))
    node.queryComponent().grabFocus()
    wait_for(f"focus on {name!r}", lambda: node.getState().contains(pyatspi.STATE_FOCUSED), 10)
    subprocess.run(["xdotool", "type", "--delay", "20", text], check=True)
    # Keys reach the page after xdotool returns: wait until all of them are in the field
    # (a password field shows bullets, so only the length is compared).
    field = node.queryText()
    wait_for(f"the text typed into {name!r}", lambda: field.characterCount == len(text), 20)


def port_answers(port):
    with socket.socket() as probe:
        probe.settimeout(1)
        return probe.connect_ex(("127.0.0.1", port)) == 0


def main():
    close_window = sys.argv[1]
    if port_answers(SERVICE_PORT):
        raise SystemExit(f"FAILED: something already listens on port {SERVICE_PORT}")
    home = tempfile.mkdtemp(prefix="zandel-package-home-")
    model = http.server.ThreadingHTTPServer(("127.0.0.1", 0), FakeModel)
    threading.Thread(target=model.serve_forever, daemon=True).start()

    with open(DESKTOP_ENTRY) as entry:
        exec_line = next(line.split("=", 1)[1].strip() for line in entry if line.startswith("Exec="))
    env = {
        "PATH": "/usr/bin:/bin",
        "HOME": home,
        "DISPLAY": os.environ["DISPLAY"],
        "DBUS_SESSION_BUS_ADDRESS": os.environ["DBUS_SESSION_BUS_ADDRESS"],
        "ZANDEL_LLM_BASE_URL": f"http://127.0.0.1:{model.server_address[1]}/v1",
        "ZANDEL_LLM_MODEL": "fake-model",
    }
    launcher = subprocess.Popen(shlex.split(exec_line), env=env)
    try:
        # The login screen as a screen reader meets it: each field and button with its role and name.
        for role, name in [("entry", "Email"), ("password text", "Password"), ("push button", "Log In"),
                           ("push button", "Google"), ("push button", "Use Account ID"), ("link", "Sign Up")]:
            wait_for(f"the login screen's {role} {name!r}", lambda: find(role, name), 30)
        press("link", "Sign Up")
        type_into("entry", "Username", "pat")
        type_into("entry", "Email", EMAIL)
        type_into("password text", "Password", "a long passphrase")
        type_into("password text", "Confirm Password", "a long passphrase")
        press("push button", "Sign Up")

        log = os.path.join(home, ".local/state/com.velmora.zandel/service.log")
        line = wait_for("the sign-up code in the service log", lambda: next(
            (l for l in open(log) if f"code for {EMAIL}:" in l), None) if os.path.exists(log) else None)
        mode = stat.S_IMODE(os.stat(log).st_mode)
        if mode != 0o600:
            raise SystemExit(f"FAILED: the service log has mode {oct(mode)}, not 0600")
        type_into("entry", "Confirmation Code", line.rsplit(":", 1)[1].strip())
        press("push button", "Confirm")

        press("push button", "Ilvo")
        press("push button", "New")
        wait_for("the new thread", lambda: find("heading", "New Chat"))
        type_into("entry", "Input command or query...", "Can you hear me?")
        subprocess.run(["xdotool", "key", "Return"], check=True)
        wait_for("the model's answer on screen", lambda: ANSWER in page_text())
        print("the answer arrived on screen")

        # A blocking message of the page is the app's own dialog, titled "Zandel".
        press("push button", "Account settings")
        press("push button", "Update Email")
        type_into("entry", "New Email Address", "nope")
        # The message blocks the page, so the button is pressed with the keyboard: an
        # accessibility action would wait for the page's answer until the message closes.
        press_with_keyboard("push button", "Send verification code")
        # Only the app's windows are searched: the blocked page answers no questions.
        dialog = wait_for("the app's dialog", lambda: next(
            (window for window in app_root() if window.getRoleName() in ("alert", "dialog")), None))
        texts = [node.name for node in nodes(dialog)]
        if "Invalid email" not in texts:
            raise SystemExit(f"FAILED: the dialog holds {texts}")
        titled = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Zandel$"],
                                capture_output=True, text=True).stdout.split()
        if len(titled) != 2:
            raise SystemExit(f"FAILED: {len(titled)} windows titled Zandel, not the main window and the dialog")
        next(n for n in nodes(dialog) if n.getRoleName() == "push button").queryAction().doAction(0)
        wait_for("the dialog to close", lambda: dialog.getState().contains(pyatspi.STATE_DEFUNCT)
                 or not dialog.getState().contains(pyatspi.STATE_SHOWING), 15)
        print("the page's message showed as the app's own dialog")

        window = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Zandel$"], capture_output=True,
                                text=True, check=True).stdout.split()[0]
        subprocess.run([close_window, window], check=True)
        launcher.wait(timeout=30)
        wait_for("the local service to stop", lambda: not port_answers(SERVICE_PORT), 15)
        print("the window closed and the local service stopped")
    finally:
        if launcher.poll() is None:
            launcher.kill()
        model.shutdown()


if __name__ == "__main__":
    main()
