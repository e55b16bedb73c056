// ticksub: copies a byte stream, turning every semicolon into an apostrophe.
#pragma once

// Copies in_fd to out_fd until the end of the input. Returns 0 after a
// complete copy, 1 when a read or a write fails.
[[nodiscard]] int ticksub_copy(int in_fd, int out_fd);
