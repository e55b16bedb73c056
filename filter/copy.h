// ticksub: copies a byte stream, turning every semicolon into an apostrophe.
#pragma once

namespace mivo::filter {

// Makes the signals that stop the filter (SIGINT, SIGTERM, SIGHUP) end the
// copy after the text read so far has been written, and makes a closed pipe
// and a file-size limit (SIGPIPE, SIGXFSZ) write errors instead of deaths.
void handle_signals();

// Copies in_fd to out_fd until the end of the input. Returns 0 after a
// complete copy, 1 when a read or a write fails or a stop signal came: all
// of the text read before the stop is written, unless the output refuses it
// or waits for a reader that has stopped reading.
[[nodiscard]] int copy(int in_fd, int out_fd);

}  // namespace mivo::filter
