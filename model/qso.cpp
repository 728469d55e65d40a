// The QSO table `loggen`.
#include "model/qso.h"

QsoTable loggen{};

bool qso_counts_for_number(char qMark)
{
    return qMark == ' ' || qMark == 'D' || qMark == 'B' || qMark == 'C';
}

void loggen_clear()
{
    // Each reset deletes the record; a null slot 0 then marks the table empty.
    for (auto &slot : loggen)
        slot.reset();
}
