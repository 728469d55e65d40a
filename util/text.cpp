/*
 * Reads and splits text lines into std::string values of any length, and trims texts by character
 * set, so no fixed buffer limits a line.
 */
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
        // Characters past max are still consumed, so the next call starts at the next line.
        if (line.size() < max)
            line.push_back(static_cast<char>(c));
    }
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return any;
}

std::vector<std::string> split_fields(std::string_view line, char sep)
{
    // Starting with one field makes an empty line yield one empty field.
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

std::string trim_right_text(std::string_view text, std::string_view chars)
{
    const std::size_t last = text.find_last_not_of(chars);
    // npos means every character is trimmable, so the result is empty.
    return std::string(last == std::string_view::npos ? std::string_view() : text.substr(0, last + 1));
}

std::string trim_text(std::string_view text, std::string_view chars)
{
    const std::size_t first = text.find_first_not_of(chars);
    return first == std::string_view::npos ? std::string() : trim_right_text(text.substr(first), chars);
}
