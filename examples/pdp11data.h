/* pdp11data.h - the types of the records that recmint generates.

   A generated file defines one Pdp11DataRecord per contiguous block of PDP-11 words and
   one Pdp11DataRecordList that names the entry address and points to every record.
   Copy this header next to the generated file in your firmware; recmint never writes it.

   On an AVR the records live in flash (PROGMEM): read them with pgm_read_word and
   pgm_read_ptr. On a desktop compiler PROGMEM is defined empty and the records are
   ordinary constant data. The records end in flexible array members, which C allows to
   be initialised (as a GCC extension) and C++ does not: compile the generated file as C
   and declare the list to C++ code through extern "C". */
#ifndef PDP11DATA_H
#define PDP11DATA_H

#include <stdint.h>

#if defined(__AVR__)
#include <avr/pgmspace.h>
#endif
#ifndef PROGMEM
#define PROGMEM
#endif

/* One block of consecutive words, starting at a PDP-11 byte address. */
typedef struct Pdp11DataRecord {
    uint16_t start_address; /* even byte address of words[0] */
    uint16_t word_count;
    uint16_t words[];
} Pdp11DataRecord;

/* All records of a program, in ascending address order. An entry address of 1 (odd)
   means that none was given. */
typedef struct Pdp11DataRecordList {
    uint32_t entry_address;
    uint16_t record_count;
    const Pdp11DataRecord *records[];
} Pdp11DataRecordList;

#endif /* PDP11DATA_H */
