"""Ogg Vorbis encoding through libsndfile (Debian: libsndfile1), for scripts/make-sounds.

Only the few calls needed to write float frames; nothing here is used at build time.
"""
import ctypes
import ctypes.util

_SFM_WRITE = 0x20
_SF_FORMAT_OGG = 0x200000
_SF_FORMAT_VORBIS = 0x0060
_SFC_SET_VBR_ENCODING_QUALITY = 0x1300


class _Info(ctypes.Structure):
    _fields_ = [("frames", ctypes.c_int64), ("samplerate", ctypes.c_int), ("channels", ctypes.c_int),
                ("format", ctypes.c_int), ("sections", ctypes.c_int), ("seekable", ctypes.c_int)]


def _library():
    name = ctypes.util.find_library("sndfile") or "libsndfile.so.1"
    lib = ctypes.CDLL(name)
    lib.sf_open.restype = ctypes.c_void_p
    lib.sf_open.argtypes = [ctypes.c_char_p, ctypes.c_int, ctypes.POINTER(_Info)]
    lib.sf_writef_float.restype = ctypes.c_int64
    lib.sf_writef_float.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_float), ctypes.c_int64]
    lib.sf_command.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_void_p, ctypes.c_int]
    lib.sf_close.argtypes = [ctypes.c_void_p]
    lib.sf_strerror.restype = ctypes.c_char_p
    lib.sf_strerror.argtypes = [ctypes.c_void_p]
    return lib


def write_ogg(path, frames, channels, rate, quality=0.3):
    """frames: flat list of floats, interleaved."""
    lib = _library()
    info = _Info(0, rate, channels, _SF_FORMAT_OGG | _SF_FORMAT_VORBIS, 0, 0)
    handle = lib.sf_open(str(path).encode(), _SFM_WRITE, ctypes.byref(info))
    if not handle:
        raise RuntimeError("libsndfile: " + lib.sf_strerror(None).decode())
    q = ctypes.c_double(quality)
    lib.sf_command(handle, _SFC_SET_VBR_ENCODING_QUALITY, ctypes.byref(q), ctypes.sizeof(q))
    data = (ctypes.c_float * len(frames))(*frames)
    lib.sf_writef_float(handle, data, len(frames) // channels)
    lib.sf_close(handle)
