// Prints PCode templates as mivo's own template printer expands them, for the
// translator's test. Without arguments: every PCode's name, one a line. With
// NAME OPERAND SYMBOL triples: each expansion followed by a form feed, the
// operand taken as the SymbolRef of the global SYMBOL when the template names
// a symbol, and the literal pool's label 3.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "codegen/codegen.h"
#include "output/output.h"
#include "platform/platform.h"
#include "symbols/symbols.h"

namespace {

using mivo::codegen::kPCodeCount;
using mivo::codegen::PCode;

PCode pcode_named(const char* name) {
  for (int n = 1; n <= kPCodeCount; ++n) {
    const auto p = static_cast<PCode>(n);
    if (std::strcmp(mivo::codegen::pcode_name(p), name) == 0) return p;
  }
  return PCode::NONE;
}

// The global entry of that name, entered as an int variable when new.
mivo::symbols::SymbolRef symbol_named(const char* name) {
  namespace symbols = mivo::symbols;
  const symbols::SymbolRef s = symbols::find_global(name);
  if (s != symbols::kNoSymbol) return s;
  return symbols::add_symbol(name, symbols::Identity::IdVariable, symbols::DataType::TyInt, 2, 0,
                             symbols::Table::Global, symbols::Storage::StGlobal);
}

int print_expansions(int count, char** words) {
  mivo::codegen::state.literal_label = 3;
  for (int i = 0; i + 2 < count; i += 3) {
    const PCode p = pcode_named(words[i]);
    if (p == PCode::NONE) {
      std::fprintf(stderr, "pcode_expansions: no PCode %s\n", words[i]);
      return 2;
    }
    const bool names_symbol = std::strstr(mivo::codegen::pcode_template(p), "<m>") != nullptr;
    const auto operand = names_symbol ? symbol_named(words[i + 2])
                                      : static_cast<std::int16_t>(std::atoi(words[i + 1]));
    mivo::codegen::print_template(p, operand);
    mivo::output::put_char('\f');
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  mivo::platform::reset();
  mivo::output::reset();
  mivo::symbols::reset();
  mivo::codegen::reset();
  int status = 0;
  if (argc == 1) {
    for (int n = 1; n <= kPCodeCount; ++n) {
      mivo::output::print_line(mivo::codegen::pcode_name(static_cast<PCode>(n)));
    }
  } else if ((argc - 1) % 3 != 0) {
    std::fprintf(stderr, "usage: pcode_expansions [NAME OPERAND SYMBOL]...\n");
    status = 2;
  } else {
    status = print_expansions(argc - 1, argv + 1);
  }
  mivo::platform::close_all();
  return status;
}
