/* Compiles the records that recmint generated. They end in flexible array members,
   which only C lets an initializer fill, so they live in a C file of their own. */

/* A record's initializer lists its words right after the word count, without braces
   of their own; that is valid C, so the warning says nothing about this file. */
#pragma GCC diagnostic ignored "-Wmissing-braces"

#include "hello_program.inc"
