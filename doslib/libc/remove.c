/* Deleting and renaming files. */

/* Deletes the file; 0, or -1. */
remove(name) char *name;
{
  return unlink(name);
}

/* Renames the file old to new (DOS function 56h; new may name another
   directory of the same drive); 0, or -1 when it cannot be done, for
   instance when new exists. */
rename(old, new) char *old; char *new;
{
#asm
 PUSH DI
 PUSH ES
 PUSH DS
 POP ES
 MOV DX,6[BP]
 MOV DI,4[BP]
 MOV AH,56H
 INT 21H
 POP ES
 POP DI
 MOV AX,0
 JNC renamok
 MOV AX,-1
renamok:
#endasm
}
