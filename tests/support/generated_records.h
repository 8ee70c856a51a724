#pragma once

// A small reader of the C files that recmint generates, for round trips in the tests and
// the fuzz targets: it takes the records and the record list back apart and checks that
// they are consistent with each other.

#include <cstdint>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace generated_records {

struct Contents {
    std::map<long, std::uint16_t> words; // byte address to word, over all records
    unsigned long entry_address = 0;
    std::vector<std::string> defined_records; // in file order
    std::vector<std::string> listed_records;  // in the list's order
    std::string error;                        // empty when the file read back cleanly
};

// Reads "static const ATTR Pdp11DataRecord NAME = {" up to its "};".
inline bool read_record(std::istringstream& in, const std::string& first_line, Contents& out)
{
    const std::string marker = " Pdp11DataRecord ";
    const auto name_at = first_line.find(marker) + marker.size();
    const std::string name = first_line.substr(name_at, first_line.size() - name_at - 4);
    out.defined_records.push_back(name);

    std::string line;
    unsigned long start = 0;
    unsigned count = 0;
    if (!std::getline(in, line) || std::sscanf(line.c_str(), "    0%lo,     // start address", &start) != 1)
        return false;
    if (!std::getline(in, line) || std::sscanf(line.c_str(), "    %u", &count) != 1)
        return false;
    unsigned taken = 0;
    while (std::getline(in, line) && line != "};") {
        unsigned long line_address = 0;
        int consumed = 0;
        if (std::sscanf(line.c_str(), "    /* 0%lo: */ %n", &line_address, &consumed) != 1 || consumed == 0)
            return false;
        if (line_address != start + 2 * taken)
            return false;
        const char* p = line.c_str() + consumed;
        while (*p != '\0') {
            unsigned value = 0;
            int used = 0;
            if (std::sscanf(p, "0%o%n", &value, &used) != 1 || value > 0xFFFF)
                return false;
            out.words[static_cast<long>(start + 2 * taken)] = static_cast<std::uint16_t>(value);
            ++taken;
            p += used;
            if (*p == ',')
                p += 2;
        }
    }
    return line == "};" && taken == count;
}

inline Contents read(const std::string& text)
{
    Contents out;
    std::istringstream in(text);
    std::string line;
    unsigned record_count = 0;
    bool list_seen = false;
    while (std::getline(in, line)) {
        if (line.starts_with("static const ") && line.find(" Pdp11DataRecord ") != std::string::npos) {
            if (!read_record(in, line, out)) {
                out.error = "malformed record " + out.defined_records.back();
                return out;
            }
        } else if (line.starts_with("const ") && line.find(" Pdp11DataRecordList ") != std::string::npos) {
            list_seen = true;
            if (!std::getline(in, line) || std::sscanf(line.c_str(), "    0%lo,", &out.entry_address) != 1 ||
                !std::getline(in, line) || std::sscanf(line.c_str(), "    %u", &record_count) != 1) {
                out.error = "malformed record list";
                return out;
            }
            while (std::getline(in, line) && line != "};") {
                const auto amp = line.find('&');
                if (amp == std::string::npos) {
                    out.error = "malformed record list entry";
                    return out;
                }
                std::string name = line.substr(amp + 1);
                if (!name.empty() && name.back() == ',')
                    name.pop_back();
                out.listed_records.push_back(name);
            }
        }
    }
    if (!list_seen)
        out.error = "no record list";
    else if (record_count != out.listed_records.size() || out.listed_records != out.defined_records)
        out.error = "record list does not match the records";
    return out;
}

} // namespace generated_records
