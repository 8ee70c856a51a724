/* prompt_then_wait.c - a program in two records that prints "Hi", a line end and the
   prompt "> ", then waits for ever: its text lies in a record of its own at 002000, and
   it never halts, so only the time limit ends its run. In the form recmint writes. */
#include "pdp11data.h"

/* define non-contiguous blocks */
static const PROGMEM Pdp11DataRecord promptRecord00 = {0001000, // start address
                                                       13,      // word count
                                                       /* 0001000: */ 0012706,
                                                       0001000,
                                                       0012701,
                                                       0002000,
                                                       0112100,
                                                       0001406,
                                                       0105737,
                                                       0177564,
                                                       /* 0001020: */ 0100375,
                                                       0110037,
                                                       0177566,
                                                       0000770,
                                                       0000777};

static const PROGMEM Pdp11DataRecord promptRecord01 = {0002000, // start address
                                                       4,       // word count
                                                       /* 0002000: */ 0064510,
                                                       0005015,
                                                       0020076,
                                                       0000000};

/* Link all records into one list */
const PROGMEM Pdp11DataRecordList prompt = {0001000, // execution entry address
                                            2,       // record count
                                            &promptRecord00, &promptRecord01};
