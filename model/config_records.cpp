// The configuration records in use: contest rules, own station, responsible
// operator's address, and the values kept beside the contest record.
#include "model/config.h"

ContestRecord contest{};
StationRecord station{};
AddressRecord address{};
int16_t contestDay = 0;
int16_t contestWeek = 0;
char dxcc_file_name[13] = {};

void config_records_reset()
{
    contest = ContestRecord{};
    station = StationRecord{};
    address = AddressRecord{};
    contestDay = 0;
    contestWeek = 0;
    dxcc_file_name[0] = '\0';
}
