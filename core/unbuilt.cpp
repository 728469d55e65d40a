// Placeholders for the operations of subsystems that are not built yet; see
// core/unbuilt.h. Removed entry by entry as each subsystem lands.
#include "core/unbuilt.h"

#include <cstring>
#include <memory>

#include "core/config.h"
#include "core/settings.h"
#include "log/logfile.h"
#include "log/qso.h"

int add_lookup(int, const char *, const char *, int, const char *)
{
    return 0;
}

void calc_points(int) {}

void next_qso()
{
    if (my.edit_active)
        return;
    int cur = my.qso_current + 1;
    if (cur >= QSO_SLOTS)
        return;
    my.qso_current = static_cast<int16_t>(cur);
    my.qso_count = static_cast<int16_t>(cur);
    if (!loggen[cur])
        loggen[cur] = std::make_unique<QsoRecord>();
    QsoRecord &e = *loggen[cur];
    const QsoRecord *prev = loggen[cur - 1].get();
    e.qsoIndex = static_cast<int16_t>(cur);
    if (prev) {
        if (my.offline)
            e.when = prev->when;
        e.band = prev->band;
        e.mode = prev->mode;
        e.prop = prev->prop;
    }
    e.qMark = e.lMark = e.dMark = e.mMark = ' ';
    e.dxcc = -1;
    setQsoNumber();
    if (contest.max_qso_number == MAX_QSO_999)
        while (e.txNo > 1000)
            e.txNo = static_cast<int16_t>(e.txNo - 1000);
    e.freq = NO_VALUE;
    e.qtf = NO_VALUE;
    std::memset(e.call, ' ', 14);
    e.call[14] = '\0';
    std::strcpy(e.txRst, "   ");
    std::strcpy(e.rxRst, "   ");
    std::strcpy(e.rxNo, contest.max_qso_number == MAX_QSO_9999 ? "    " : "   ");
    std::strcpy(e.msg, "      ");
    std::strcpy(e.loc, "      ");
}

void logend_disp() {}

int edit_qso(int)
{
    return 1;
}
