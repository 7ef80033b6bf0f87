#include "tools/zelmo-probe/decode.h"

#include "tools/zelmo-probe/probe_parser.h"

#include <cctype>
#include <cstdint>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// Words of whitespace-separated hex digits, each an even count: "16 02"
// and "1602" are the same two bytes, "1 6" is an error.
std::optional<std::vector<uint8_t>> ParseHexLine(const std::string& line)
{
    std::vector<uint8_t> bytes;
    std::istringstream words(line);
    std::string word;
    while (words >> word) {
        if (word.size() % 2 != 0)
            return std::nullopt;
        for (size_t i = 0; i < word.size(); i += 2) {
            const int high = HexDigit(word[i]);
            const int low = HexDigit(word[i + 1]);
            if (high < 0 || low < 0)
                return std::nullopt;
            bytes.push_back(static_cast<uint8_t>(high << 4 | low));
        }
    }
    return bytes;
}

}  // namespace

int RunDecode(std::istream& in, std::ostream& out, std::ostream& err)
{
    ProbeParser parser(out);
    std::string line;
    for (int lineNumber = 1; std::getline(in, line); ++lineNumber) {
        const size_t first = line.find_first_not_of(" \t\r");
        if (first != std::string::npos && line[first] == '#')
            continue;  // comments in recorded streams
        const auto bytes = ParseHexLine(line);
        if (!bytes) {
            err << "zelmo-probe: line " << lineNumber << " is not hex bytes: " << line << '\n';
            return 2;
        }
        // An empty line is an empty chunk (result 3), so every other line
        // keeps its chunk number.
        parser.Feed(bytes->data(), static_cast<int32_t>(bytes->size()));
    }
    return 0;
}
