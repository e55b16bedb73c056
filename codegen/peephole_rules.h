// The 48 peephole rules, in the order in which they are tried at each scan
// position. Each comment reads "pattern -> result"; k, n, d, s, t are
// operands, x, a, b, p symbols, op the StagedOp matched by any/commutative.
// A rule reports a change (and the loop restarts at rule 0) only when it ran
// COPY_OP, COPY_ARG, ADD_ARG, NEG_ARG, SWAP_ARG, SET_POP or BYTE_ARG.
#pragma once

#include "codegen/peephole.h"

namespace mivo::codegen {

namespace rule_table {
using enum PCode;
using namespace rule_words;

inline constexpr std::array<PeepholeRule, kRuleCount> peephole_rules = {
    // 0: ADD AX,BX / MOV BX,AX -> ADD BX,AX
    rule(ADD_AB, MOV_B_A, end, move(1), set_op(ADD_B_A), end),
    // 1: ADD AX,n -> DEC AX (-n times) for n = -1, -2; INC AX (n times) for n = 0..2
    rule(ADD_A_I, end, if_arg_lt(-2), end, if_arg_lt(0), set_op(DEC_A_N), neg_arg(), end,
         if_arg_lt(3), set_op(INC_A_N), end, end),
    // 2: ADD BX,n -> DEC BX (-n times) for n = -1, -2; INC BX (n times) for n = 0..2
    rule(ADD_B_I, end, if_arg_lt(-2), end, if_arg_lt(0), set_op(DEC_B_N), neg_arg(), end,
         if_arg_lt(3), set_op(INC_B_N), end, end),
    // 3: DEC AX*n / MOV [BX],AL / INC AX*n -> DEC BYTE PTR [BX] (n = 1) or SUB BYTE PTR [BX],n
    rule(DEC_A_N, STB_X_A, INC_A_N, end, move(2), if_arg_eq(1), set_op(DECB_X), end,
         set_op(SUBB_X_I), end),
    // 4: DEC AX*n / MOV [BX],AX / INC AX*n -> DEC WORD PTR [BX] (n = 1) or SUB WORD PTR [BX],n
    rule(DEC_A_N, STW_X_A, INC_A_N, end, move(2), if_arg_eq(1), set_op(DECW_X), end,
         set_op(SUBW_X_I), end),
    // 5: DEC AX*n / MOV _x,AL / INC AX*n -> SUB _x,n
    rule(DEC_A_N, STB_M_A, INC_A_N, end, move(1), set_op(SUB_M_), move(1), set_op(COMMA_N),
         move(-1), end),
    // 6: DEC AX*n / MOV _x,AX / INC AX*n -> SUB _x,n
    rule(DEC_A_N, STW_M_A, INC_A_N, end, move(1), set_op(SUB_M_), move(1), set_op(COMMA_N),
         move(-1), end),
    // 7: MOV AX,_p / MOV BX,k / ADD AX,BX / MOV BX,AX / MOV AL,d[BX] / CBW, BX dead after
    //    -> MOV BX,_p / MOV AL,k[BX] / CBW
    rule(LDW_A_M, LDW_B_I, ADD_AB, MOV_B_A, LDB_A_X, b_dead, end, move(4), copy_arg(-3), move(-1),
         set_op(LDW_B_M), copy_arg(-3), end),
    // 8: MOV AX,_p / MOV BX,k / ADD AX,BX / MOV BX,AX / MOV AL,d[BX] / XOR AH,AH, BX dead after
    //    -> MOV BX,_p / MOV AL,k[BX] / XOR AH,AH
    rule(LDW_A_M, LDW_B_I, ADD_AB, MOV_B_A, LDUB_A_X, b_dead, end, move(4), copy_arg(-3), move(-1),
         set_op(LDW_B_M), copy_arg(-3), end),
    // 9: MOV AX,_p / MOV BX,k / ADD AX,BX / MOV BX,AX / MOV AX,d[BX], BX dead after
    //    -> MOV BX,_p / MOV AX,k[BX]
    rule(LDW_A_M, LDW_B_I, ADD_AB, MOV_B_A, LDW_A_X, b_dead, end, move(4), copy_arg(-3), move(-1),
         set_op(LDW_B_M), copy_arg(-3), end),
    // 10: MOV AX,_a / MOV BX,_b / XCHG AX,BX -> MOV BX,_a / MOV AX,_b
    rule(LDW_A_M, LDW_B_M, SWAP_AB, end, move(2), set_op(LDW_A_M), copy_arg(-1), move(-1),
         copy_arg(-1), end),
    // 11: MOV AX,_a / MOV BX,AX -> MOV BX,_a
    rule(LDW_A_M, MOV_B_A, end, move(1), set_op(LDW_B_M), copy_arg(-1), end),
    // 12: MOV AX,_a / PUSH AX, AX dead after -> PUSH _a
    rule(LDW_A_M, PUSH_A, a_dead, end, move(1), set_op(PUSH_M), copy_arg(-1), end),
    // 13: MOV AX,k / MOV _x,AL, AX dead after -> MOV _x,k (k cut to its low byte when it
    //     does not fit a byte)
    rule(LDW_A_I, STB_M_A, a_dead, end, set_op(MOV_M_), byte_arg(), move(1), set_op(COMMA_N),
         move(-1), swap_arg(1), end),
    // 14: MOV AX,k / MOV _x,AX, AX dead after -> MOV _x,k
    rule(LDW_A_I, STW_M_A, a_dead, end, set_op(MOV_M_), move(1), set_op(COMMA_N), move(-1),
         swap_arg(1), end),
    // 15: MOV AX,d[BX] / PUSH AX, AX dead after -> PUSH d[BX]
    rule(LDW_A_X, PUSH_A, a_dead, end, move(1), set_op(PUSH_X), copy_arg(-1), end),
    // 16: MOV AX,s[BP] / MOV BX,k / ADD AX,BX / MOV BX,AX -> MOV BX,s[BP] / ADD BX,k
    rule(LDW_A_S, LDW_B_I, ADD_AB, MOV_B_A, end, move(3), set_op(ADD_B_I), copy_arg(-2), move(-1),
         set_op(LDW_B_S), copy_arg(-2), end),
    // 17: MOV AX,a[BP] / MOV BX,b[BP] / XCHG AX,BX -> MOV BX,a[BP] / MOV AX,b[BP]
    rule(LDW_A_S, LDW_B_S, SWAP_AB, end, move(2), set_op(LDW_A_S), copy_arg(-1), move(-1),
         set_op(LDW_B_S), copy_arg(-1), end),
    // 18: MOV AX,s[BP] / MOV BX,AX -> MOV BX,s[BP]
    rule(LDW_A_S, MOV_B_A, end, move(1), set_op(LDW_B_S), copy_arg(-1), end),
    // 19: MOV BX,_x / MOV AX,k / XCHG AX,BX / SUB AX,BX -> MOV AX,_x / SUB AX,k
    rule(LDW_B_M, LDW_A_I, SWAP_AB, SUB_AB, end, move(3), set_op(SUB_A_I), copy_arg(-2), move(-1),
         set_op(LDW_A_M), copy_arg(-2), end),
    // 20: MOV BX,k / ADD AX,BX -> ADD AX,k
    rule(LDW_B_I, ADD_AB, end, move(1), set_op(ADD_A_I), copy_arg(-1), end),
    // 21: MOV BX,s[BP] / MOV AX,k / XCHG AX,BX / SUB AX,BX -> MOV AX,s[BP] / SUB AX,k
    rule(LDW_B_S, LDW_A_I, SWAP_AB, SUB_AB, end, move(3), set_op(SUB_A_I), copy_arg(-2), move(-1),
         set_op(LDW_A_S), copy_arg(-2), end),
    // 22: INC AX*n / MOV _x,AL / DEC AX*n -> ADD _x,n
    rule(INC_A_N, STB_M_A, DEC_A_N, end, move(1), set_op(ADD_M_), move(1), set_op(COMMA_N),
         move(-1), end),
    // 23: INC AX*n / MOV _x,AX / DEC AX*n -> ADD _x,n
    rule(INC_A_N, STW_M_A, DEC_A_N, end, move(1), set_op(ADD_M_), move(1), set_op(COMMA_N),
         move(-1), end),
    // 24: INC AX*n / MOV [BX],AL / DEC AX*n -> INC BYTE PTR [BX] (n = 1) or ADD BYTE PTR [BX],n
    rule(INC_A_N, STB_X_A, DEC_A_N, end, move(2), if_arg_eq(1), set_op(INCB_X), end,
         set_op(ADDB_X_I), end),
    // 25: INC AX*n / MOV [BX],AX / DEC AX*n -> INC WORD PTR [BX] (n = 1) or ADD WORD PTR [BX],n
    rule(INC_A_N, STW_X_A, DEC_A_N, end, move(2), if_arg_eq(1), set_op(INCW_X), end,
         set_op(ADDW_X_I), end),
    // 26: MOV BX,AX / MOV AX,k / XCHG AX,BX / SUB AX,BX -> SUB AX,k
    rule(MOV_B_A, LDW_A_I, SWAP_AB, SUB_AB, end, move(3), set_op(SUB_A_I), copy_arg(-2), end),
    // 27: MOV BX,AX / MOV AX,k / op -> MOV BX,k / op
    rule(MOV_B_A, LDW_A_I, commutative, end, move(1), set_op(LDW_B_I), end),
    // 28: MOV AX,OFFSET _x / MOV BX,k / ADD AX,BX / MOV BX,AX -> MOV BX,OFFSET _x+k
    rule(ADDR_A_M, LDW_B_I, ADD_AB, MOV_B_A, end, move(3), set_op(PLUS_N), copy_arg(-2), move(-1),
         set_op(ADDR_B_M_), copy_arg(-2), end),
    // 29: MOV AX,OFFSET _x / MOV BX,AX, AX dead after -> MOV BX,OFFSET _x
    rule(ADDR_A_M, MOV_B_A, a_dead, end, move(1), set_op(ADDR_B_M), copy_arg(-1), end),
    // 30: MOV AX,OFFSET _x / PUSH AX, AX dead after, ... POP BX -> ... MOV BX,OFFSET _x
    rule(ADDR_A_M, PUSH_A, a_dead, pop_match, end, set_pop(ADDR_B_M), move(2), end),
    // 31: LEA AX,s[BP] / MOV BX,k / ADD AX,BX / MOV BX,AX -> LEA BX,t[BP], t = s + k
    rule(ADDR_A_S, LDW_B_I, ADD_AB, MOV_B_A, end, add_arg(1), move(3), set_op(ADDR_B_S),
         copy_arg(-3), end),
    // 32: LEA AX,s[BP] / PUSH AX / MOV BX,AX -> LEA BX,s[BP] / PUSH BX
    rule(ADDR_A_S, PUSH_A, MOV_B_A, end, move(1), set_op(ADDR_B_S), copy_arg(-1), move(1),
         set_op(PUSH_B), move(-1), end),
    // 33: LEA AX,s[BP] / PUSH AX, AX dead after, ... POP BX -> ... LEA BX,s[BP]
    rule(ADDR_A_S, PUSH_A, a_dead, pop_match, end, set_pop(ADDR_B_S), move(2), end),
    // 34: LEA AX,s[BP] / MOV BX,AX -> LEA BX,s[BP]
    rule(ADDR_A_S, MOV_B_A, end, move(1), set_op(ADDR_B_S), copy_arg(-1), end),
    // 35: MOV BX,OFFSET _x / MOV AL,d[BX] / CBW, BX dead, x no pointer -> MOV AL,_x / CBW
    rule(ADDR_B_M, LDB_A_X, b_dead, not_pointer_sym(0), end, move(1), set_op(LDB_A_M), copy_arg(-1),
         end),
    // 36: MOV BX,OFFSET _x / MOV AL,d[BX] / XOR AH,AH, BX dead, x no pointer
    //     -> MOV AL,_x / XOR AH,AH
    rule(ADDR_B_M, LDUB_A_X, b_dead, not_pointer_sym(0), end, move(1), set_op(LDUB_A_M),
         copy_arg(-1), end),
    // 37: MOV BX,OFFSET _x / MOV AX,d[BX], BX dead, x no function -> MOV AX,_x
    rule(ADDR_B_M, LDW_A_X, b_dead, not_function_sym(0), end, move(1), set_op(LDW_A_M),
         copy_arg(-1), end),
    // 38: MOV BX,OFFSET _x+k / MOV AX,d[BX], BX dead, x no function -> MOV AX,_x+k
    rule(ADDR_B_M_, PLUS_N, LDW_A_X, b_dead, not_function_sym(0), end, move(2), copy_op(-1),
         copy_arg(-1), move(-1), set_op(LDW_A_M_), copy_arg(-1), end),
    // 39: LEA BX,s[BP] / MOV AL,d[BX] / CBW, BX dead -> MOV AL,t[BP] / CBW, t = s + d
    rule(ADDR_B_S, LDB_A_X, b_dead, end, add_arg(1), move(1), set_op(LDB_A_S), copy_arg(-1), end),
    // 40: LEA BX,s[BP] / MOV AL,d[BX] / XOR AH,AH, BX dead -> MOV AL,t[BP] / XOR AH,AH
    rule(ADDR_B_S, LDUB_A_X, b_dead, end, add_arg(1), move(1), set_op(LDUB_A_S), copy_arg(-1), end),
    // 41: LEA BX,s[BP] / MOV AX,d[BX] / PUSH AX, AX dead after -> PUSH t[BP], t = s + d
    rule(ADDR_B_S, LDW_A_X, PUSH_A, a_dead, end, add_arg(1), move(2), set_op(PUSH_S), copy_arg(-2),
         end),
    // 42: LEA BX,s[BP] / MOV AX,d[BX], BX dead -> MOV AX,t[BP], t = s + d
    rule(ADDR_B_S, LDW_A_X, b_dead, end, add_arg(1), move(1), set_op(LDW_A_S), copy_arg(-1), end),
    // 43: PUSH AX / op / POP BX -> MOV BX,AX / op
    rule(PUSH_A, any, POP_B, end, move(2), copy_op(-1), copy_arg(-1), move(-1), set_op(MOV_B_A),
         end),
    // 44: PUSH _x, ... POP BX -> ... MOV BX,_x
    rule(PUSH_M, pop_match, end, set_pop(LDW_B_M), move(1), end),
    // 45: PUSH d[BX] / op / POP BX -> MOV BX,d[BX] / op
    rule(PUSH_X, any, POP_B, end, move(2), copy_op(-1), copy_arg(-1), move(-1), set_op(LDW_B_X),
         copy_arg(-1), end),
    // 46: PUSH s[BP], ... POP BX -> ... MOV BX,s[BP]
    rule(PUSH_S, pop_match, end, set_pop(LDW_B_S), move(1), end),
    // 47: SUB AX,n -> INC AX (-n times) for n = -1, -2; DEC AX (n times) for n = 0..2
    rule(SUB_A_I, end, if_arg_lt(-2), end, if_arg_lt(0), set_op(INC_A_N), neg_arg(), end,
         if_arg_lt(3), set_op(DEC_A_N), end, end),
};

}  // namespace rule_table

using rule_table::peephole_rules;

}  // namespace mivo::codegen
