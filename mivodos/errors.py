"""The error every step of a build raises; its text is shown as it stands."""


class BuildError(Exception):
    pass
