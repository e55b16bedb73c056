// The template printer: one loop expands every PCode's template through the
// output primitives.
#include <array>
#include <cstddef>
#include <cstring>
#include <string_view>

#include "codegen/codegen.h"
#include "output/output.h"

namespace mivo::codegen {

namespace {

// The three-letter escape <m>, <n> or <l>.
void print_escape(char letter, std::int16_t operand) {
  switch (letter) {
    case 'm':
      output::print_name(symbols::name(operand));
      break;
    case 'n':
      output::print_decimal(operand);
      break;
    case 'l':
      output::print_decimal(state.literal_label);
      break;
    default:
      break;
  }
}

// Texts are copied into the output buffer in blocks of this many bytes when
// there is room for the last whole block; the bytes past the text's end are
// overwritten by what follows, and never sent.
constexpr std::size_t kCopyChunk = 16;

// The templates, by PCode number (0 for NONE, with the empty template).
constexpr std::array<std::string_view, kPCodeCount + 1> kTemplates = {{
    "",
#define PCODE(number, name, flags, role, preparation, stack, text) text,
#include "codegen/pcodes.def"
#undef PCODE
}};

// A template split into pieces: runs of literal text, escapes and the ? and
// # marks, so that the text is written in blocks.
enum class PieceKind : std::uint8_t { Text, Escape, Choice, Repeat };

struct Piece {
  PieceKind kind;
  char letter;                // the escape's letter
  std::uint8_t length;        // the text run's length
  std::uint8_t crlf_length;   // its length with every newline as CR LF
  std::uint16_t crlf_offset;  // where that CR LF copy starts in the pool
  const char* text;           // the text run, inside the template
};

constexpr int kMaxPieces = 8;
constexpr std::size_t kMaxRun = 255;

struct Prepared {
  int count = 0;
  bool plain = true;  // no ? or # marks: text runs and escapes only
  std::array<Piece, kMaxPieces> pieces{};
};

// Every template split at compile time, with the CR LF copies of the text
// runs one after another in a pool (with a block's room behind the last);
// sized by a first pass of the same build.
template <std::size_t PoolBytes>
struct PreparedTable {
  std::array<char, PoolBytes> pool{};
  std::array<Prepared, kPCodeCount + 1> prepared{};
  std::size_t pool_used = 0;
  bool fits = true;  // every template has at most kMaxPieces pieces, every run kMaxRun

  constexpr void add_crlf_text(Piece& piece) {
    piece.crlf_offset = static_cast<std::uint16_t>(pool_used);
    std::size_t n = 0;
    for (std::size_t i = 0; i < piece.length; ++i) {
      if (piece.text[i] == '\n') pool[pool_used + n++] = '\r';
      pool[pool_used + n++] = piece.text[i];
    }
    if (n > kMaxRun) fits = false;
    piece.crlf_length = static_cast<std::uint8_t>(n);
    pool_used += n;
  }
  // Splits a template the way the expansion reads it: '<' with two more
  // characters is an escape, '?' and '#' are marks, anything else is text.
  constexpr Prepared prepare(std::string_view t) {
    Prepared p;
    const auto escape_at = [&t](std::size_t i) { return t[i] == '<' && i + 2 < t.size(); };
    for (std::size_t i = 0; i < t.size();) {
      if (p.count == kMaxPieces) {
        fits = false;
        break;
      }
      Piece& piece = p.pieces[static_cast<std::size_t>(p.count++)];
      if (escape_at(i)) {
        piece = Piece{PieceKind::Escape, t[i + 1], 0, 0, 0, t.data() + i};
        i += 3;
      } else if (t[i] == '?' || t[i] == '#') {
        piece = Piece{t[i] == '?' ? PieceKind::Choice : PieceKind::Repeat, 0, 0, 0, 0,
                      t.data() + i};
        p.plain = false;
        ++i;
      } else {
        const std::size_t run = i;
        while (i < t.size() && t[i] != '?' && t[i] != '#' && !escape_at(i)) ++i;
        if (i - run > kMaxRun) fits = false;
        piece = Piece{PieceKind::Text, 0, static_cast<std::uint8_t>(i - run), 0, 0,
                      t.data() + run};
        add_crlf_text(piece);
      }
    }
    return p;
  }
  constexpr void build() {
    for (std::size_t n = 0; n <= kPCodeCount; ++n) prepared[n] = prepare(kTemplates[n]);
  }
};

constexpr std::size_t kPreparedPoolBytes = [] {
  PreparedTable<8192> scratch;
  scratch.build();
  return scratch.pool_used + kCopyChunk;
}();
constexpr auto kPrepared = [] {
  PreparedTable<kPreparedPoolBytes> table;
  table.build();
  return table;
}();
static_assert(kPrepared.fits, "a template has too many pieces or too long a text run");

// The CR LF copy of a text piece, which may be read in whole kCopyChunk
// blocks.
const char* crlf_text(const Piece& piece) {
  return kPrepared.pool.data() + piece.crlf_offset;
}

// What a template without "#" writes for an operand that is zero or not, as
// the expansion below does it: the ? marks resolved and the text between
// the escapes joined into single CR LF runs. The variants of every template
// are computed at compile time from pcodes.def into one compact table: the
// runs one after another in a pool (read in whole kCopyChunk blocks, with a
// block's room behind the last), the segments of each variant in a row.
// A segment of a variant: a CR LF run of the pool (letter 0) or an escape.
struct VariantSegment {
  std::uint16_t offset;  // the run's start in the pool
  std::uint8_t length;   // the run's length
  char letter;           // the escape's letter, 0 for a run
};

// A variant: its segments, and bound, the bytes its expansion may touch in
// the buffer (whole blocks for the runs, kDecimalChars for a number, "_"
// and an 8-byte block for a name). Unusable when the template repeats (#)
// or its variant would not fit the limits below.
struct Variant {
  std::uint16_t first = 0;  // index of its first segment
  std::uint8_t count = 0;
  bool usable = false;
  bool names = false;  // an <m> among the segments
  std::uint16_t bound = 0;
};

constexpr std::size_t kNameBlock = 8;  // a name's characters, read as one block
constexpr int kMaxVariantSegments = 6;

// The variants of every template: [2n] for a non-zero operand of PCode n,
// [2n + 1] for zero; sized by a first pass of the same build.
template <std::size_t PoolBytes, std::size_t SegmentCount>
struct VariantTable {
  std::array<char, PoolBytes> pool{};
  std::array<VariantSegment, SegmentCount> segments{};
  std::array<Variant, 2 * (kPCodeCount + 1)> variants{};
  std::size_t pool_used = 0;
  std::size_t segment_count = 0;

  // Adds the run's CR LF form as a segment; false when the variant has no
  // room for another segment or the run is too long.
  constexpr bool add_run(Variant& v, std::string_view run) {
    if (run.empty()) return true;
    std::size_t n = 0;
    for (const char c : run) n += c == '\n' ? 2 : 1;
    if (v.count == kMaxVariantSegments || n > kMaxRun) return false;
    const std::size_t offset = pool_used;
    for (const char c : run) {
      if (c == '\n') pool[pool_used++] = '\r';
      pool[pool_used++] = c;
    }
    segments[segment_count++] = {static_cast<std::uint16_t>(offset),
                                 static_cast<std::uint8_t>(n), 0};
    ++v.count;
    v.bound = static_cast<std::uint16_t>(v.bound + (n + kCopyChunk - 1) / kCopyChunk * kCopyChunk);
    return true;
  }
  constexpr bool add_escape(Variant& v, char letter) {
    if (v.count == kMaxVariantSegments) return false;
    segments[segment_count++] = {0, 0, letter};
    ++v.count;
    if (letter == 'm') {
      v.names = true;
      v.bound = static_cast<std::uint16_t>(v.bound + 1 + kNameBlock);
    } else if (letter == 'n' || letter == 'l') {
      v.bound = static_cast<std::uint16_t>(v.bound + output::kDecimalChars);
    }
    return true;
  }
  // The template read as prepare() splits it and expand() writes it: '<'
  // with two more characters is an escape, '?' a choice mark, '#' a
  // repetition; false when the variant cannot be written whole.
  constexpr bool add_variant(Variant& v, std::string_view t, bool zero) {
    v.first = static_cast<std::uint16_t>(segment_count);
    char run[kMaxRun + 1]{};
    std::size_t run_size = 0;
    int marks = 0;
    bool suppress = false;
    for (std::size_t i = 0; i < t.size();) {
      const char c = t[i];
      if (c == '<' && i + 2 < t.size()) {
        if (!suppress) {
          if (!add_run(v, {run, run_size}) || !add_escape(v, t[i + 1])) return false;
          run_size = 0;
        }
        i += 3;
      } else if (c == '?') {
        ++marks;
        if (marks == 1) {
          if (zero) suppress = true;
        } else if (marks == 2) {
          suppress = !suppress;
        } else {
          marks = 0;
          suppress = false;
        }
        ++i;
      } else if (c == '#') {
        return false;
      } else {
        if (!suppress) {
          if (run_size == kMaxRun) return false;
          run[run_size++] = c;
        }
        ++i;
      }
    }
    return add_run(v, {run, run_size});
  }
  constexpr void build() {
    for (std::size_t n = 0; n <= kPCodeCount; ++n) {
      for (int zero = 0; zero < 2; ++zero) {
        Variant& v = variants[2 * n + static_cast<std::size_t>(zero)];
        const std::size_t pool_mark = pool_used;
        const std::size_t segment_mark = segment_count;
        v.usable = add_variant(v, kTemplates[n], zero == 1);
        if (!v.usable) {
          v = Variant{};
          pool_used = pool_mark;
          segment_count = segment_mark;
        }
      }
    }
  }
};

struct VariantSizes {
  std::size_t pool_bytes;
  std::size_t segments;
};
constexpr VariantSizes kVariantSizes = [] {
  VariantTable<8192, 1024> scratch;
  scratch.build();
  return VariantSizes{scratch.pool_used + kCopyChunk, scratch.segment_count};
}();
constexpr auto kVariants = [] {
  VariantTable<kVariantSizes.pool_bytes, kVariantSizes.segments> table;
  table.build();
  return table;
}();
// The templates of the stored programs and the jumps have their variants.
static_assert(kVariants.variants[2 * static_cast<int>(PCode::ADJ_SP)].usable);
static_assert(kVariants.variants[2 * static_cast<int>(PCode::CALL_M) + 1].usable);

// Writes the variant into the buffer at out, which has room for its bound;
// returns the new end. The keyboard is polled before each name's "_" as
// print_name does, with the bytes before it handed back to the buffer.
char* write_variant(const Variant& v, std::int16_t operand, const char* name,
                    std::size_t name_length, platform::OutputWindow window, char* out) {
  for (int i = 0; i < v.count; ++i) {
    const VariantSegment& segment = kVariants.segments[static_cast<std::size_t>(v.first + i)];
    switch (segment.letter) {
      case 0: {
        // Most runs are one block; the first is copied before the loop, so
        // that the copy stays a pair of moves.
        const char* text = kVariants.pool.data() + segment.offset;
        std::memcpy(out, text, kCopyChunk);
        for (std::size_t k = kCopyChunk; k < segment.length; k += kCopyChunk) {
          std::memcpy(out + k, text + k, kCopyChunk);
        }
        out += segment.length;
        break;
      }
      case 'm':
        if (platform::interrupt_pending()) {
          *window.held = static_cast<int>(out - window.data);
          output::poll_keyboard();
        }
        *out++ = '_';
        std::memcpy(out, name, kNameBlock);
        out += name_length;
        break;
      case 'n':
        out += output::format_decimal(operand, out);
        break;
      case 'l':
        out += output::format_decimal(state.literal_label, out);
        break;
      default:
        break;
    }
  }
  return out;
}

// The piece after the next '#' mark from i on, or the end.
int skip_repetition(const Prepared& p, int i) {
  while (i < p.count && p.pieces[static_cast<std::size_t>(i)].kind != PieceKind::Repeat) ++i;
  return i < p.count ? i + 1 : i;
}


// Where an expansion writes: through the output primitives, newlines
// translated by the platform layer (any output handle).
struct StreamSink {
  bool crlf;
  void text(const Piece& piece) {
    if (crlf) {
      output::put_raw_block(crlf_text(piece), piece.crlf_length);
    } else {
      output::put_block(piece.text, piece.length);
    }
  }
  void escape(char letter, std::int16_t operand) { print_escape(letter, operand); }
  void finish() {}
};

// Straight into the buffer of a CR LF output handle. A text is stored there
// only when all of it fits (the output primitives would not send the
// buffer on before it either); one that does not fit goes through the
// primitives, which do. The count of bytes held is handed back before every
// such call and before the keyboard is polled.
struct BufferSink {
  platform::OutputWindow window;
  char* out;

  explicit BufferSink(platform::OutputWindow w) : window(w), out(w.data + *w.held) {}
  [[nodiscard]] std::size_t room() const {
    return static_cast<std::size_t>(window.capacity - (out - window.data));
  }
  void sync() { *window.held = static_cast<int>(out - window.data); }
  void reload() { out = window.data + *window.held; }
  void store(const char* text, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i) out[i] = text[i];
    out += size;
  }
  void text(const Piece& piece) {
    const std::size_t length = piece.crlf_length;
    const std::size_t blocks = (length + kCopyChunk - 1) / kCopyChunk * kCopyChunk;
    const char* text = crlf_text(piece);
    if (blocks <= room()) {
      for (std::size_t k = 0; k < blocks; k += kCopyChunk) {
        std::memcpy(out + k, text + k, kCopyChunk);
      }
      out += length;
      return;
    }
    if (length <= room()) {
      store(text, length);
      return;
    }
    sync();
    output::put_raw_block(text, piece.crlf_length);
    reload();
  }
  void decimal(std::int16_t value) {
    char digits[output::kDecimalChars];
    const std::size_t n = output::format_decimal(value, digits);
    if (n <= room()) {
      store(digits, n);
      return;
    }
    sync();
    output::put_raw_block(digits, n);
    reload();
  }
  void escape(char letter, std::int16_t operand) {
    switch (letter) {
      case 'm': {
        // As print_name: the keyboard is polled before the "_".
        const char* name = symbols::name(operand);
        const std::size_t n = output::printable_length(name);
        sync();
        output::poll_keyboard();
        if (n + 1 <= room()) {
          *out++ = '_';
          store(name, n);
        } else {
          output::put_block("_", 1);
          output::put_raw_block(name, n);
          reload();
        }
        break;
      }
      case 'n':
        decimal(operand);
        break;
      case 'l':
        decimal(state.literal_label);
        break;
      default:
        break;
    }
  }
  void finish() { sync(); }
};

// The expansion: <m>/<n>/<l> substitution, ?nonzero?zero? choice and
// #text# repetition by the operand. ? and # act even inside suppressed
// text; escapes there print nothing.
template <typename Sink>
void expand(const Prepared& p, std::int16_t operand, Sink& sink) {
  int marks = 0;
  bool suppress = false;
  int repeat_start = -1;
  int repeat_count = 0;
  int i = 0;
  while (i < p.count) {
    const Piece& piece = p.pieces[static_cast<std::size_t>(i)];
    switch (piece.kind) {
      case PieceKind::Text:
        if (!suppress) sink.text(piece);
        ++i;
        break;
      case PieceKind::Escape:
        if (!suppress) sink.escape(piece.letter, operand);
        ++i;
        break;
      case PieceKind::Choice:
        ++marks;
        if (marks == 1) {
          if (operand == 0) suppress = true;
        } else if (marks == 2) {
          suppress = !suppress;
        } else {
          marks = 0;
          suppress = false;
        }
        ++i;
        break;
      case PieceKind::Repeat:
        if (repeat_start < 0) {
          repeat_count = operand;
          if (repeat_count < 1) {
            i = skip_repetition(p, i + 1);
          } else {
            repeat_start = ++i;
          }
        } else {
          --repeat_count;
          if (repeat_count > 0) {
            i = repeat_start;
          } else {
            repeat_start = -1;
            ++i;
          }
        }
        break;
    }
  }
  sink.finish();
}

}  // namespace

// Expands a PCode's template into the output: straight into the output
// handle's buffer when its newlines are CR LF, else through the output
// primitives.
namespace {

// The expansion piece by piece, for a buffer that may fill on the way (the
// buffer is sent on where it does), a template with repetition, and an
// output handle without CR LF.
[[gnu::noinline]] void print_in_pieces(const Prepared& p, std::int16_t operand,
                                       platform::OutputWindow window) {
  if (window.data != nullptr && output::output_crlf()) {
    BufferSink sink(window);
    if (p.plain) {
      // No marks: every piece is written in order.
      for (int i = 0; i < p.count; ++i) {
        const Piece& piece = p.pieces[static_cast<std::size_t>(i)];
        if (piece.kind == PieceKind::Text) {
          sink.text(piece);
        } else {
          sink.escape(piece.letter, operand);
        }
      }
      sink.finish();
    } else {
      expand(p, operand, sink);
    }
  } else {
    StreamSink sink{output::output_crlf()};
    expand(p, operand, sink);
  }
}

}  // namespace

void print_template(PCode pcode, std::int16_t operand) {
  const int n = static_cast<int>(pcode);
  if (n < 0 || n > kPCodeCount) return;
  const platform::OutputWindow window = output::output_window();
  // The whole expansion at once when the CR LF buffer has room for all it
  // may touch.
  const Variant& v = kVariants.variants[static_cast<std::size_t>(2 * n + (operand == 0 ? 1 : 0))];
  if (v.usable && window.data != nullptr && output::output_crlf() &&
      v.bound <= window.capacity - *window.held) {
    // A name is at most 8 characters (an entry keeps no more), followed by
    // zero bytes or a byte below 32; the entry has room for the block.
    const char* name = nullptr;
    std::size_t name_length = 0;
    if (v.names) {
      name = symbols::name(operand);
      name_length = output::printable_length(name);
    }
    char* out = write_variant(v, operand, name, name_length, window, window.data + *window.held);
    *window.held = static_cast<int>(out - window.data);
    return;
  }
  print_in_pieces(kPrepared.prepared[static_cast<std::size_t>(n)], operand, window);
}

}  // namespace mivo::codegen
