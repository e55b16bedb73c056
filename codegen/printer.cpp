// The template printer: one loop expands every PCode's template through the
// output primitives.
#include <array>
#include <cstddef>
#include <cstring>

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

// A template prepared once into pieces: runs of literal text, escapes and
// the ? and # marks, so that the text is written in blocks.
enum class PieceKind : std::uint8_t { Text, Escape, Choice, Repeat };

struct Piece {
  PieceKind kind;
  char letter;               // the escape's letter
  std::uint8_t length;       // the text run's length
  std::uint8_t crlf_length;  // its length with every newline as CR LF
  const char* text;          // the text run, inside the template
  const char* crlf_text;     // the same with CR LF for each newline
  bool padded;               // crlf_text may be read in whole kCopyChunk blocks
};

constexpr int kMaxPieces = 16;

struct Prepared {
  int count = 0;
  bool plain = true;  // no ? or # marks: text runs and escapes only
  std::array<Piece, kMaxPieces> pieces{};
};

// Texts are copied into the output buffer in blocks of this many bytes when
// there is room for the last whole block; the bytes past the text's end are
// overwritten by what follows, and never sent.
constexpr std::size_t kCopyChunk = 16;

// The text runs of every template with CR LF line ends, one after another,
// with a block's room behind the last.
constexpr std::size_t kCrlfPoolBytes = 8192;
std::array<char, kCrlfPoolBytes + kCopyChunk> crlf_pool{};
std::size_t crlf_pool_used = 0;

// A copy of the size characters at text in crlf_pool with CR LF for each
// newline, or null when the pool is full or the copy would be longer than
// 255 (which the unit tests of the templates would show); length receives
// the copy's length.
const char* pool_crlf_text(const char* text, std::size_t size, std::uint8_t& length) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < size; ++i) n += text[i] == '\n' ? 2 : 1;
  if (n > 255 || crlf_pool_used + n > kCrlfPoolBytes) return nullptr;
  char* out = crlf_pool.data() + crlf_pool_used;
  std::size_t k = 0;
  for (std::size_t i = 0; i < size; ++i) {
    if (text[i] == '\n') out[k++] = '\r';
    out[k++] = text[i];
  }
  crlf_pool_used += n;
  length = static_cast<std::uint8_t>(n);
  return out;
}

// The run's CR LF copy in crlf_pool; the run as it is when the pool is full.
void add_crlf_text(Piece& piece) {
  piece.crlf_text = piece.text;
  piece.crlf_length = piece.length;
  std::uint8_t length = 0;
  const char* copy = pool_crlf_text(piece.text, piece.length, length);
  if (copy == nullptr) return;
  piece.crlf_text = copy;
  piece.crlf_length = length;
  piece.padded = true;
}

// Splits a template the way the expansion reads it: '<' with two more
// characters is an escape, '?' and '#' are marks, anything else is text.
// Templates are short; a longer split would be a table error, which the
// unit tests of the templates show.
Prepared prepare(const char* t) {
  Prepared p;
  while (*t != 0 && p.count < kMaxPieces) {
    Piece& piece = p.pieces[static_cast<std::size_t>(p.count++)];
    if (*t == '<' && t[1] != 0 && t[2] != 0) {
      piece = Piece{PieceKind::Escape, t[1], 0, 0, t, t, false};
      t += 3;
    } else if (*t == '?' || *t == '#') {
      piece = Piece{*t == '?' ? PieceKind::Choice : PieceKind::Repeat, 0, 0, 0, t, t, false};
      p.plain = false;
      ++t;
    } else {
      const char* run = t;
      while (*t != 0 && *t != '?' && *t != '#' && !(*t == '<' && t[1] != 0 && t[2] != 0)) ++t;
      piece = Piece{PieceKind::Text, 0, static_cast<std::uint8_t>(t - run), 0, run, run, false};
      add_crlf_text(piece);
    }
  }
  return p;
}

std::array<Prepared, kPCodeCount + 1> prepare_all() {
  std::array<Prepared, kPCodeCount + 1> all{};
  for (int n = 0; n <= kPCodeCount; ++n) {
    all[static_cast<std::size_t>(n)] = prepare(pcode_template(static_cast<PCode>(n)));
  }
  return all;
}

// Built once, before the compiler runs, from the constant PCode table.
const std::array<Prepared, kPCodeCount + 1> prepared = prepare_all();

// What a template without "#" writes for an operand that is zero or not, as
// the expansion below does it: the ? marks resolved, the text between the
// escapes joined into single CR LF runs in crlf_pool, read in whole
// kCopyChunk blocks. bound is what the pieces may touch in the buffer, the
// names of <m> aside (each takes one more byte than its printed length).
constexpr int kMaxVariantPieces = 6;

// A piece of a variant: a CR LF text run (letter 0) or an escape.
struct VariantPiece {
  const char* crlf_text;
  std::uint8_t crlf_length;
  char letter;
};

struct Variant {
  bool usable = false;
  int count = 0;
  int names = 0;  // <m> escapes
  std::size_t bound = 0;
  std::array<VariantPiece, kMaxVariantPieces> pieces{};
};

struct Variants {
  std::array<Variant, 2> of;  // [0] operand not zero, [1] zero
};

// Adds the text collected so far to the variant as one run; false when
// crlf_pool has no room for it.
bool close_run(Variant& v, const char* text, std::size_t size) {
  if (size == 0) return true;
  if (v.count == kMaxVariantPieces) return false;
  VariantPiece piece{nullptr, 0, 0};
  piece.crlf_text = pool_crlf_text(text, size, piece.crlf_length);
  if (piece.crlf_text == nullptr) return false;
  v.bound += (piece.crlf_length + kCopyChunk - 1) / kCopyChunk * kCopyChunk;
  v.pieces[static_cast<std::size_t>(v.count++)] = piece;
  return true;
}

// Fills v in place (the tables are built where they stay); false when the
// template cannot be written whole.
bool fill_variant(const Prepared& p, bool zero, Variant& v) {
  std::array<char, 256> run{};
  std::size_t run_size = 0;
  int marks = 0;
  bool suppress = false;
  for (int i = 0; i < p.count; ++i) {
    const Piece& piece = p.pieces[static_cast<std::size_t>(i)];
    switch (piece.kind) {
      case PieceKind::Text:
        if (suppress) break;
        if (run_size + piece.length > run.size()) return false;
        for (int k = 0; k < piece.length; ++k) run[run_size++] = piece.text[k];
        break;
      case PieceKind::Escape:
        if (suppress) break;
        if (!close_run(v, run.data(), run_size) || v.count == kMaxVariantPieces) return false;
        run_size = 0;
        v.pieces[static_cast<std::size_t>(v.count++)] = VariantPiece{nullptr, 0, piece.letter};
        if (piece.letter == 'm') {
          ++v.names;
        } else if (piece.letter == 'n' || piece.letter == 'l') {
          v.bound += output::kDecimalChars;
        }
        break;
      case PieceKind::Choice:
        ++marks;
        if (marks == 1) {
          if (zero) suppress = true;
        } else if (marks == 2) {
          suppress = !suppress;
        } else {
          marks = 0;
          suppress = false;
        }
        break;
      case PieceKind::Repeat:
        return false;
    }
  }
  if (!close_run(v, run.data(), run_size)) return false;
  v.usable = true;
  return true;
}

std::array<Variants, kPCodeCount + 1> variants{};

bool make_all_variants() {
  for (std::size_t n = 0; n <= kPCodeCount; ++n) {
    for (int k = 0; k < 2; ++k) {
      Variant& v = variants[n].of[static_cast<std::size_t>(k)];
      if (!fill_variant(prepared[n], k == 1, v)) v = Variant{};
    }
  }
  return true;
}
[[maybe_unused]] const bool variants_made = make_all_variants();

// Writes the variant into the buffer at out, which has room for all of it;
// returns the new end. The keyboard is polled before each name's "_" as
// print_name does, with the bytes before it handed back to the buffer.
char* write_variant(const Variant& v, std::int16_t operand, const char* name,
                    std::size_t name_length, platform::OutputWindow window, char* out) {
  for (int i = 0; i < v.count; ++i) {
    const VariantPiece& piece = v.pieces[static_cast<std::size_t>(i)];
    if (piece.letter == 0) {
      for (std::size_t k = 0; k < piece.crlf_length; k += kCopyChunk) {
        std::memcpy(out + k, piece.crlf_text + k, kCopyChunk);
      }
      out += piece.crlf_length;
    } else if (piece.letter == 'm') {
      if (platform::interrupt_pending()) {
        *window.held = static_cast<int>(out - window.data);
        output::poll_keyboard();
      }
      *out++ = '_';
      std::memcpy(out, name, name_length);
      out += name_length;
    } else if (piece.letter == 'n') {
      out += output::format_decimal(operand, out);
    } else if (piece.letter == 'l') {
      out += output::format_decimal(state.literal_label, out);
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
      output::put_raw_block(piece.crlf_text, piece.crlf_length);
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
    if (piece.padded && blocks <= room()) {
      for (std::size_t k = 0; k < blocks; k += kCopyChunk) {
        std::memcpy(out + k, piece.crlf_text + k, kCopyChunk);
      }
      out += length;
      return;
    }
    if (length <= room()) {
      store(piece.crlf_text, length);
      return;
    }
    sync();
    output::put_raw_block(piece.crlf_text, piece.crlf_length);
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
  const Variant& v = variants[static_cast<std::size_t>(n)].of[operand == 0 ? 1 : 0];
  if (v.usable && window.data != nullptr && output::output_crlf()) {
    std::size_t need = v.bound;
    const char* name = nullptr;
    std::size_t name_length = 0;
    if (v.names != 0) {
      name = symbols::name(operand);
      name_length = output::printable_length(name);
      need += static_cast<std::size_t>(v.names) * (name_length + 1);
    }
    if (need <= static_cast<std::size_t>(window.capacity - *window.held)) {
      char* out =
          write_variant(v, operand, name, name_length, window, window.data + *window.held);
      *window.held = static_cast<int>(out - window.data);
      return;
    }
  }
  print_in_pieces(prepared[static_cast<std::size_t>(n)], operand, window);
}

}  // namespace mivo::codegen
