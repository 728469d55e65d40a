// The lines of a text file written with CR LF line ends, for comparing a
// written file with its expected lines; a last line without CR LF is marked
// "<no CR LF>" so that the comparison fails on it.
#pragma once

#include <string>
#include <vector>

inline std::vector<std::string> lines_of(const std::string &crlf_text)
{
    std::vector<std::string> lines;
    std::size_t pos = 0;
    while (pos < crlf_text.size()) {
        std::size_t end = crlf_text.find("\r\n", pos);
        if (end == std::string::npos) {
            lines.push_back(crlf_text.substr(pos) + "<no CR LF>");
            break;
        }
        lines.push_back(crlf_text.substr(pos, end - pos));
        pos = end + 2;
    }
    return lines;
}
