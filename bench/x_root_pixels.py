# x_root_pixels.py: the X display's root window pixels, read through libxcb with ctypes, and the
# start and end of a watched program, for the benchmark watchers that time pictures appearing on
# screen. Imported by the watchers beside it (python puts a script's own folder first on its path).
import ctypes
import signal
import subprocess
import time

xcb = ctypes.CDLL("libxcb.so.1")
libc = ctypes.CDLL(None)


class ScreenIterator(ctypes.Structure):
    _fields_ = [("data", ctypes.POINTER(ctypes.c_uint32)), ("rem", ctypes.c_int), ("index", ctypes.c_int)]


class Cookie(ctypes.Structure):
    _fields_ = [("sequence", ctypes.c_uint)]


xcb.xcb_connect.restype = ctypes.c_void_p
xcb.xcb_get_setup.restype = ctypes.c_void_p
xcb.xcb_get_setup.argtypes = [ctypes.c_void_p]
xcb.xcb_setup_roots_iterator.restype = ScreenIterator
xcb.xcb_setup_roots_iterator.argtypes = [ctypes.c_void_p]
xcb.xcb_get_image.restype = Cookie
xcb.xcb_get_image.argtypes = [ctypes.c_void_p, ctypes.c_uint8, ctypes.c_uint32, ctypes.c_int16, ctypes.c_int16,
                              ctypes.c_uint16, ctypes.c_uint16, ctypes.c_uint32]
xcb.xcb_get_image_reply.restype = ctypes.c_void_p
xcb.xcb_get_image_reply.argtypes = [ctypes.c_void_p, Cookie, ctypes.c_void_p]
xcb.xcb_get_image_data.restype = ctypes.POINTER(ctypes.c_uint8)
xcb.xcb_get_image_data.argtypes = [ctypes.c_void_p]
libc.free.argtypes = [ctypes.c_void_p]

connection = xcb.xcb_connect(None, None)
root = xcb.xcb_setup_roots_iterator(xcb.xcb_get_setup(connection)).data[0]  # xcb_screen_t starts with its root


def grab(x, y, width, height):
    """The rectangle's pixels as bytes, four (B, G, R, pad) per pixel; None when it cannot be read."""
    reply = xcb.xcb_get_image_reply(connection, xcb.xcb_get_image(connection, 2, root, x, y, width, height, 0xFFFFFFFF),
                                    None)
    if not reply:
        return None
    pixels = ctypes.string_at(xcb.xcb_get_image_data(reply), width * height * 4)
    libc.free(reply)
    return pixels


def pixel(x, y):
    """The root window's pixel at (x, y) as (B, G, R), or None when the server gives none."""
    data = grab(x, y, 1, 1)
    return None if data is None else (data[0], data[1], data[2])


def stop_and_wait_gone(process, shown):
    """Ends a watched program (SIGTERM, SIGKILL after 5 s) and waits up to 5 s until its picture
    has left the screen (`shown()` false), so the next run starts from a clear screen."""
    process.send_signal(signal.SIGTERM)
    try:
        process.wait(5)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()
    gone = time.monotonic()
    while shown() and time.monotonic() - gone < 5:
        time.sleep(0.01)


def time_until_shown(command, env, shown):
    """Milliseconds from starting `command` until `shown()` holds (None when it never did within 10 s);
    then ends the program and waits until its picture is gone again."""
    start = time.monotonic()
    process = subprocess.Popen(command, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    seen = None
    while time.monotonic() - start < 10:
        if shown():
            seen = (time.monotonic() - start) * 1000
            break
        if process.poll() is not None:
            break
        time.sleep(0.001)
    stop_and_wait_gone(process, shown)
    return seen
