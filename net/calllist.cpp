// The call list: the stations heard on the network, the DX cluster's talk
// partners and the members of its chat groups, in 50 compact slots (the
// first empty slot ends the list). Shared by the station network and the
// DX cluster through a use count.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "model/config.h"
#include "net/dnet.h"

namespace {

constexpr uint8_t HEARD_TIMEOUT = 210;  // 35 minutes of 10-second ticks

struct CallListState {
    // One slot more than the list holds, so a null always follows the last entry.
    HeardCall *slots[CALL_LIST_SLOTS + 1] = {};
    bool created = false;
    int users = 0;
    // The texts of the last menu list and the pointer array handed out.
    std::vector<std::string> texts;
    std::vector<const char *> list;
};

CallListState cl;

int find_call(const char *call)
{
    for (int i = 0; i < CALL_LIST_SLOTS && cl.slots[i]; ++i)
        if (std::strcmp(cl.slots[i]->call, call) == 0)
            return i;
    return -1;
}

int used_slots()
{
    int n = 0;
    while (n < CALL_LIST_SLOTS && cl.slots[n])
        ++n;
    return n;
}

void free_entries()
{
    for (int i = 0; i < CALL_LIST_SLOTS; ++i) {
        delete cl.slots[i];
        cl.slots[i] = nullptr;
    }
}

// The own call without trailing blanks.
std::string own_call()
{
    std::string s(station.call, strnlen(station.call, sizeof station.call));
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    return s;
}

// Exchange sort over the used slots: swaps slot i and j (i < j) when the
// later entry comes first.
template <typename Before> void exchange_sort(Before before)
{
    const int n = used_slots();
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j)
            if (before(*cl.slots[j], *cl.slots[i]))
                std::swap(cl.slots[i], cl.slots[j]);
}

bool call_before(const HeardCall &a, const HeardCall &b) { return std::strcmp(a.call, b.call) < 0; }

} // namespace

int dnet_CreateCall(int acquire)
{
    if (acquire) {
        if (!cl.created) {
            free_entries();
            cl.created = true;
        }
        ++cl.users;
        return 1;
    }
    if (cl.users > 0 && --cl.users == 0) {
        free_entries();
        cl.texts.clear();
        cl.list.clear();
        cl.created = false;
    }
    return 1;
}

HeardCall **dnet_call_list() { return cl.created ? cl.slots : nullptr; }

int dnet_AddCall(const char *call, const NetQso *qso, int flags)
{
    if (!cl.created || !call)
        return 0;
    const std::size_t len = std::strlen(call);
    if (len == 0 || len > 14)
        return 0;
    for (std::size_t i = 0; i < len; ++i) {
        const unsigned char c = static_cast<unsigned char>(call[i]);
        if (c < 0x20 || c > 0x7E)
            return 0;
    }
    int made = 0;
    int i = find_call(call);
    if (i < 0) {
        i = used_slots();
        if (i >= CALL_LIST_SLOTS)
            return 0;
        cl.slots[i] = new HeardCall;
        std::memcpy(cl.slots[i]->call, call, len + 1);
        cl.slots[i]->timeout = HEARD_TIMEOUT;
        made = 1;
    }
    HeardCall &e = *cl.slots[i];
    e.flags = static_cast<uint8_t>(e.flags | flags);
    // Hearing the station on the network, or talking with it, keeps it 35 minutes.
    if (flags & (HEARD_NET | HEARD_TALK))
        e.timeout = HEARD_TIMEOUT;
    if ((flags & HEARD_NET) && qso) {
        e.qsoCount = qso->qsoCount;
        e.points = qso->points;
        e.locCount = qso->locCount;
        e.msgCount = qso->msgCount;
        e.dxCount = static_cast<uint8_t>(qso->dxCount < 0 ? 0 : qso->dxCount > 255 ? 255 : qso->dxCount);
        if (qso->qsoCount != 0)
            e.flags |= HEARD_SCORE;
    }
    return made;
}

int dnet_DeleteCall(const char *call, int flags)
{
    if (!cl.created || !call)
        return -1;
    const int i = find_call(call);
    if (i < 0)
        return -1;
    HeardCall *e = cl.slots[i];
    e->flags = static_cast<uint8_t>(e->flags & ~flags);
    if (e->flags & (HEARD_NET | HEARD_TALK | HEARD_CHAT))
        return -1;
    delete e;
    for (int k = i; k < CALL_LIST_SLOTS; ++k)
        cl.slots[k] = cl.slots[k + 1];
    cl.slots[CALL_LIST_SLOTS] = nullptr;
    return 0;
}

void dnet_TimeoutCall()
{
    if (!cl.created)
        return;
    for (int i = 0; i < CALL_LIST_SLOTS && cl.slots[i]; ++i) {
        HeardCall &e = *cl.slots[i];
        if (e.timeout > 0)
            --e.timeout;
        if (e.timeout == 0 && (e.flags & (HEARD_NET | HEARD_TALK))) {
            // Silent for 35 minutes: off the network and no longer a talk
            // partner; a chat group member keeps its entry.
            char call[15];
            std::memcpy(call, e.call, sizeof call);
            if (dnet_DeleteCall(call, HEARD_NET | HEARD_TALK) == 0)
                break;  // the rest moved down a slot: visited in the next tick
        }
    }
}

const char **dnet_ListCall(int type, const char *pattern)
{
    cl.texts.clear();
    cl.list.clear();
    if (type <= 0 || type > 4 || !cl.created)
        return nullptr;
    std::string pat;
    if (pattern && pattern[0] && pattern[0] != ' ') {
        pat = pattern;
        while (!pat.empty() && pat.back() == ' ')
            pat.pop_back();
    }
    switch (type) {
    case 1: exchange_sort(call_before); break;
    case 2: exchange_sort([](const HeardCall &a, const HeardCall &b) { return a.points > b.points; }); break;
    default:
        exchange_sort(call_before);
        exchange_sort([](const HeardCall &a, const HeardCall &b) {
            return (a.flags & HEARD_CHAT) && !(b.flags & HEARD_CHAT);
        });
        break;
    }
    const std::string own = own_call();
    for (int i = 0; i < CALL_LIST_SLOTS && cl.slots[i]; ++i) {
        const HeardCall &e = *cl.slots[i];
        if (type == 2) {
            if (!(e.flags & HEARD_SCORE))
                continue;
            char buf[64];
            std::snprintf(buf, sizeof buf, "%-8.8s %6ld %3d %3d %3d %3d", e.call, static_cast<long>(e.points),
                          e.qsoCount, e.locCount, e.msgCount, e.dxCount);
            cl.texts.emplace_back(buf);
            continue;
        }
        const uint8_t want = type == 1 ? HEARD_NET : type == 3 ? (HEARD_TALK | HEARD_CHAT) : HEARD_CHAT;
        if (!(e.flags & want) || own == e.call)
            continue;
        if (!pat.empty() && !std::strstr(e.call, pat.c_str()))
            continue;
        cl.texts.emplace_back(e.call);
    }
    for (const std::string &s : cl.texts)
        cl.list.push_back(s.c_str());
    cl.list.push_back(nullptr);
    return cl.list.data();
}

int dnet_IsChat(const char *call)
{
    if (!cl.created || !call)
        return 0;
    const int i = find_call(call);
    return i >= 0 && (cl.slots[i]->flags & HEARD_CHAT) ? 1 : 0;
}
