#include "output/temporary_name.h"

#include <unistd.h>

#include <cstring>

namespace {

constexpr char kDigitChars[] = "0123456789abcdefghijklmnopqrstuvwxyz";
constexpr std::uint64_t kBase = sizeof kDigitChars - 1;
constexpr int kCountBits = 19;

} // namespace

TemporaryName temporary_name(std::uint32_t process_id, std::uint32_t count)
{
    // 2^22 ids times 2^19 counts is below 36^8, so eight digits hold every pair.
    std::uint64_t value = (std::uint64_t{process_id} << kCountBits) | (count & ((1U << kCountBits) - 1));
    TemporaryName name;
    char* const digits = name.text + sizeof TemporaryName::kPrefix - 1;
    std::memcpy(name.text, TemporaryName::kPrefix, sizeof TemporaryName::kPrefix - 1);
    for (int k = TemporaryName::kDigits - 1; k >= 0; --k) {
        digits[k] = kDigitChars[value % kBase];
        value /= kBase;
    }
    std::memcpy(digits + TemporaryName::kDigits, TemporaryName::kSuffix, sizeof TemporaryName::kSuffix);
    return name;
}

TemporaryName next_temporary_name()
{
    static std::uint32_t count = 0;
    // Asked each time rather than kept: a forked child has an id of its own.
    return temporary_name(static_cast<std::uint32_t>(getpid()), count++);
}
