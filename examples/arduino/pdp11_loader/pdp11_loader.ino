// Loads the PDP-11 program that recmint converted into an emulated PDP-11 memory and
// reports what it loaded on the serial port (9600 baud). A real emulator would start
// its CPU at the entry address; this sketch stops after loading.

#include <avr/interrupt.h>
#include <avr/pgmspace.h>
#include <avr/sleep.h>

#include "pdp11data.h"

// The record list's name: the Makefile's CID, passed in as PDP11_PROGRAM.
#ifndef PDP11_PROGRAM
#define PDP11_PROGRAM helloProgram
#endif

// The records are compiled as C in program_data.c; C++ sees the list through C linkage.
extern "C" const Pdp11DataRecordList PDP11_PROGRAM;

// 2048 words cover the addresses 0 to 007776, enough for the example and small enough
// for the Mega's 8 KiB of RAM next to the core's buffers and the stack.
const uint16_t kMemoryWords = 2048;
uint16_t memory[kMemoryWords];

uint16_t records_loaded = 0;
uint16_t words_loaded = 0;
uint16_t words_outside = 0;

// Copies every word of every record from flash into memory; words beyond the emulated
// memory are counted, not stored.
void load_program(const Pdp11DataRecordList& list)
{
    const uint16_t record_count = pgm_read_word(&list.record_count);
    for (uint16_t r = 0; r < record_count; ++r) {
        const Pdp11DataRecord* record =
            static_cast<const Pdp11DataRecord*>(pgm_read_ptr(&list.records[r]));
        const uint16_t start_word = pgm_read_word(&record->start_address) / 2;
        const uint16_t word_count = pgm_read_word(&record->word_count);
        for (uint16_t k = 0; k < word_count; ++k) {
            const uint32_t cell = static_cast<uint32_t>(start_word) + k;
            if (cell < kMemoryWords) {
                memory[cell] = pgm_read_word(&record->words[k]);
                ++words_loaded;
            } else {
                ++words_outside;
            }
        }
        ++records_loaded;
    }
}

// Prints a value as octal with at least six digits, the way PDP-11 addresses are shown.
void print_octal(uint32_t value)
{
    char digits[12];
    uint8_t n = 0;
    do {
        digits[n++] = static_cast<char>('0' + (value & 07));
        value >>= 3;
    } while (value != 0);
    for (uint8_t pad = n; pad < 6; ++pad)
        Serial.print('0');
    while (n > 0)
        Serial.print(digits[--n]);
}

// Prints the eight words of emulated memory from a byte address on, one line.
void print_words(uint16_t address)
{
    print_octal(address);
    Serial.print(':');
    for (uint16_t cell = address / 2; cell < address / 2 + 8 && cell < kMemoryWords; ++cell) {
        Serial.print(' ');
        print_octal(memory[cell]);
    }
    Serial.println();
}

void setup()
{
    Serial.begin(9600);
    load_program(PDP11_PROGRAM);

    Serial.print(F("Loaded "));
    Serial.print(words_loaded);
    Serial.print(F(" words from "));
    Serial.print(records_loaded);
    Serial.println(F(" records"));
    if (words_outside != 0) {
        Serial.print(F("Skipped "));
        Serial.print(words_outside);
        Serial.println(F(" words beyond the emulated memory"));
    }

    // An odd entry address means that the program names none: recmint writes 1 for
    // none, and a PDP-11 cannot start at an odd address anyway.
    const uint32_t entry = pgm_read_dword(&PDP11_PROGRAM.entry_address);
    Serial.print(F("Entry address: "));
    if (entry & 1)
        Serial.println(F("none"));
    else {
        print_octal(entry);
        Serial.println();
        if (entry < 2 * kMemoryWords)
            print_words(static_cast<uint16_t>(entry));
    }

    // Nothing more to do: stop the CPU as the program's own HALT would. A simulator such
    // as simavr ends its run here.
    Serial.flush();
    cli();
    set_sleep_mode(SLEEP_MODE_PWR_DOWN);
    sleep_mode();
}

void loop() {}
