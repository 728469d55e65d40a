#include "util/text.h"

bool read_text_line(FILE *fp, std::string &line, std::size_t max)
{
    line.clear();
    int c;
    bool any = false;
    while ((c = std::fgetc(fp)) != EOF) {
        any = true;
        if (c == '\n')
            break;
        if (line.size() < max)
            line.push_back(static_cast<char>(c));
    }
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return any;
}

std::vector<std::string> split_fields(std::string_view line, char sep)
{
    std::vector<std::string> fields(1);
    for (char c : line) {
        if (c == '\r' || c == '\n')
            break;
        if (c == sep)
            fields.emplace_back();
        else
            fields.back().push_back(c);
    }
    return fields;
}
