/*
 * Turns one received chat line into a KstFrame and builds the lines the client sends, with no
 * state and no I/O. kst_parse strips CR/LF, refuses lines over KST_LINE_MAX, splits the rest at
 * '|', and branches on the first field. Every field it keeps passes a checker first: number,
 * kst_call, kst_locator or kst_clean. A frame missing a field its kind needs comes back as
 * KST_NONE. The send builders pass operator text through sendable, and kst_split_addressee decides
 * through call_form whether a typed "CALL: text" names an addressee.
 */
#include "net/kstproto.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "geo/locator.h"

namespace {

// Fields of a frame beyond which the rest is not looked at.
constexpr size_t FIELDS_MAX = 16;

// The loop ends once the rest is empty, so a closing '|' adds no empty last field while inner
// empty fields stay: "CK|" gives {"CK"}, "a||b|" gives {"a","","b"}. Fields past FIELDS_MAX are
// dropped.
std::vector<std::string_view> fields_of(std::string_view line)
{
    std::vector<std::string_view> f;
    while (!line.empty() && f.size() < FIELDS_MAX) {
        const size_t bar = line.find('|');
        if (bar == std::string_view::npos) {
            f.push_back(line);
            break;
        }
        f.push_back(line.substr(0, bar));
        line.remove_prefix(bar + 1);
    }
    return f;
}

// A decimal number of at most 12 digits (a sign not allowed); -1 when none.
int64_t number(std::string_view text)
{
    // Twelve digits at most keep v below 10^12, well inside int64_t.
    if (text.empty() || text.size() > 12)
        return -1;
    int64_t v = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return -1;
        v = v * 10 + (c - '0');
    }
    return v;
}

int small_number(std::string_view text)
{
    // Anything that is no number or is over 1000000 becomes 0: "2000000", "-1" and "" all give 0.
    const int64_t v = number(text);
    return v >= 0 && v <= 1000000 ? static_cast<int>(v) : 0;
}

bool has_login(std::string_view line)
{
    static constexpr std::string_view word = "login";
    if (line.size() < word.size())
        return false;
    for (size_t i = 0; i + word.size() <= line.size(); ++i) {
        size_t k = 0;
        // The line's byte is ORed with 0x20 so upper-case letters match the lower-case word, e.g.
        // "Login:" matches.
        while (k < word.size() && (line[i + k] | 0x20) == word[k])
            ++k;
        if (k == word.size())
            return true;
    }
    return false;
}

// A text of the operator for a line: no '|', no control bytes, bounded.
std::string sendable(std::string_view text, size_t max)
{
    std::string out;
    for (char c : text) {
        const auto b = static_cast<unsigned char>(c);
        // Dropped bytes do not count toward max; the cut comes after max kept bytes.
        if (c == '|' || b < 0x20 || b == 0x7F)
            continue;
        if (out.size() >= max)
            break;
        out += c;
    }
    return out;
}

// The user fields of UA0, UA5, UA2 and UM3: room, call, name, locator, state.
bool user_fields(const std::vector<std::string_view> &f, KstFrame *fr)
{
    // f[0] is the frame type; room, call and name are required, while locator and state are
    // optional. A bad call returns false so the caller discards the frame.
    if (f.size() < 4)
        return false;
    fr->room = small_number(f[1]);
    fr->call = kst_call(f[2]);
    fr->name = kst_clean(f[3], KST_NAME_MAX);
    fr->locator = f.size() > 4 ? kst_locator(f[4]) : std::string();
    fr->state = f.size() > 5 ? small_number(f[5]) : 0;
    return !fr->call.empty();
}

} // namespace

std::string kst_clean(std::string_view text, size_t max)
{
    std::string out;
    out.reserve(text.size() < max ? text.size() : max);
    for (char c : text) {
        const auto b = static_cast<unsigned char>(c);
        const bool control = b < 0x20 || b == 0x7F || (b >= 0x80 && b <= 0x9F);
        // Blanks and control bytes before the first kept byte are skipped, and later control bytes
        // show as '.': "\x1b[31mhi" gives "[31mhi", " a\tb " gives "a.b".
        if (out.empty() && (c == ' ' || control))
            continue;
        if (out.size() >= max)
            break;
        out += control ? '.' : c;
    }
    // Trailing blanks are trimmed after the cut, so the result can be shorter than max.
    while (!out.empty() && out.back() == ' ')
        out.pop_back();
    return out;
}

std::string kst_call(std::string_view text)
{
    // The length is checked on the raw text: "sm5abc/p" gives "SM5ABC/P", while "--" (no letter or
    // digit) and "SM 5" give empty.
    if (text.empty() || text.size() > KST_CALL_MAX)
        return {};
    std::string out;
    bool alnum = false;
    for (char c : text) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
        if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
            alnum = true;
        else if (c != '/' && c != '-')
            return {};
        out += c;
    }
    return alnum ? out : std::string();
}

std::string kst_locator(std::string_view text)
{
    if (text.size() != 4 && text.size() != 6)
        return {};
    std::string up(text);
    for (char &c : up)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    // Accepted only when if_locator's result equals the whole upper-cased length.
    return if_locator(up.c_str()) == static_cast<int>(up.size()) ? up : std::string();
}

KstFrame kst_parse(std::string_view line)
{
    KstFrame fr;
    // CR/LF go before the length test, so a line of exactly KST_LINE_MAX bytes plus CR LF still
    // counts.
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.remove_suffix(1);
    if (line.size() > KST_LINE_MAX)
        return fr;
    if (line.find('|') == std::string_view::npos) {
        if (has_login(line))
            fr.kind = KST_LOGIN_PROMPT;
        return fr;
    }
    const std::vector<std::string_view> f = fields_of(line);
    // f[0] always exists here, because the line holds a '|' and fields_of then pushes at least one
    // field.
    const std::string_view type = f[0];
    fr.kind = KST_OTHER;
    if (type == "LOGSTAT") {
        // A code that is no number makes the whole line KST_NONE, not a LOGSTAT with code 0.
        if (f.size() < 2 || number(f[1]) < 0)
            return KstFrame{};
        fr.kind = KST_LOGSTAT;
        fr.code = small_number(f[1]);
        if (fr.code == 100) {
            fr.room = f.size() > 2 ? small_number(f[2]) : 0;
            fr.locator = f.size() > 8 ? kst_locator(f[8]) : std::string();
        } else {
            fr.text = f.size() > 2 ? kst_clean(f[2], 60) : std::string();
        }
    } else if (type == "CH" || type == "CR") {
        if (f.size() < 7)
            return KstFrame{};
        fr.room = small_number(f[1]);
        // number gives -1 for a bad field, so a missing or non-positive time becomes 0.
        fr.time = number(f[2]) > 0 ? number(f[2]) : 0;
        fr.call = kst_call(f[3]);
        fr.name = kst_clean(f[4], KST_NAME_MAX);
        fr.text = kst_clean(f[6], KST_TEXT_MAX);
        // An addressee of "0" means everyone.
        fr.to = f.size() > 7 && f[7] != "0" ? kst_call(f[7]) : std::string();
        // The call is checked after the other fields are filled; KstFrame{} discards them all.
        if (fr.call.empty())
            return KstFrame{};
        fr.kind = type == "CH" ? KST_CHAT : KST_CHAT_HISTORY;
    } else if (type == "CE") {
        fr.kind = KST_HISTORY_END;
        fr.room = f.size() > 1 ? small_number(f[1]) : 0;
    } else if (type == "UA0" || type == "UA5" || type == "UA2" || type == "UM3") {
        if (!user_fields(f, &fr))
            return KstFrame{};
        fr.kind = type == "UA0" ? KST_USER : type == "UM3" ? KST_USER_CHANGED : KST_USER_JOINED;
    } else if (type == "UE") {
        fr.kind = KST_USERS_END;
        fr.room = f.size() > 1 ? small_number(f[1]) : 0;
    } else if (type == "US4") {
        // The call is assigned inside the test, so the frame keeps it only when it is valid.
        if (f.size() < 4 || (fr.call = kst_call(f[2])).empty())
            return KstFrame{};
        fr.kind = KST_USER_STATE;
        fr.room = small_number(f[1]);
        fr.state = small_number(f[3]);
    } else if (type == "UR6" || type == "UR7") {
        if (f.size() < 3 || (fr.call = kst_call(f[2])).empty())
            return KstFrame{};
        fr.kind = KST_USER_LEFT;
        fr.room = small_number(f[1]);
    } else if (type == "LOC") {
        if (f.size() < 4 || (fr.call = kst_call(f[2])).empty())
            return KstFrame{};
        fr.kind = KST_LOCATOR;
        fr.time = number(f[1]) > 0 ? number(f[1]) : 0;
        fr.locator = kst_locator(f[3]);
    } else if (type == "CK") {
        fr.kind = KST_CHECK;
    }
    return fr;
}

std::string kst_login_line(std::string_view call, std::string_view password, int room, std::string_view version)
{
    // The password is cut to 32 bytes, the same as KST_PASSWORD_MAX.
    return "LOGINC|" + sendable(call, KST_CALL_MAX) + "|" + sendable(password, 32) + "|" + std::to_string(room) + "|" +
           sendable(version, 32) + "|25|0|1|0|0|\r\n";
}

std::string kst_sdone_line(int room)
{
    return "SDONE|" + std::to_string(room) + "|\r\n";
}

std::string kst_msg_line(int room, std::string_view text, std::string_view to)
{
    std::string body = sendable(text, KST_SEND_MAX);
    // An addressee that is no call sends the text to everyone: (2,"hi","sm5abc") gives
    // "MSG|2|0|/CQ SM5ABC hi|0|\r\n".
    const std::string call = kst_call(to);
    if (!call.empty())
        body = "/CQ " + call + " " + body;
    return "MSG|" + std::to_string(room) + "|0|" + body + "|0|\r\n";
}

std::string kst_setloc_line(int room, std::string_view locator)
{
    // A locator that kst_locator rejects leaves "/SETLOC " with nothing after it.
    return "MSG|" + std::to_string(room) + "|0|/SETLOC " + kst_locator(locator) + "|0|\r\n";
}

namespace {

bool is_letter(char c) { return c >= 'A' && c <= 'Z'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// A call's form: its longest part between '/' and '-' ends in letters after
// digits with a letter before them ("qrv", "12", "2M", "70CM" and "JO65" are
// no calls); a locator of six is none either.
bool call_form(const std::string &c)
{
    std::string_view base;
    // When at reaches c.size() the last segment is empty, and at then passes the end. On a tie in
    // length the first segment wins.
    for (size_t at = 0; at <= c.size();) {
        const size_t end = std::min(c.find_first_of("/-", at), c.size());
        if (end - at > base.size())
            base = std::string_view(c).substr(at, end - at);
        at = end + 1;
    }
    // Reading from the end of base: letters, then at least one digit, then a letter. "2E0ABC/P"
    // passes through "2E0ABC", and "S50A" passes. "70CM" fails because nothing comes before 70,
    // and "JO65" fails because no letters follow the digits. "JO65AB" has a call's form but is a
    // six-character locator.
    size_t i = base.size();
    const size_t letters_end = i;
    while (i > 0 && is_letter(base[i - 1]))
        --i;
    const size_t digits_end = i;
    while (i > 0 && is_digit(base[i - 1]))
        --i;
    return i < digits_end && digits_end < letters_end && i > 0 && is_letter(base[i - 1]) &&
           kst_locator(c).size() != 6;
}

} // namespace

int kst_split_addressee(std::string_view typed, std::string *call, std::string *text)
{
    const size_t colon = typed.find(':');
    std::string c;
    // The colon must lie at 1..KST_CALL_MAX: "SM5ABC: hello" gives SM5ABC and "hello", while
    // "Note: 12" gives 0 because NOTE has no digits.
    if (colon != std::string_view::npos && colon > 0 && colon <= KST_CALL_MAX)
        c = kst_call(typed.substr(0, colon));
    if (!call_form(c))
        c.clear();
    if (c.empty()) {
        if (text)
            *text = std::string(typed);
        return 0;
    }
    std::string_view rest = typed.substr(colon + 1);
    // Only the blanks after the colon go; the rest of the text is kept as typed.
    while (!rest.empty() && rest.front() == ' ')
        rest.remove_prefix(1);
    if (call)
        *call = c;
    if (text)
        *text = std::string(rest);
    return 1;
}
