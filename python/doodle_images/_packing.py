"""Bool images packed 32 rows to a uint32 word, bit b of word w being row 32 w + b."""
import numpy as np


def pack_rows(image):
    """A 2-d bool image (m, n) as uint32 words (ceil(m / 32), n); rows beyond m are 0."""
    m, n = image.shape
    words = -(-m // 32)
    padded = np.zeros((n, words * 32), dtype=bool)
    padded[:, :m] = image.T
    columns = np.packbits(padded, axis=1, bitorder="little").view("<u4")  # (n, words)
    return columns.astype(np.uint32, copy=False).T


def unpack_rows(words, m):
    """The first m rows of packed uint32 words (w, n) as a bool image (m, n)."""
    columns = np.ascontiguousarray(words.T).astype("<u4", copy=False).view(np.uint8)
    bits = np.unpackbits(columns, axis=1, count=m, bitorder="little")  # (n, m)
    return bits.view(bool).T
