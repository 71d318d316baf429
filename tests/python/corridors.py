"""Masks with one long corridor that crosses chunk seams many times (shared with bench/python)."""
import numpy as np


def spiral(n, pitch, width):
    """A square spiral corridor from the outer corner inwards: one path through every ring of chunks."""
    mask = np.zeros((n, n), np.uint8)
    top, left, bottom, right = 0, 0, n - width, n - width
    corners = [(0, 0)]
    while top + pitch <= bottom and left + pitch <= right:
        corners += [(top, right), (bottom, right), (bottom, left)]
        top += pitch
        corners.append((top, left))
        left, right, bottom = left + pitch, right - pitch, bottom - pitch
    for (r0, c0), (r1, c1) in zip(corners, corners[1:]):
        mask[min(r0, r1):max(r0, r1) + width, min(c0, c1):max(c0, c1) + width] = 200
    return mask


def serpentine(n, lanes):
    """Lanes across the image joined at alternate ends."""
    mask = np.zeros((n, n), np.uint8)
    pitch = n // lanes
    width = pitch // 2
    for lane in range(lanes):
        mask[lane * pitch:lane * pitch + width, :] = 200
        if lane + 1 < lanes:
            ends = slice(n - width, n) if lane % 2 == 0 else slice(0, width)
            mask[lane * pitch:(lane + 1) * pitch + width, ends] = 200
    return mask


def seeded(mask):
    """A marker of 150 at the corridor's start, 0 elsewhere."""
    marker = np.zeros_like(mask)
    marker[0, 0] = 150
    return marker
