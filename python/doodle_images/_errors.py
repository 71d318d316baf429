"""The error a module call raises."""


class ModuleError(ValueError):
    """A module refused its arguments or failed.

    ``identifier`` is the module's error identifier, such as
    ``"Images:geofill:markerGreaterThanMask"``, and ``message`` its text. The host reclaims
    everything the failed call held, so nothing leaks.

    >>> import numpy as np, doodle_images as di
    >>> try:
    ...     di.reconstruct(np.ones((2, 2)), np.zeros((2, 2)))
    ... except di.ModuleError as e:
    ...     print(e.identifier)
    Images:geofill:markerGreaterThanMask
    """

    def __init__(self, identifier, message):
        super().__init__(identifier, message)
        self.identifier = identifier
        self.message = message

    def __str__(self):
        return f"{self.identifier}: {self.message}"
