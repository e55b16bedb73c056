// Symbol tables, labels and the control stack.
#include "symbols/symbols.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "codegen/codegen.h"
#include "input/input.h"
#include "platform/platform.h"
#include "tests/compiler/unit/test_support.h"

namespace mivo::symbols {
namespace {

using S = Storage;
using I = Identity;
using T = DataType;

// Gives each test fresh compiler state. The tables, label counter and control stack are shared
// globals, so SetUp resets every module a test touches and routes stderr into err_. Diagnostics
// can then be searched as text, while table contents are checked directly through state.
class SymbolsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::reset();
    platform::set_stderr_sink(&err_);
    input::reset();
    symbols::reset();
    codegen::reset();
  }
  // The sink points into this fixture, so it must be detached before err_ is destroyed. Flushing
  // first delivers pending text while the string still exists.
  void TearDown() override {
    platform::flush(platform::kStderr);
    platform::set_stderr_sink(nullptr);
  }
  // True when a diagnostic with this message has been written.
  bool reported(const char* message) {
    platform::flush(platform::kStderr);
    return err_.find(std::string("**** ") + message + "\n") != std::string::npos;
  }

  std::string err_;
};

using test::run_end_status;

// Local and global entries share one symbol block, with the global table starting right after the
// local bytes. Slot 93 with 16-byte entries is thus 1488 bytes past kLocalTableBytes.
SymbolRef global_slot_ref(int slot) {
  return static_cast<SymbolRef>(kLocalTableBytes + slot * kGlobalEntryBytes);
}

// A distinct name of letters only for every n.
std::string letter_name(int n) {
  std::string s = "g";
  do {
    s += static_cast<char>('a' + n % 26);
    n /= 26;
  } while (n > 0);
  return s;
}

// The hash doubles the running value and adds the next character. For "ab" that is 97 * 2 + 98 =
// 292, and the empty name stays at 0. The slot numbers expected in the tests below depend on these
// values.
TEST_F(SymbolsTest, NameHashValues) {
  EXPECT_EQ(input::name_hash("ab"), 292);
  EXPECT_EQ(input::name_hash("main"), 1580);
  EXPECT_EQ(input::name_hash("a"), 97);
  EXPECT_EQ(input::name_hash(""), 0);
}

// The start slot is the hash modulo 199: 292 leaves 93 and 1580 leaves 187.
TEST_F(SymbolsTest, GlobalsStartAtTheirHashSlot) {
  EXPECT_EQ(add_symbol("ab", I::IdVariable, T::TyInt, 2, 0, Table::Global, S::StGlobal),
            global_slot_ref(93));
  EXPECT_EQ(add_symbol("main", I::IdFunction, T::TyInt, 0, 0, Table::Global, S::StGlobal),
            global_slot_ref(187));
}

// Pins the raw layout: one byte each for identity, data type and storage, then size and offset as
// 16-bit values with the low byte first, then the name from byte 7. The offset -2 is 0xFFFE,
// stored as FE FF.
TEST_F(SymbolsTest, GlobalEntryBytes) {
  const SymbolRef s =
      add_symbol("count", I::IdArray, T::TyUInt, 0x1234, -2, Table::Global, S::StExtern);
  // "count" is five letters; zero bytes fill the rest of the slot.
  const std::uint8_t expected[16] = {2,   9,   3,   0x34, 0x12, 0xFE, 0xFF, 'c',
                                     'o', 'u', 'n', 't',  0,    0,    0,    0};
  EXPECT_EQ(0, std::memcmp(state.symbol_block.data() + s, expected, sizeof expected));
  EXPECT_EQ(identity(s), I::IdArray);
  EXPECT_EQ(data_type(s), T::TyUInt);
  EXPECT_EQ(storage(s), S::StExtern);
  EXPECT_EQ(size(s), 0x1234);
  EXPECT_EQ(offset(s), -2);
  EXPECT_STREQ(name(s), "count");
}

// Each name hashes to 795, for example "lyy" as (108 * 2 + 121) * 2 + 121, and 795 modulo 199 is
// 198. The second name therefore wraps to slot 0 and the third moves on to slot 1.
TEST_F(SymbolsTest, CollidingNamesProbeUpwardAndWrapAtSlot199) {
  // All three hash to slot 198; the probe never uses slot 199.
  for (const char* n : {"lyy", "lzw", "mwy"}) ASSERT_EQ(input::name_hash(n) % kGlobalModulus, 198);
  EXPECT_EQ(add_symbol("lyy", I::IdVariable, T::TyInt, 2, 0, Table::Global, S::StGlobal),
            global_slot_ref(198));
  EXPECT_EQ(add_symbol("lzw", I::IdVariable, T::TyInt, 2, 0, Table::Global, S::StGlobal),
            global_slot_ref(0));
  EXPECT_EQ(add_symbol("mwy", I::IdVariable, T::TyInt, 2, 0, Table::Global, S::StGlobal),
            global_slot_ref(1));
  EXPECT_EQ(find_global("mwy"), global_slot_ref(1));
  // An entry begins with its identity byte, which is nonzero for a variable, so a zero here shows
  // that the probe wrapped before reaching this slot.
  EXPECT_EQ(state.symbol_block[static_cast<std::size_t>(global_slot_ref(199))], 0);
}

// The same lookup serves tables of another shape: here the modulus equals the slot count, so the
// hash 292 is used directly as the slot. A miss returns false but hands back the free slot where
// the name can be stored.
TEST_F(SymbolsTest, MacroTableParametersUseTheWholeTable) {
  constexpr int kEntry = 11;
  constexpr int kSlots = 300;
  std::array<std::uint8_t, kEntry * kSlots> table{};
  std::uint8_t* slot = nullptr;
  EXPECT_FALSE(input::hashed_lookup("ab", table.data(), kEntry, kSlots, table.data() + table.size(),
                                    0, &slot));
  EXPECT_EQ(slot, table.data() + 292 * kEntry);
  // Copies three bytes so that the terminator is stored too, which lets the next lookup match the
  // complete name.
  std::memcpy(slot, "ab", 3);
  EXPECT_TRUE(input::hashed_lookup("ab", table.data(), kEntry, kSlots, table.data() + table.size(),
                                   0, &slot));
  EXPECT_EQ(slot, table.data() + 292 * kEntry);
  // Every slot taken: the search comes back to its start and gives no slot.
  for (int i = 0; i < kSlots; ++i) table[static_cast<std::size_t>(i * kEntry)] = '1';
  EXPECT_FALSE(input::hashed_lookup("zz", table.data(), kEntry, kSlots, table.data() + table.size(),
                                    0, &slot));
  EXPECT_EQ(slot, nullptr);
}

// Probing covers slots 0 to 198, so 199 distinct names fill the table whatever their hashes. One
// more is refused with kNoSymbol and a diagnostic, but the run goes on, unlike the fatal end when
// the local table is full.
TEST_F(SymbolsTest, Global199FitAnd200thOverflows) {
  for (int i = 0; i < 199; ++i) {
    const std::string n = letter_name(i);
    ASSERT_NE(add_symbol(n.c_str(), I::IdVariable, T::TyInt, 2, 0, Table::Global, S::StGlobal),
              kNoSymbol)
        << n;
  }
  EXPECT_EQ(err_, "");
  const std::string extra = letter_name(199);
  EXPECT_EQ(add_symbol(extra.c_str(), I::IdVariable, T::TyInt, 2, 0, Table::Global, S::StGlobal),
            kNoSymbol);
  EXPECT_TRUE(reported("global symbol table overflow"));
  EXPECT_EQ(find_global(extra.c_str()), kNoSymbol);
  // Looks every name up again to show that neither the long probe chains nor the refused insertion
  // damaged an entry.
  for (int i = 0; i < 199; ++i) {
    const std::string n = letter_name(i);
    const SymbolRef s = find_global(n.c_str());
    ASSERT_NE(s, kNoSymbol) << n;
    EXPECT_STREQ(name(s), n.c_str());
  }
  // An existing name is still returned by add_symbol when the table is full.
  const std::string first = letter_name(0);
  EXPECT_EQ(add_symbol(first.c_str(), I::IdArray, T::TyChar, 9, 0, Table::Global, S::StGlobal),
            find_global(first.c_str()));
}

// Names arrive from the scanner's 9-byte buffers, cut to 8 characters.
TEST_F(SymbolsTest, NamesEqualInEightCharactersAreOneSymbol) {
  const SymbolRef s =
      add_symbol("abcdefgh", I::IdVariable, T::TyInt, 2, 0, Table::Global, S::StGlobal);
  EXPECT_EQ(find_global("abcdefgh"), s);
  EXPECT_EQ(find_global("abcdefg"), kNoSymbol);
  EXPECT_EQ(find_global("abcdefgi"), kNoSymbol);
  EXPECT_EQ(add_symbol("abcdefgh", I::IdArray, T::TyChar, 7, 0, Table::Global, S::StExtern), s);
  EXPECT_EQ(identity(s), I::IdVariable);
}

TEST_F(SymbolsTest, AnEntryKeepsEightCharactersOfALongerName) {
  const SymbolRef g =
      add_symbol("abcdefghij", I::IdVariable, T::TyInt, 2, 0, Table::Global, S::StGlobal);
  EXPECT_STREQ(name(g), "abcdefgh");
  EXPECT_EQ(find_global("abcdefgh"), g);
  const SymbolRef l =
      add_symbol("localname", I::IdVariable, T::TyInt, 2, -2, Table::Local, S::StAuto);
  // The local entry takes 7 bytes of fields, 8 of the cut name and 1 for its length, 16 in all.
  // The length byte at index 15 must hold the stored 8, not the original 9, or walking the stack
  // would go wrong.
  EXPECT_EQ(state.local_top, 16);
  EXPECT_EQ(state.symbol_block[15], 8);
  EXPECT_EQ(find_local("localnam"), l);
}

// Adding a name that exists acts as a lookup, and the new arguments are ignored. Code that wants
// to change an entry has to use the setters.
TEST_F(SymbolsTest, ExistingGlobalKeepsItsFields) {
  const SymbolRef s = add_symbol("x", I::IdPointer, T::TyChar, 2, 0, Table::Global, S::StExtern);
  EXPECT_EQ(add_symbol("x", I::IdFunction, T::TyInt, 0, 5, Table::Global, S::StGlobal), s);
  EXPECT_EQ(identity(s), I::IdPointer);
  EXPECT_EQ(data_type(s), T::TyChar);
  EXPECT_EQ(storage(s), S::StExtern);
  EXPECT_EQ(size(s), 2);
  EXPECT_EQ(offset(s), 0);
}

// Local entries vary in size: 7 bytes of fields, the name without a terminator, then its length.
// "ab" takes 10 bytes, the empty name 8 and "longname" 16, which gives the starts 0, 10 and 18 and
// the top 34.
TEST_F(SymbolsTest, LocalEntryBytesAndWalk) {
  const SymbolRef a = add_symbol("ab", I::IdVariable, T::TyChar, 1, -3, Table::Local, S::StAuto);
  const SymbolRef b = add_symbol("", I::IdLabel, T::TyNone, 0, 4, Table::Local, S::StNone);
  const SymbolRef c =
      add_symbol("longname", I::IdArray, T::TyInt, 20, -23, Table::Local, S::StAuto);
  EXPECT_EQ(a, 0);
  EXPECT_EQ(b, 10);
  EXPECT_EQ(c, 18);
  EXPECT_EQ(state.local_top, 34);
  const std::uint8_t first[10] = {1, 4, 1, 1, 0, 0xFD, 0xFF, 'a', 'b', 2};
  EXPECT_EQ(0, std::memcmp(state.symbol_block.data(), first, sizeof first));
  EXPECT_EQ(state.symbol_block[17], 0);  // the empty name's name_length
  EXPECT_EQ(state.symbol_block[33], 8);  // the 8-character name's name_length
  EXPECT_EQ(next_local(a), b);
  EXPECT_EQ(next_local(b), c);
  // Stepping past the last entry gives local_top, which is the end condition for a walk.
  EXPECT_EQ(next_local(c), state.local_top);
  EXPECT_EQ(find_local("longname"), c);
  EXPECT_EQ(find_local("ab"), a);
  // An entry with an empty name does exist at 10, yet searching for the empty name must not find
  // it.
  EXPECT_EQ(find_local(""), kNoSymbol);
  EXPECT_EQ(offset(c), -23);
}

// Locals may repeat a name, unlike globals, and the newest entry wins. The saved local_top marks
// where the block begins; releasing to it must bring back the outer entries with their own fields.
TEST_F(SymbolsTest, BlockLocalHidesOuterUntilReleased) {
  const SymbolRef arg = add_symbol("n", I::IdVariable, T::TyInt, 2, 4, Table::Local, S::StAuto);
  const SymbolRef outer = add_symbol("i", I::IdVariable, T::TyInt, 2, -2, Table::Local, S::StAuto);
  const std::int16_t mark = state.local_top;
  const SymbolRef inner_n =
      add_symbol("n", I::IdVariable, T::TyChar, 1, -3, Table::Local, S::StAuto);
  const SymbolRef inner_i = add_symbol("i", I::IdPointer, T::TyInt, 2, -5, Table::Local, S::StAuto);
  EXPECT_EQ(find_local("n"), inner_n);
  EXPECT_EQ(find_local("i"), inner_i);
  release_locals(mark);
  EXPECT_EQ(state.local_top, mark);
  EXPECT_EQ(find_local("n"), arg);
  EXPECT_EQ(find_local("i"), outer);
  EXPECT_EQ(offset(find_local("i")), -2);
  reset_locals();
  EXPECT_EQ(state.local_top, 0);
  EXPECT_EQ(find_local("n"), kNoSymbol);
}

// Labels belong to the function, not the block, so a release slides them down over the dropped
// variables. With "arg" taking 11 bytes, "first" lands at 11, "second" at 24, and the top becomes
// 38. A SymbolRef to a moved label is stale after this, so the test looks both up again.
TEST_F(SymbolsTest, LabelsSurviveReleaseInOrder) {
  add_symbol("arg", I::IdVariable, T::TyInt, 2, 4, Table::Local, S::StAuto);
  const std::int16_t mark = state.local_top;
  add_symbol("v", I::IdVariable, T::TyInt, 2, -2, Table::Local, S::StAuto);
  add_symbol("first", I::IdLabel, T::TyNone, 0, 7, Table::Local, S::StNone);
  add_symbol("w", I::IdArray, T::TyChar, 10, -12, Table::Local, S::StAuto);
  const SymbolRef second =
      add_symbol("second", I::IdLabel, T::TyNone, 0, 8, Table::Local, S::StNone);
  set_data_type(second, static_cast<T>(1));  // defined
  add_symbol("z", I::IdVariable, T::TyInt, 2, -14, Table::Local, S::StAuto);
  release_locals(mark);
  EXPECT_EQ(find_local("v"), kNoSymbol);
  EXPECT_EQ(find_local("w"), kNoSymbol);
  EXPECT_EQ(find_local("z"), kNoSymbol);
  const SymbolRef f = find_local("first");
  const SymbolRef s = find_local("second");
  ASSERT_EQ(f, mark);
  ASSERT_EQ(s, next_local(f));
  EXPECT_EQ(next_local(s), state.local_top);
  EXPECT_EQ(offset(f), 7);
  EXPECT_EQ(offset(s), 8);
  // The defined flag is kept in the data type field and has to move with the entry.
  EXPECT_EQ(static_cast<int>(data_type(s)), 1);
  EXPECT_EQ(storage(s), S::StNone);
  EXPECT_NE(find_local("arg"), kNoSymbol);
  // A new local goes after the kept labels and hides nothing of theirs.
  const SymbolRef fresh = add_symbol("q", I::IdVariable, T::TyInt, 2, -2, Table::Local, S::StAuto);
  EXPECT_EQ(fresh, next_local(s));
  EXPECT_EQ(find_local("second"), s);
}

// The newest entry of each name by walking the whole local stack, as the
// index must answer.
SymbolRef newest_by_walk(const std::string& n) {
  SymbolRef found = kNoSymbol;
  for (SymbolRef e = 0; e < state.local_top; e = next_local(e)) {
    // A local name ends at its name_length byte.
    if (n == std::string(name(e), static_cast<std::size_t>(next_local(e) - 1 - e - kNameOffset)))
      found = e;
  }
  return found;
}

// Names shadowed in nested blocks, labels among them moved down at each
// release: every name is found where a walk of the stack finds it.
TEST_F(SymbolsTest, LocalIndexFindsTheNewestEntryThroughReleases) {
  const char* const names[] = {"a", "b", "v1", "v2", "lab", "x", "yy", "z"};
  const auto check = [&names](const char* when) {
    for (const char* n : names) EXPECT_EQ(find_local(n), newest_by_walk(n)) << n << " " << when;
  };
  std::int16_t marks[3] = {};
  for (int level = 0; level < 3; ++level) {
    marks[level] = state.local_top;
    // Level 0 adds all eight names, level 1 adds b, v2, x and z, and level 2 adds v1 and x. At
    // level 1 "v2" becomes a label, so it shadows the outer variable and outlives its block.
    for (int i = level; i < 8; i += 1 + level) {
      const bool label = names[i][0] == 'l' || (level == 1 && i == 3);
      add_symbol(names[i], label ? I::IdLabel : I::IdVariable, T::TyInt, 2,
                 static_cast<std::int16_t>(level * 10 + i), Table::Local,
                 label ? S::StNone : S::StAuto);
    }
    check("after adding");
  }
  // Releasing level 2 drops variables alone; releasing level 1 also moves the "v2" label down over
  // "b". Adding "z" after each release checks that the index still links new entries correctly.
  for (int level = 2; level >= 1; --level) {
    release_locals(marks[level]);
    check("after a release");
    add_symbol("z", I::IdVariable, T::TyChar, 1, 99, Table::Local, S::StAuto);
    check("after adding past the labels");
  }
  EXPECT_EQ(offset(find_local("z")), 99);
  // Unlike a release, a full reset drops the labels as well.
  reset_locals();
  for (const char* n : names) EXPECT_EQ(find_local(n), kNoSymbol) << n;
}

// The limit is tested before an entry is written, against the current top. The 32nd entry starts
// at 279 and is accepted although it ends at 288; the 33rd finds 288 and ends the run with status
// 7, leaving the top unchanged.
TEST_F(SymbolsTest, ShortLocalsFillUpTo284BytesBeforeRefusal) {
  // One-character names take 9 bytes: 32 of them leave local_top at 288.
  int added = 0;
  int status = -1;
  for (int i = 0; i < 40 && status < 0; ++i) {
    const char n[2] = {static_cast<char>('A' + i), 0};
    status = run_end_status(
        [&] { add_symbol(n, I::IdVariable, T::TyInt, 2, 0, Table::Local, S::StAuto); });
    if (status < 0) ++added;
  }
  EXPECT_EQ(status, 7);
  EXPECT_EQ(added, 32);
  EXPECT_EQ(state.local_top, 288);
}

// Reads back through a new lookup as well as the old reference, so the entry must neither move nor
// lose its name. The values -1 and 32767 check that size and offset are signed 16-bit fields.
TEST_F(SymbolsTest, SettersChangeFieldsInPlace) {
  const SymbolRef s = add_symbol("f", I::IdFunction, T::TyInt, 0, 0, Table::Global, S::StImplicit);
  set_storage(s, S::StGlobal);
  set_size(s, -1);
  set_offset(s, 32767);
  set_identity(s, I::IdPointer);
  set_data_type(s, T::TyUChar);
  EXPECT_EQ(storage(find_global("f")), S::StGlobal);
  EXPECT_EQ(size(s), -1);
  EXPECT_EQ(offset(s), 32767);
  EXPECT_EQ(identity(s), I::IdPointer);
  EXPECT_EQ(data_type(s), T::TyUChar);
  EXPECT_STREQ(name(s), "f");
}

// The counter holds the last label handed out, so 0 is never a real label and can mean "none".
TEST_F(SymbolsTest, LabelsNumberFromOneForTheRun) {
  EXPECT_EQ(new_label(), 1);
  EXPECT_EQ(new_label(), 2);
  EXPECT_EQ(state.label_counter, 2);
  symbols::reset();
  EXPECT_EQ(new_label(), 1);
}

// Each push draws the continue label first and then the exit label, so the loop gets 1 and 2 and
// the switch 3 and 4.
TEST_F(SymbolsTest, ControlFramesHoldLevelAndTwoLabels) {
  ControlFrame loop{};
  push_control(loop, -6);
  EXPECT_EQ(loop.entry_stack_level, -6);
  EXPECT_EQ(loop.continue_label, 1);
  EXPECT_EQ(loop.exit_label, 2);
  EXPECT_EQ(state.control_top, 1);
  ControlFrame sw{};
  push_control(sw, -10);
  // A zero continue label marks a frame that continue must pass over. It is set on the stacked
  // frame, since push_control stored a copy.
  state.control_stack[static_cast<std::size_t>(state.control_top - 1)].continue_label = 0;
  EXPECT_EQ(sw.continue_label, 3);  // the caller's copy is not the stacked frame

  // enclosing_frame returns the index just below the one given, so starting from control_top
  // yields the innermost frame. It does not skip the zero label itself; the caller repeats the
  // call with the index found. Below index 0 it reports and returns -1.
  const int inner = enclosing_frame(state.control_top);
  ASSERT_EQ(inner, 1);
  EXPECT_EQ(state.control_stack[static_cast<std::size_t>(inner)].entry_stack_level, -10);
  const int outer = enclosing_frame(inner);
  ASSERT_EQ(outer, 0);
  EXPECT_EQ(state.control_stack[static_cast<std::size_t>(outer)].continue_label, 1);
  EXPECT_FALSE(reported("out of context"));
  EXPECT_EQ(enclosing_frame(outer), -1);
  EXPECT_TRUE(reported("out of context"));

  pop_control();
  pop_control();
  EXPECT_EQ(state.control_top, 0);
  // Popping an empty stack must leave the top at 0 instead of going negative.
  pop_control();
  EXPECT_EQ(state.control_top, 0);
}

// Nine pushes use 18 labels. The tenth draws 19 and 20 before the limit check ends the run, so the
// counter advances while the stack stays at nine frames.
TEST_F(SymbolsTest, NineFramesFitTheTenthEndsTheRun) {
  ControlFrame f{};
  for (int i = 0; i < 9; ++i) push_control(f, 0);
  EXPECT_EQ(state.control_top, 9);
  EXPECT_EQ(state.label_counter, 18);
  EXPECT_EQ(run_end_status([&] { push_control(f, 0); }), 7);
  EXPECT_TRUE(reported("control statement nesting limit"));
  EXPECT_EQ(state.label_counter, 20);  // both labels drawn before the refusal
  EXPECT_EQ(state.control_top, 9);
}

}  // namespace
}  // namespace mivo::symbols
