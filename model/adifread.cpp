/*
 * Splits ADIF text into records that map upper-case field names to data, after skipping any
 * header. Each "<NAME:len[:type]>" tag takes exactly len bytes after it. Reading stops at the
 * first damaged tag: a missing '<' or '>', or a length that is empty, longer than six characters,
 * not all digits, above FIELD_MAX or past the end of the text.
 */
#include "model/adifread.h"

#include <algorithm>
#include <cctype>

namespace {

// The longest length a field may give (a longer one is damage).
constexpr size_t FIELD_MAX = 65536;

std::string upper(std::string_view s)
{
    std::string u(s);
    for (char &c : u)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return u;
}

} // namespace

std::vector<AdifRecord> adif_records(std::string_view text, size_t max_records)
{
    std::vector<AdifRecord> records;
    // A text with a header starts its records after <EOH>; one without
    // starts with its first field.
    size_t i = 0;
    // <EOH> is looked for only when the text does not open with a tag, and only in its first 1
    // MiB.
    if (text.empty() || text[0] != '<') {
        const std::string up = upper(text.substr(0, std::min<size_t>(text.size(), 1 << 20)));
        const size_t eoh = up.find("<EOH>");
        i = eoh == std::string::npos ? 0 : eoh + 5;
    }
    AdifRecord rec;
    while (i < text.size() && records.size() < max_records) {
        const size_t open = text.find('<', i);
        if (open == std::string_view::npos)
            break;
        const size_t close = text.find('>', open);
        if (close == std::string_view::npos)
            break;
        const std::string tag = upper(text.substr(open + 1, close - open - 1));
        i = close + 1;
        if (tag == "EOR") {
            if (!rec.empty())
                records.push_back(std::move(rec));
            rec.clear();
            continue;
        }
        if (tag == "EOH") {
            rec.clear();
            continue;
        }
        const size_t colon = tag.find(':');
        // A tag with no colon or no name carries no data, so the bytes after it are passed over as
        // text.
        if (colon == std::string::npos || colon == 0)
            continue;
        std::string len_text = tag.substr(colon + 1);
        if (const size_t type = len_text.find(':'); type != std::string::npos)
            len_text.resize(type);
        if (len_text.empty() || len_text.size() > 6)
            break;
        size_t len = 0;
        for (char c : len_text) {
            if (!std::isdigit(static_cast<unsigned char>(c)))
                return records;
            len = len * 10 + static_cast<size_t>(c - '0');
        }
        // i never exceeds text.size(), so this subtraction cannot wrap.
        if (len > FIELD_MAX || len > text.size() - i)
            break;
        // Example: "<call:4:S>ABCD" stores "CALL" as "ABCD" and moves i past the four bytes.
        rec[tag.substr(0, colon)] = std::string(text.substr(i, len));
        i += len;
    }
    if (!rec.empty() && records.size() < max_records)
        records.push_back(std::move(rec));
    return records;
}
