// The printed reports: D_LOGG.TXT in every layout with its page breaks,
// D_COMM.TXT and D_STAT.TXT with the per-band lists and the distance and
// direction statistics, compared line by line with the written layouts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "bands/bands.h"
#include "model/config.h"
#include "model/settings.h"
#include "geo/datetime.h"
#include "model/qso.h"
#include "platform/fs.h"
#include "scoring/points.h"
#include "scoring/reports.h"
#include "tests/scoring/scoring_fixture.h"
#include "tests/support/contest_fixture.h"
#include "tests/support/headless_screen.h"
#include "tests/support/temp_dir.h"

namespace {

// Tests the report writers by building a small contest log, recounting its points and comparing
// the files that do_testlog and do_com_stat_file write under DIR, line by line, with expected
// layouts held as string vectors. SetUp sets up the bands, contest options, station and address.
// add appends QSOs with predictable numbers and reports, and recount restarts the points and
// recounts the log; tests call recount after changing the bands or the QSOs and before writing a
// report. Helpers split the written bytes into CR LF lines, filter or search them, and capture one
// per-band list from do_topLocDxcc through a temporary file. Further tests cover page breaks, the
// per-band lists, the distance statistics and the failure returns.
constexpr int B144 = 1, B432 = 2, B1G3 = 3;  // default band slots of 144M, 432M, 1.3G
// SetUp creates this relative path, and report() and the existence checks read the written files
// below it.
constexpr const char *DIR = "SM5ABC.LOG/20240504.LOG/";


// The lines of a report file (CR LF ends checked and removed).
std::vector<std::string> lines_of(const std::string &bytes)
{
    // Splits at each LF. A line ended by LF must end in CR, which a non-fatal expectation checks
    // and which is then stripped. For "a\r\nb" the result is {"a", "b"}. A trailing LF adds no
    // empty line, because the loop stops once pos reaches the size. Empty input gives an empty
    // vector.
    std::vector<std::string> out;
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        std::size_t end = bytes.find('\n', pos);
        // A last piece without an LF is kept as a line as it stands, without the CR check.
        if (end == std::string::npos)
            end = bytes.size();
        std::string line = bytes.substr(pos, end - pos);
        if (end < bytes.size()) {
            EXPECT_TRUE(!line.empty() && line.back() == '\r') << "line without CR LF: " << line;
            // The CR is removed only when present, so a line that failed the check still goes into
            // the result and shows up in the later comparisons.
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
        }
        out.push_back(line);
        // Skips the LF. After the last piece this moves pos past the end and ends the loop.
        pos = end + 1;
    }
    return out;
}

void expect_lines(const std::vector<std::string> &want, const std::string &bytes)
{
    const std::vector<std::string> got = lines_of(bytes);
    for (std::size_t i = 0; i < std::max(want.size(), got.size()); ++i) {
        const std::string w = i < want.size() ? want[i] : "<none>";
        const std::string g = i < got.size() ? got[i] : "<none>";
        EXPECT_EQ(w, g) << "line " << i + 1;
    }
}

// The fixture log's reports as the layouts write them ("\f" is the form feed line).
const std::vector<std::string> REG1 = {
    "CONTEST MANAGER",
    "",
    "Call    : _____________      Section       : ______________",
    "",
    "QSOs    : _____________      Own WWL       : ______________",
    "",
    "OptExcs : _____________      Claimed score : ______________",
    "",
    "WWLs    : _____________      Correction    : ______________",
    "",
    "DXCCs   : _____________      Final score   : ______________",
    "",
    "_______________________________________________________________________",
    "",
    "PARTICIPANT",
    "",
    "Contest : Test Contest                       Call : SM5ABC",
    "Date    : 20240504                           WWL  : JO99BM",
    "Section : SO                                 Club : SK5AA",
    "_______________________________________________________________________",
    "",
    "RESPONSIBLE OPERATOR",
    "",
    "Name    : Anna Berg",
    "Address : Storgatan 1",
    "          ",
    "          123 45 Uppsala",
    "          Sweden",
    "Phone   : 018-123456",
    "Home BBS: SK5BBS",
    "Email   : sm5abc@example.org",
    "Co-OPs  : SM5XYZ",
    "_______________________________________________________________________",
    "",
    "STATION DESCRIPTION",
    "",
    "",
    "Station description :",
    "144M : IC-9700 100W 2x9el",
    "432M : IC-9700 75W 21el",
    "1.3G : ",
    "_______________________________________________________________________",
    "",
    "CALCULATION OF POINTS",
    "",
    "QSO-points (bad    2)     :    4     =>   1678",
    "Multi points for #WWLs    :    4     =>   3356",
    "Bonus points for #WWLs    :    4     =>   2000",
    "                                     ---------",
    "                       Total score   =>   7356",
    "_______________________________________________________________________",
    "",
    "REMARKS",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "_______________________________________________________________________",
    "",
    "DECLARATION",
    "",
    "",
    "I hereby certify that this station was operated within the rules",
    "and spirit of the contest and within the terms of the license.",
    "",
    "",
    "",
    "DORVEN 1.21L  DATE: ............ SIGNED .........................",
    "\f",
    "Contest: Test Contest                      Call: SM5ABC",
    "Section: SO                                Loc : JO99BM",
    "                                           Date: 20240504",
    "----------------------------------------------------------------------",
    "|  Band | TOTAL   | QSO-POINTS | BAD | LOC-POINTS | QRB           KM |",
    "|  144M |    3602 |   2    801 |   2 |   2   1000 | SM6XYZ       412 |",
    "----------------------------------------------------------------------",
    "",
    "Date     Time Call           Tx      Rx      Msg    Loc    Bnd  Mod  LDM Pnts ",
    "------------------------------------------------------------------------------",
    "20240504 1400 OH2AA          59  001 59 010  AB     KP20LE 144M SSB  L M   389",
    "20240504 1405 SM6XYZ         59  002 59 011  CD     JO57XQ 144M CW   L M   412",
    "20240504 1410 OH2AA          59  003 59 012  AB     KP20LE 144M SSB  DUP     0",
    "20240504 1415 DL1AA          59  004 HRD013         JO50   144M SSB  ---     0",
    "20240504 1420 G4ZZZ          59  005 TRY014         IO91   144M SSB  ---     0",
    "20240504 1425 LA9ZZ          59  006 59 015  EF            144M CW   BAD     0",
    "",
    "DORVEN 1.21L (Dorven contest logger)",
    "\f",
    "Contest: Test Contest                      Call: SM5ABC",
    "Section: SO                                Loc : JO99BM",
    "                                           Date: 20240504",
    "----------------------------------------------------------------------",
    "|  Band | TOTAL   | QSO-POINTS | BAD | LOC-POINTS | QRB           KM |",
    "|  432M |    3754 |   2    877 |   0 |   2   1000 | OZ1ABC       465 |",
    "----------------------------------------------------------------------",
    "",
    "Date     Time Call           Tx      Rx      Msg    Loc    Bnd  Mod  LDM Pnts ",
    "------------------------------------------------------------------------------",
    "20240504 1430 OZ1ABC         59  007 59 016  AB     JO65   432M SSB  L M   465",
    "20240504 1435 SM6XYZ         59  008 59 017  CD     JO57XQ 432M SSB  L M   412",
    "",
    "DORVEN 1.21L (Dorven contest logger)",
    "\f",
    "Contest: Test Contest                      Call: SM5ABC",
    "Section: SO                                Loc : JO99BM",
    "                                           Date: 20240504",
    "----------------------------------------------------------------------",
    "|  Band | TOTAL   | QSO-POINTS | BAD | LOC-POINTS | QRB           KM |",
    "|  1.3G |       0 |   0      0 |   0 |   0      0 |                0 |",
    "----------------------------------------------------------------------",
    "",
    "Date     Time Call           Tx      Rx      Msg    Loc    Bnd  Mod  LDM Pnts ",
    "------------------------------------------------------------------------------",
    "",
    "DORVEN 1.21L (Dorven contest logger)",
    "\f",
};

// Layout 2 (Compact) writes one section for each band whose in_contest is 1, here only 1.3G with
// zeros. It then writes one multiband section with the 144M and 432M rows and a MULTI row that
// sums them (3602+3754=7356, 801+877=1678, 2+2 QSOs, 1000+1000 locator points). Each section ends
// with a blank line, the footer and a form feed.
const std::vector<std::string> COMPACT = {
    "Contest: Test Contest                      Call: SM5ABC",
    "Section: SO                                Loc : JO99BM",
    "                                           Date: 20240504",
    "----------------------------------------------------------------------",
    "|  Band | TOTAL   | QSO-POINTS | BAD | LOC-POINTS | QRB           KM |",
    "|  1.3G |       0 |   0      0 |   0 |   0      0 |                0 |",
    "----------------------------------------------------------------------",
    "Responsible operator :",
    "Anna Berg                                 Phone: 018-123456               ",
    "Storgatan 1                               BBS  : SK5BBS                   ",
    "123 45     Uppsala                        Club : SK5AA                    ",
    "Sweden                Email: sm5abc@example.org                      ",
    "OP's: SM5XYZ",
    "",
    "Station description :",
    "1.3G : ",
    "",
    "I hereby certify that this station was operated within the rules",
    "and spirit of the contest and within the terms of the license.",
    "",
    "",
    "",
    "DORVEN 1.21L  DATE: ............ SIGNED .........................",
    "",
    "Date     Time Call           Tx      Rx      Msg    Loc    Bnd  Mod  LDM Pnts ",
    "------------------------------------------------------------------------------",
    "",
    "DORVEN 1.21L (Dorven contest logger)",
    "\f",
    "Contest: Test Contest                      Call: SM5ABC",
    "Section: SO                                Loc : JO99BM",
    "                                           Date: 20240504",
    "----------------------------------------------------------------------",
    "|  Band | TOTAL   | QSO-POINTS | BAD | LOC-POINTS | QRB           KM |",
    "|  144M |    3602 |   2    801 |   2 |   2   1000 | SM6XYZ       412 |",
    "|  432M |    3754 |   2    877 |   0 |   2   1000 | OZ1ABC       465 |",
    "| MULTI |    7356 |   4   1678 |   2 |   4   2000 |                  |",
    "----------------------------------------------------------------------",
    "Responsible operator :",
    "Anna Berg                                 Phone: 018-123456               ",
    "Storgatan 1                               BBS  : SK5BBS                   ",
    "123 45     Uppsala                        Club : SK5AA                    ",
    "Sweden                Email: sm5abc@example.org                      ",
    "OP's: SM5XYZ",
    "",
    "Station description :",
    "144M : IC-9700 100W 2x9el",
    "432M : IC-9700 75W 21el",
    "",
    "I hereby certify that this station was operated within the rules",
    "and spirit of the contest and within the terms of the license.",
    "",
    "",
    "",
    "DORVEN 1.21L  DATE: ............ SIGNED .........................",
    "",
    "Date     Time Call           Tx      Rx      Msg    Loc    Bnd  Mod  LDM Pnts ",
    "------------------------------------------------------------------------------",
    "20240504 1400 OH2AA          59  001 59 010  AB     KP20LE 144M SSB  L M   389",
    "20240504 1405 SM6XYZ         59  002 59 011  CD     JO57XQ 144M CW   L M   412",
    "20240504 1410 OH2AA          59  003 59 012  AB     KP20LE 144M SSB  DUP     0",
    "20240504 1415 DL1AA          59  004 HRD013         JO50   144M SSB  ---     0",
    "20240504 1420 G4ZZZ          59  005 TRY014         IO91   144M SSB  ---     0",
    "20240504 1425 LA9ZZ          59  006 59 015  EF            144M CW   BAD     0",
    "20240504 1430 OZ1ABC         59  007 59 016  AB     JO65   432M SSB  L M   465",
    "20240504 1435 SM6XYZ         59  008 59 017  CD     JO57XQ 432M SSB  L M   412",
    "",
    "DORVEN 1.21L (Dorven contest logger)",
    "\f",
};

// Layout 3 is the Compact text with a one-line summary and a blank line before each section. The
// single-band summary ends in the ODX distance (0 for 1.3G). The multiband summary shows "QRB SEE
// BELOW" in that place and 4 QSOs with the 7356 total.
const std::vector<std::string> COMPACT_SM = {
    "1.3G  : SM5ABC JO99BM   0     0 SO  SK5AA                    0",
    "",
    "Contest: Test Contest                      Call: SM5ABC",
    "Section: SO                                Loc : JO99BM",
    "                                           Date: 20240504",
    "----------------------------------------------------------------------",
    "|  Band | TOTAL   | QSO-POINTS | BAD | LOC-POINTS | QRB           KM |",
    "|  1.3G |       0 |   0      0 |   0 |   0      0 |                0 |",
    "----------------------------------------------------------------------",
    "Responsible operator :",
    "Anna Berg                                 Phone: 018-123456               ",
    "Storgatan 1                               BBS  : SK5BBS                   ",
    "123 45     Uppsala                        Club : SK5AA                    ",
    "Sweden                Email: sm5abc@example.org                      ",
    "OP's: SM5XYZ",
    "",
    "Station description :",
    "1.3G : ",
    "",
    "I hereby certify that this station was operated within the rules",
    "and spirit of the contest and within the terms of the license.",
    "",
    "",
    "",
    "DORVEN 1.21L  DATE: ............ SIGNED .........................",
    "",
    "Date     Time Call           Tx      Rx      Msg    Loc    Bnd  Mod  LDM Pnts ",
    "------------------------------------------------------------------------------",
    "",
    "DORVEN 1.21L (Dorven contest logger)",
    "\f",
    "MULTI: SM5ABC JO99BM   4  7356 SO  SK5AA      QRB SEE BELOW",
    "",
    "Contest: Test Contest                      Call: SM5ABC",
    "Section: SO                                Loc : JO99BM",
    "                                           Date: 20240504",
    "----------------------------------------------------------------------",
    "|  Band | TOTAL   | QSO-POINTS | BAD | LOC-POINTS | QRB           KM |",
    "|  144M |    3602 |   2    801 |   2 |   2   1000 | SM6XYZ       412 |",
    "|  432M |    3754 |   2    877 |   0 |   2   1000 | OZ1ABC       465 |",
    "| MULTI |    7356 |   4   1678 |   2 |   4   2000 |                  |",
    "----------------------------------------------------------------------",
    "Responsible operator :",
    "Anna Berg                                 Phone: 018-123456               ",
    "Storgatan 1                               BBS  : SK5BBS                   ",
    "123 45     Uppsala                        Club : SK5AA                    ",
    "Sweden                Email: sm5abc@example.org                      ",
    "OP's: SM5XYZ",
    "",
    "Station description :",
    "144M : IC-9700 100W 2x9el",
    "432M : IC-9700 75W 21el",
    "",
    "I hereby certify that this station was operated within the rules",
    "and spirit of the contest and within the terms of the license.",
    "",
    "",
    "",
    "DORVEN 1.21L  DATE: ............ SIGNED .........................",
    "",
    "Date     Time Call           Tx      Rx      Msg    Loc    Bnd  Mod  LDM Pnts ",
    "------------------------------------------------------------------------------",
    "20240504 1400 OH2AA          59  001 59 010  AB     KP20LE 144M SSB  L M   389",
    "20240504 1405 SM6XYZ         59  002 59 011  CD     JO57XQ 144M CW   L M   412",
    "20240504 1410 OH2AA          59  003 59 012  AB     KP20LE 144M SSB  DUP     0",
    "20240504 1415 DL1AA          59  004 HRD013         JO50   144M SSB  ---     0",
    "20240504 1420 G4ZZZ          59  005 TRY014         IO91   144M SSB  ---     0",
    "20240504 1425 LA9ZZ          59  006 59 015  EF            144M CW   BAD     0",
    "20240504 1430 OZ1ABC         59  007 59 016  AB     JO65   432M SSB  L M   465",
    "20240504 1435 SM6XYZ         59  008 59 017  CD     JO57XQ 432M SSB  L M   412",
    "",
    "DORVEN 1.21L (Dorven contest logger)",
    "\f",
};

// Layout 4 carries only the 144M figures and QSOs in its expected text: points, QSO count, "#of
// Sq" and the ODX go in the right column of the header. Its OP's line shows contest_ops ("SM5ABC
// SM5XYZ"), while the other layouts print station.operators.
const std::vector<std::string> SSA = {
    "Contest : Test Contest                           Date    : 20240504",
    "Section : SO                                     Call    : SM5ABC",
    "Name    : Anna Berg                              Points  : 3602",
    "          SM5ABC                                 Locator : JO99BM",
    "Address : Storgatan 1                            #of QSO : 2",
    "                                                 #of Sq  : 2",
    "          123 45     Uppsala                    QRB     : SM6XYZ        ",
    "          Sweden                                 QRB km  : 412",
    "Phone   : 018-123456                             Club    : SK5AA",
    "Email   : sm5abc@example.org",
    "",
    "OP's    : SM5ABC SM5XYZ",
    "",
    "",
    "Station description :",
    "144M : IC-9700 100W 2x9el",
    "",
    "I hereby certify that this station was operated within the rules",
    "and spirit of the contest and within the terms of the license.",
    "",
    "",
    "",
    "DORVEN 1.21L  DATE: ............ SIGNED .........................",
    "",
    "Date     Time Call           Tx      Rx      Msg    Loc    Bnd  Mod  LDM Pnts ",
    "------------------------------------------------------------------------------",
    "20240504 1400 OH2AA          59  001 59 010  AB     KP20LE 144M SSB  L M   389",
    "20240504 1405 SM6XYZ         59  002 59 011  CD     JO57XQ 144M CW   L M   412",
    "20240504 1410 OH2AA          59  003 59 012  AB     KP20LE 144M SSB  DUP     0",
    "20240504 1415 DL1AA          59  004 HRD013         JO50   144M SSB  ---     0",
    "20240504 1420 G4ZZZ          59  005 TRY014         IO91   144M SSB  ---     0",
    "20240504 1425 LA9ZZ          59  006 59 015  EF            144M CW   BAD     0",
    "",
    "DORVEN 1.21L (Dorven contest logger)",
    "\f",
};

// D_COMM.TXT holds a title, the band table with all three contest bands and the MULTI row, and the
// station description. Then only the bands with QSOs get a block (1.3G has none): the DX list
// sorted by distance, the worked squares and DXCCs, the not complete and heard lists, and the mode
// and propagation shares. The 144M shares are 50% each, matching the one SSB and one CW QSO in its
// DX list.
const std::vector<std::string> COMM = {
    "Comment on contest Test Contest                   de SM5ABC",
    "",
    "_______________________________________________________________________",
    "",
    "Contest: Test Contest                      Call: SM5ABC",
    "Section: SO                                Loc : JO99BM",
    "                                           Date: 20240504",
    "----------------------------------------------------------------------",
    "|  Band | TOTAL   | QSO-POINTS | BAD | LOC-POINTS | QRB           KM |",
    "|  144M |    3602 |   2    801 |   2 |   2   1000 | SM6XYZ       412 |",
    "|  432M |    3754 |   2    877 |   0 |   2   1000 | OZ1ABC       465 |",
    "|  1.3G |       0 |   0      0 |   0 |   0      0 |                0 |",
    "| MULTI |    7356 |   4   1678 |   2 |   4   2000 |                  |",
    "----------------------------------------------------------------------",
    "",
    "Station description :",
    "144M : IC-9700 100W 2x9el",
    "432M : IC-9700 75W 21el",
    "1.3G : ",
    "",
    "----144M----144M----144M----144M----144M----144M----144M----",
    "",
    "",
    "DX  Date     Time Call           Loc    Bnd  Mod  QRB   QTE",
    " 1  20240504 1405 SM6XYZ         JO57XQ 144M CW     412 243",
    " 2  20240504 1400 OH2AA          KP20LE 144M SSB    389  76",
    "",
    "Worked Locator",
    "JO57: 1 KP20: 1 ",
    "",
    "Worked DXCC",
    "Unkn: 2 ",
    "",
    "Not complete QSO",
    "1425z:LA9ZZ        ",
    "",
    "Heard Station",
    "1415z:DL1AA        ",
    "",
    "MODE: SSB=50% CW=50% ",
    "PROP: TR=100% ",
    "",
    "",
    "----432M----432M----432M----432M----432M----432M----432M----",
    "",
    "",
    "DX  Date     Time Call           Loc    Bnd  Mod  QRB   QTE",
    " 1  20240504 1430 OZ1ABC         JO65   432M SSB    465 214",
    " 2  20240504 1435 SM6XYZ         JO57XQ 432M SSB    412 243",
    "",
    "Worked Locator",
    "JO57: 1 JO65: 1 ",
    "",
    "Worked DXCC",
    "Unkn: 2 ",
    "",
    "MODE: SSB=100% ",
    "PROP: TR=100% ",
    "",
    "-----------------------------------------------------------",
    "",
    "DORVEN 1.21L (Dorven contest logger)",
};

// D_STAT.TXT repeats the band blocks without the title and the station description, and adds
// distance and direction tables to each. Shares are truncated and the cumulative columns come from
// cumulative counts. For 144M, 389*100/801 gives 48 and 412*100/801 gives 51, yet Inc reaches 100
// because (389+412)/801 is whole. Bearings 76 and 243 fall into 60-90 and 240-270.
const std::vector<std::string> STAT = {
    "Contest: Test Contest                      Call: SM5ABC",
    "Section: SO                                Loc : JO99BM",
    "                                           Date: 20240504",
    "----------------------------------------------------------------------",
    "|  Band | TOTAL   | QSO-POINTS | BAD | LOC-POINTS | QRB           KM |",
    "|  144M |    3602 |   2    801 |   2 |   2   1000 | SM6XYZ       412 |",
    "|  432M |    3754 |   2    877 |   0 |   2   1000 | OZ1ABC       465 |",
    "|  1.3G |       0 |   0      0 |   0 |   0      0 |                0 |",
    "| MULTI |    7356 |   4   1678 |   2 |   4   2000 |                  |",
    "----------------------------------------------------------------------",
    "",
    "----144M----144M----144M----144M----144M----144M----144M----",
    "",
    "",
    "DX  Date     Time Call           Loc    Bnd  Mod  QRB   QTE",
    " 1  20240504 1405 SM6XYZ         JO57XQ 144M CW     412 243",
    " 2  20240504 1400 OH2AA          KP20LE 144M SSB    389  76",
    "",
    "Worked Locator",
    "JO57: 1 KP20: 1 ",
    "",
    "Worked DXCC",
    "Unkn: 2 ",
    "",
    "Not complete QSO",
    "1425z:LA9ZZ        ",
    "",
    "Heard Station",
    "1415z:DL1AA        ",
    "",
    "MODE: SSB=50% CW=50% ",
    "PROP: TR=100% ",
    "",
    "",
    "Distance km     QSO's      QSO[%]    Inc[%]    Dec[%]",
    "  300-  400        1        50        50       100",
    "  400-  500        1        50       100        50",
    "",
    "Direction deg   QSO's      QSO[%]    Inc[%]    Dec[%]",
    "   60 -  90        1        50        50       100",
    "  240 - 270        1        50       100        50",
    "",
    "Direction deg   Points     [%]       Inc[%]    Dec[%]",
    "   60 -  90        389      48        48       100",
    "  240 - 270        412      51       100        51",
    "",
    "----432M----432M----432M----432M----432M----432M----432M----",
    "",
    "",
    "DX  Date     Time Call           Loc    Bnd  Mod  QRB   QTE",
    " 1  20240504 1430 OZ1ABC         JO65   432M SSB    465 214",
    " 2  20240504 1435 SM6XYZ         JO57XQ 432M SSB    412 243",
    "",
    "Worked Locator",
    "JO57: 1 JO65: 1 ",
    "",
    "Worked DXCC",
    "Unkn: 2 ",
    "",
    "MODE: SSB=100% ",
    "PROP: TR=100% ",
    "",
    "",
    "Distance km     QSO's      QSO[%]    Inc[%]    Dec[%]",
    "  400-  500        2       100       100       100",
    "",
    "Direction deg   QSO's      QSO[%]    Inc[%]    Dec[%]",
    "  210 - 240        1        50        50       100",
    "  240 - 270        1        50       100        50",
    "",
    "Direction deg   Points     [%]       Inc[%]    Dec[%]",
    "  210 - 240        465      53        53       100",
    "  240 - 270        412      46       100        46",
    "-----------------------------------------------------------",
    "",
    "DORVEN 1.21L (Dorven contest logger)",
};

// Fixture that adds the contest, station and address of the expected layouts to ScoringTest's
// state, plus helpers to log QSOs, recount and read reports.
struct ReportsTest : ScoringTest {
    void SetUp() override
    {
        // The base SetUp runs first, so the settings below overwrite whatever it prepared.
        ScoringTest::SetUp();
        // The report writers need the directory to exist; only the failure test later makes a
        // write fail on purpose.
        std::filesystem::create_directories(DIR);
        sample_logfile(logfile, "TEST");
        // Every band is taken out of the contest first, so only the three set below count. Value 2
        // puts 144M and 432M into the multiband total only, and value 1 makes 1.3G a band of its
        // own, as CompactSectionsFollowBandInContest checks.
        for (int b = 0; b < CONF_BANDS; ++b)
            contest.band[b].in_contest = 0;
        contest.band[B144].in_contest = 2;
        contest.band[B432].in_contest = 2;
        contest.band[B1G3].in_contest = 1;
        for (int b : {B144, B432, B1G3}) {
            // With 500 bonus points per square, the two squares of each worked band give the 1000
            // LOC-POINTS of the band table.
            contest.band[b].loc_multiplier = 1;
            contest.band[b].loc_bonus = 500;
        }
        contest.valid_locator = 1;  // "JO99"
        // qso_message switches on the Msg column, and dup_call_check marks a repeated call as DUP.
        // Log type 2 is the Compact layout, which tests use unless they set another.
        contest.qso_message = 1;
        contest.dup_call_check = 1;
        contest.log_type = 2;
        std::strcpy(contest.contest_name, "Test Contest");
        std::strcpy(contest.contest_section, "SO");
        // contest_ops feeds the layout 4 OP's line; station.operators below feeds the Co-OPs and
        // OP's lines of the other layouts.
        std::strcpy(contest.contest_ops, "SM5ABC SM5XYZ");
        std::strcpy(station.call, "SM5ABC");
        std::strcpy(station.locator, "JO99BM");
        std::strcpy(station.operators, "SM5XYZ");
        std::strcpy(station.band_info[B144].text, "IC-9700 100W 2x9el");
        std::strcpy(station.band_info[B432].text, "IC-9700 75W 21el");
        std::strcpy(address.name, "Anna Berg");
        std::strcpy(address.call, "SM5ABC");
        std::strcpy(address.addr1, "Storgatan 1");
        // An empty addr2 still prints its own line in layout 1: the blank indented line under the
        // street.
        std::strcpy(address.addr2, "");
        std::strcpy(address.postal_code, "123 45");
        std::strcpy(address.city, "Uppsala");
        std::strcpy(address.country, "Sweden");
        std::strcpy(address.phone, "018-123456");
        std::strcpy(address.email, "sm5abc@example.org");
        std::strcpy(address.bbs, "SK5BBS");
        std::strcpy(address.club, "SK5AA");
    }

    // Appends a logged QSO at slot qso_count; returns its slot.
    static int add(const char *time, const char *call, const char *loc, int band, int mode = 0, const char *msg = "",
                   char q_mark = ' ', const char *rx_rst = "59 ")
    {
        // append_qso puts the record at slot qso_count and sets qsoIndex. The fields below are
        // filled so the report columns are predictable.
        QsoRecord &q = append_qso(call, loc, band, mode);
        const int slot = q.qsoIndex;
        // All QSOs fall on the contest date; only the time varies.
        q.when = getsecs("20240504", time);
        std::strcpy(q.txRst, "59 ");
        std::strcpy(q.rxRst, rx_rst);
        // Numbers come from the slot: slot 0 gives Tx 001 and Rx "%03d" of (10+0)%1000, so the
        // line reads "59  001 59 010". The modulo keeps rxNo to three digits.
        q.txNo = static_cast<int16_t>(slot + 1);
        std::snprintf(q.rxNo, sizeof q.rxNo, "%03d", (10 + slot) % 1000);
        // The message is padded to six characters, so "AB" fills the Msg column as "AB    ".
        pad(q.msg, msg, 6);
        // The fixture uses 'H' for heard and 'T' for try QSOs. The rxRst text of those calls
        // ("HRD", "TRY") is printed in front of the received number, as in "HRD013".
        q.qMark = q_mark;
        return slot;
    }

    // Starts the points (anew, as the band setup may have changed) and
    // recounts the whole log.
    static void recount()
    {
        // Ends any earlier points state, so a band setup changed since then is taken up when the
        // points start again.
        points_start_end(0);
        // Starts anew only when ending left no points state. This ASSERT inside a void helper
        // returns from recount only, not from the calling test.
        if (!point) {
            ASSERT_EQ(1, points_start_end(11));
        }
        // The tests that read loggen after this depend on it having set the marks, points,
        // distances and bearings of every QSO.
        calc_points(1);
    }

    // The fixture log: two multiband bands with QSOs, a duplicate, a heard
    // and a try QSO, a QSO with a bad locator, a remark; 1.3G in the contest
    // without any QSO.
    static void fixture_log()
    {
        // Slots 0-5 are on 144M and slots 6-7 on 432M; later tests change loggen[1], [6] and [7]
        // by these slot numbers. Mode 0 prints as SSB and mode 1 as CW.
        add("1400", "OH2AA", "KP20LE", B144, 0, "AB");
        add("1405", "SM6XYZ", "JO57XQ", B144, 1, "CD");
        add("1410", "OH2AA", "KP20LE", B144, 0, "AB");             // duplicate
        add("1415", "DL1AA", "JO50", B144, 0, "", 'H', "HRD");     // heard
        add("1420", "G4ZZZ", "IO91", B144, 0, "", 'T', "TRY");     // try
        // With no locator the QSO gets BAD and 0 points, and it shows up in the Not complete QSO
        // list of its band.
        add("1425", "LA9ZZ", "", B144, 1, "EF");                   // no locator: bad
        const int s = add("1430", "OZ1ABC", "JO65", B432, 0, "AB");
        // The remark is set on the record after add has returned its slot.
        loggen[s]->remark = "Nice signal                   ";
        add("1435", "SM6XYZ", "JO57XQ", B432, 0, "CD");
        // Recounts only after all QSOs are logged, so the duplicate check sees the first OH2AA QSO
        // before the third slot.
        recount();
    }

    // Returns the whole file as raw bytes, so expect_lines also checks the CR LF line ends.
    static std::string report(const char *name) { return TempWorkDir::get(std::string(DIR) + name); }
};

// The lines of a report that begin with a text.
std::vector<std::string> lines_with(const std::string &bytes, const std::string &start)
{
    // rfind(start, 0) only tests a match at position 0, so this is a prefix filter that keeps file
    // order. For example, "MODE: " collects the MODE line of each band in turn.
    std::vector<std::string> out;
    for (const std::string &l : lines_of(bytes))
        if (l.rfind(start, 0) == 0)
            out.push_back(l);
    return out;
}

bool has_line(const std::string &bytes, const std::string &line)
{
    // Whole-line equality after the CR is stripped, so trailing blanks must match exactly.
    const std::vector<std::string> all = lines_of(bytes);
    return std::find(all.begin(), all.end(), line) != all.end();
}

// One per-band list written into a stream, as text.
std::string list_text(int band, int kind, int length, int *entries = nullptr)
{
    // do_topLocDxcc writes into a temporary stream. The tests use kind 1 for the top DX list, 2
    // for worked squares, 4 for heard and 5 for not complete. length caps the top list and 60 is
    // the line width at which items wrap. The fourth argument is 0 here; the window test passes 1
    // with a null stream.
    FILE *fp = std::tmpfile();
    EXPECT_NE(nullptr, fp);
    const int n = do_topLocDxcc(fp, band, kind, 0, length, 60);
    // The return value, the count of entries written, is passed out only when the caller asks for
    // it.
    if (entries)
        *entries = n;
    // Rewinds before reading back, because the stream position is at the end after writing.
    std::rewind(fp);
    std::string text;
    for (int c; (c = std::fgetc(fp)) != EOF;)
        text += static_cast<char>(c);
    std::fclose(fp);
    return text;
}

// --- The layouts and files of the fixture contest ----------------------------

TEST_F(ReportsTest, ContestLogLayoutsMatchTheWrittenForms)
{
    // Every layout overwrites the same D_LOGG.TXT, so each comparison reads the file that its own
    // do_testlog call just wrote. REG1 (type 1) is a filled-in form with the score calculation,
    // then one page per contest band, 1.3G's empty page included.
    fixture_log();
    const struct {
        int type;
        const std::vector<std::string> *want;
    } cases[] = {{1, &REG1}, {2, &COMPACT}, {3, &COMPACT_SM}, {4, &SSA}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.type);
        contest.log_type = static_cast<int16_t>(c.type);
        ASSERT_EQ(1, do_testlog());
        expect_lines(*c.want, report("D_LOGG.TXT"));
    }
}

// Argument 1 writes D_COMM.TXT and 0 writes D_STAT.TXT; each returns 1 on success.
TEST_F(ReportsTest, CommentAndStatisticsFilesMatchTheWrittenForms)
{
    fixture_log();
    ASSERT_EQ(1, do_com_stat_file(1));
    ASSERT_EQ(1, do_com_stat_file(0));
    expect_lines(COMM, report("D_COMM.TXT"));
    expect_lines(STAT, report("D_STAT.TXT"));
}

TEST_F(ReportsTest, NoFileForAnEmptyLogOrTheNoLogFileLayout)
{
    // With an empty log, all three writers return 0 and create no file.
    recount();
    EXPECT_EQ(0, do_testlog());
    EXPECT_EQ(0, do_com_stat_file(1));
    EXPECT_EQ(0, do_com_stat_file(0));
    for (const char *name : {"D_LOGG.TXT", "D_COMM.TXT", "D_STAT.TXT"})
        EXPECT_FALSE(std::filesystem::exists(std::string(DIR) + name)) << name;

    fixture_log();
    // Log type 0 writes no log file even for a full log.
    contest.log_type = 0;
    EXPECT_EQ(0, do_testlog());
    EXPECT_FALSE(std::filesystem::exists(std::string(DIR) + "D_LOGG.TXT"));
}

// The Compact layout writes one section per band with "Band in contest" 1,
// and a band with value 2 only in the multiband section.
TEST_F(ReportsTest, CompactSectionsFollowBandInContest)
{
    fixture_log();
    // do_comp returns the number of single-band sections it wrote, and do_comp_multi returns 1 if
    // it wrote a multiband section. At first this is 1 (1.3G) and 1.
    FILE *fp = std::tmpfile();
    ASSERT_NE(nullptr, fp);
    EXPECT_EQ(1, do_comp(fp, 0));
    EXPECT_EQ(1, do_comp_multi(fp, 0));
    // After the change, 144M and 1.3G are single bands and no band has value 2, so there are 2
    // sections and no multiband one. The recount is needed because the points were started for the
    // old setup.
    contest.band[B144].in_contest = 1;
    contest.band[B432].in_contest = 0;
    recount();
    EXPECT_EQ(2, do_comp(fp, 0));
    EXPECT_EQ(0, do_comp_multi(fp, 0));
    std::fclose(fp);
}

// --- Faults of the written behaviour, mended ----------------------------------

// A contest band without a counting QSO has no ODX QSO: blank call and 0.
TEST_F(ReportsTest, BandWithoutCountingQsoShowsBlankOdx)
{
    fixture_log();
    // odxQso -1 marks a band without an ODX QSO. Layout 3 then prints a blank call and distance 0
    // in both the summary line and the band table.
    ASSERT_EQ(-1, point->bands[B1G3].odxQso);
    contest.log_type = 3;
    ASSERT_EQ(1, do_testlog());
    const std::string log = report("D_LOGG.TXT");
    EXPECT_TRUE(has_line(log, "1.3G  : SM5ABC JO99BM   0     0 SO  SK5AA                    0"));
    EXPECT_TRUE(has_line(log, "|  1.3G |       0 |   0      0 |   0 |   0      0 |                0 |"));
}

// The mode and propagation shares print the percent sign as text.
TEST_F(ReportsTest, SharesPrintThePercentSign)
{
    fixture_log();
    // Collects the MODE lines of both bands in file order.
    ASSERT_EQ(1, do_com_stat_file(0));
    EXPECT_EQ((std::vector<std::string>{"MODE: SSB=50% CW=50% ", "MODE: SSB=100% "}),
              lines_with(report("D_STAT.TXT"), "MODE: "));
}

// A bearing of 360 is north: sector 0, never a thirteenth sector.
TEST_F(ReportsTest, BearingOf360CountsInSectorZero)
{
    fixture_log();
    // Slots 6 and 7 are the two 432M QSOs. With bearings 360 and 5 both fall into sector 0-30, so
    // one row carries both QSOs (100%) and all 877 points (465+412), and no row starts at 360.
    loggen[6]->qte = 360;
    loggen[7]->qte = 5;
    ASSERT_EQ(1, do_com_stat_file(0));
    const std::string stat = report("D_STAT.TXT");
    EXPECT_TRUE(has_line(stat, "    0 -  30        2       100       100       100"));
    EXPECT_TRUE(has_line(stat, "    0 -  30        877     100       100       100"));
    EXPECT_TRUE(lines_with(stat, "  360 - ").empty());
}

// The comment and statistics files depend on the QSOs logged, not on the
// QSO shown in the entry line: editing the first QSO still writes them.
TEST_F(ReportsTest, CommentAndStatisticsWrittenWhileAnOlderQsoIsEdited)
{
    fixture_log();
    // The entry line now points at the first QSO in edit mode; both writers must still return 1
    // and write non-empty files.
    my.qso_current = 0;
    my.edit_active = 1;
    EXPECT_EQ(1, do_com_stat_file(1));
    EXPECT_EQ(1, do_com_stat_file(0));
    EXPECT_FALSE(report("D_COMM.TXT").empty());
    EXPECT_FALSE(report("D_STAT.TXT").empty());
}

// The REG 1 summary of a single-band contest gives that band's figures; with
// several bands and no multiband total it shows zeros.
TEST_F(ReportsTest, Reg1SummaryOfSingleBandContest)
{
    // The bands are set before fixture_log, so its recount already sees 144M as the only band. The
    // summary then gives 144M's own figures: 2 squares, 801 QSO points and 3602 total, as in the
    // band table.
    contest.band[B432].in_contest = 0;
    contest.band[B1G3].in_contest = 0;
    contest.band[B144].in_contest = 1;
    fixture_log();
    contest.log_type = 1;
    ASSERT_EQ(1, do_testlog());
    std::string log = report("D_LOGG.TXT");
    EXPECT_TRUE(has_line(log, "QSO-points (bad    2)     :    2     =>    801"));
    EXPECT_TRUE(has_line(log, "Multi points for #WWLs    :    2     =>   1602"));
    EXPECT_TRUE(has_line(log, "Bonus points for #WWLs    :    2     =>   1000"));
    EXPECT_TRUE(has_line(log, "                       Total score   =>   3602"));

    // With two single bands and no multiband total, the summary shows zeros and leaves out the
    // Multi points line.
    contest.band[B432].in_contest = 1;
    recount();
    ASSERT_EQ(1, do_testlog());
    log = report("D_LOGG.TXT");
    EXPECT_TRUE(has_line(log, "QSO-points (bad    0)     :    0     =>      0"));
    EXPECT_TRUE(has_line(log, "                       Total score   =>      0"));
    EXPECT_TRUE(lines_with(log, "Multi points").empty());
}

// An unknown mode or propagation prints as an empty text; a QSO of an
// unknown band is in no band's list.
TEST_F(ReportsTest, UnknownBandModeAndPropagationAreEmptyTexts)
{
    fixture_log();
    // Slot 1 is the 144M CW QSO. Mode and propagation -1 print as empty names, so its share reads
    // "=50%" with nothing in front, and its mode column in the QSO list is blank.
    loggen[1]->mode = -1;
    loggen[1]->prop = -1;
    // Slot 7 is the second 432M QSO. With band -1 it is in no band's list, so no QSO line at 1435
    // is written.
    loggen[7]->band = -1;
    ASSERT_EQ(1, do_com_stat_file(0));
    const std::string stat = report("D_STAT.TXT");
    EXPECT_TRUE(has_line(stat, "MODE: SSB=50% =50% "));
    EXPECT_TRUE(has_line(stat, "PROP: TR=50% =50% "));
    contest.log_type = 2;
    ASSERT_EQ(1, do_testlog());
    const std::string log = report("D_LOGG.TXT");
    EXPECT_TRUE(has_line(log, "20240504 1405 SM6XYZ         59  002 59 011  CD     JO57XQ 144M      L M   412"));
    EXPECT_TRUE(lines_with(log, "20240504 1435").empty());
}

// The responsible operator's name and address go out in the Windows
// character set; the address record keeps its DOS letters for the writers
// that follow (EDI, ADIF).
TEST_F(ReportsTest, AddressLettersConvertedToWindowsInTheReportOnly)
{
    // The bytes are set before fixture_log so that the report sees them.
    std::strcpy(address.name, "Anna M\x84rta \x8E");
    std::strcpy(address.city, "G\x84vle");
    fixture_log();
    contest.log_type = 3;
    ASSERT_EQ(1, do_testlog());
    const std::string log = report("D_LOGG.TXT");
    // The name and city appear converted in both address blocks of layout 3 (the 1.3G section and
    // the multiband section), so each converted line is found twice.
    EXPECT_EQ(2u, lines_with(log, "Anna M\xE4rta \xC4 ").size());
    EXPECT_EQ(2u, lines_with(log, "123 45     G\xE4vle ").size());
    // The address record still holds the original bytes after the report is written.
    EXPECT_STREQ("Anna M\x84rta \x8E", address.name);
    EXPECT_STREQ("G\x84vle", address.city);
}

// A report that cannot be written gives 0 and leaves what was there.
TEST_F(ReportsTest, WriteFailureReportedAndOldFileKept)
{
    fixture_log();
    // A directory in place of D_STAT.TXT makes the write fail. The directory stays, and no entry
    // whose name contains ".tmp" is left in DIR.
    std::filesystem::create_directories(std::string(DIR) + "D_STAT.TXT");
    EXPECT_EQ(0, do_com_stat_file(0));
    EXPECT_TRUE(std::filesystem::is_directory(std::string(DIR) + "D_STAT.TXT"));
    for (const auto &e : std::filesystem::directory_iterator(DIR))
        EXPECT_EQ(std::string::npos, e.path().filename().string().find(".tmp")) << e.path();

    // With contest_dir set to this other path, both writers return 0.
    std::strcpy(logfile.contest_dir, "SM5ABC.LOG\\19990101.LOG\\");
    EXPECT_EQ(0, do_testlog());
    EXPECT_EQ(0, do_com_stat_file(1));
}

// The page header and the QSO lines follow the same numbering and the same
// columns (message, locator).
TEST_F(ReportsTest, QsoColumnsFollowNumberingMessageAndLocator)
{
    // head is the expected middle of the header, line the expected start of the first QSO line
    // after its call, and rule the dash count under the header.
    struct Case {
        int16_t band_no, mode_no, message, locator;
        const char *head, *line;
        std::size_t rule;
    };
    const Case cases[] = {
        {NUMBER_COMMON, NUMBER_NONE, 1, 1, "Tx      Rx      Msg    Loc    Bnd", "59  001 59 010  AB     KP20LE 144M", 78},
        {NUMBER_NONE, NUMBER_SEPARATE, 0, 1, "Tx      Rx      Loc    Bnd", "59  001 59 010  KP20LE 144M", 71},
        {NUMBER_NONE, NUMBER_NONE, 1, 0, "Tx  Rx  Msg    Bnd", "59  59  AB     144M", 63},
        {NUMBER_NONE, NUMBER_NONE, 0, 0, "Tx  Rx  Bnd", "59  59  144M", 56},
    };
    contest.band[B432].in_contest = 0;
    contest.band[B1G3].in_contest = 0;
    contest.band[B144].in_contest = 1;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.head);
        // Empties the log and resets the count, so add starts again at slot 0 with Tx 001 and Rx
        // 010.
        loggen_clear();
        my.qso_count = 0;
        contest.qso_number_band = c.band_no;
        contest.qso_number_mode = c.mode_no;
        contest.qso_message = c.message;
        contest.valid_locator = c.locator;
        add("1400", "OH2AA", "KP20LE", B144, 0, "AB");
        recount();
        contest.log_type = 2;
        ASSERT_EQ(1, do_testlog());
        const std::vector<std::string> lines = lines_of(report("D_LOGG.TXT"));
        // Finds the first QSO list header. at[1] is its dash rule and at[2] the first QSO line,
        // checked as a prefix because the mode, LDM and points columns follow.
        auto at = std::find_if(lines.begin(), lines.end(), [](const std::string &l) { return l.rfind("Date     Time", 0) == 0; });
        ASSERT_NE(lines.end(), at);
        EXPECT_EQ(std::string("Date     Time Call           ") + c.head + "  Mod  LDM Pnts ", *at);
        EXPECT_EQ(std::string(c.rule, '-'), at[1]);
        EXPECT_EQ(0u, at[2].find(std::string("20240504 1400 OH2AA          ") + c.line)) << at[2];
    }
}

// --- Page breaks ----------------------------------------------------------------

struct PageCase {
    // Number of QSOs logged for the case.
    int qsos;
    int current;                  // qso_current; -1: the entry line
    // Expected QSO line counts of each page, in order.
    std::vector<int> page_lines;  // QSO lines of each page
};

TEST_F(ReportsTest, QsoListBreaksPagesAt58Lines)
{
    contest.band[B432].in_contest = 0;
    contest.band[B1G3].in_contest = 0;
    contest.band[B144].in_contest = 1;
    // 100 QSOs give 32+55+13. 87 QSOs give exactly 32+55, so there is no empty third page. 10 QSOs
    // with slot 4 being edited give 5+5.
    const PageCase cases[] = {
        {100, -1, {32, 55, 13}},  // first page: 26 lines of blocks before the QSOs
        {87, -1, {32, 55}},       // the last page is full: one footer, one form feed
        {10, 4, {5, 5}},          // a break after the line of the QSO being edited
    };
    for (const PageCase &c : cases) {
        SCOPED_TRACE(c.qsos);
        loggen_clear();
        my.qso_count = 0;
        for (int i = 0; i < c.qsos; ++i) {
            char call[16];
            // Calls run SM0AA, SM1AA, ... with the letter stepping every ten QSOs. Each call is
            // different, so the duplicate check marks none and every QSO gets its own line.
            std::snprintf(call, sizeof call, "SM%dA%c", i % 10, 'A' + i / 10);
            add("1400", call, "JO57XQ", B144);
        }
        // Only the editing case moves qso_current; -1 keeps the entry line as the fixture left it.
        if (c.current >= 0)
            my.qso_current = static_cast<int16_t>(c.current);
        recount();
        ASSERT_EQ(1, do_testlog());
        const std::vector<std::string> lines = lines_of(report("D_LOGG.TXT"));
        std::vector<int> pages;
        int qso_lines = 0, headers = 0;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (lines[i].rfind("20240504 1400 ", 0) == 0)
                ++qso_lines;
            if (lines[i].rfind("Date     Time Call", 0) == 0)
                ++headers;
            // Each form feed closes a page and must follow a blank line and the footer. Its QSO
            // count is saved and the counter restarts.
            if (lines[i] == "\f") {
                ASSERT_GE(i, 2u);
                EXPECT_EQ("DORVEN 1.21L (Dorven contest logger)", lines[i - 1]);
                EXPECT_EQ("", lines[i - 2]);
                pages.push_back(qso_lines);
                qso_lines = 0;
            }
        }
        EXPECT_EQ(0, qso_lines);  // nothing after the last form feed
        EXPECT_EQ("\f", lines.back());
        EXPECT_EQ(c.page_lines, pages);
        // Every page repeats the QSO list header, so there are as many headers as pages.
        EXPECT_EQ(static_cast<int>(c.page_lines.size()), headers);
    }
}

// --- Per-band lists -----------------------------------------------------------

TEST_F(ReportsTest, TopListKeepsEachCallOnceWithItsFirstQso)
{
    // The same call is logged twelve times with different squares, then three other calls. With
    // the duplicate check off, none of them is marked, as the loop after recount checks.
    const char *locs[] = {"JO57XQ", "JO65AA", "JN58TD", "KP20LE", "IO91WM", "JO50AA",
                          "JO40AA", "JN49AA", "JO30AA", "JO20AA", "JN39AA", "JO11AA"};
    for (const char *loc : locs)
        add("1400", "SM6XYZ", loc, B144);
    add("1500", "OH2AA", "KP20LE", B144);
    add("1510", "OZ1ABC", "JO65AA", B144);
    add("1520", "DL1AA", "JN58TD", B144);
    contest.dup_call_check = 0;  // the same call counts again
    recount();
    for (int i = 0; i < 12; ++i)
        ASSERT_EQ(' ', loggen[i]->qMark) << i;
    int entries = 0;
    // The list keeps the repeated call once, with its first QSO (slot 0, JO57XQ), and not its
    // farthest one. That gives 4 entries from 15 QSOs.
    std::string text = list_text(B144, 1, 10, &entries);
    EXPECT_EQ(4, entries);
    std::istringstream in(text);
    std::vector<std::string> calls;
    std::string line;
    while (std::getline(in, line))
        if (line.size() > 32 && std::isdigit(static_cast<unsigned char>(line[1])))
            calls.push_back(line.substr(4 + 14, 14));
    ASSERT_EQ(4u, calls.size());
    // JN58TD (DL1AA) is farther than KP20LE (OH2AA); SM6XYZ with JO57XQ.
    EXPECT_EQ("DL1AA         ", calls[0]);
    EXPECT_EQ(1, static_cast<int>(std::count(calls.begin(), calls.end(), std::string("SM6XYZ        "))));
    char first[64];
    std::snprintf(first, sizeof first, "SM6XYZ         JO57XQ 144M SSB  %5d", loggen[0]->qrb);
    EXPECT_NE(std::string::npos, text.find(first)) << text;

    // A length of 2 writes only two entries, and the repeated call is not among them.
    text = list_text(B144, 1, 2, &entries);
    EXPECT_EQ(2, entries);
    EXPECT_EQ(std::string::npos, text.find("SM6XYZ"));
}

TEST_F(ReportsTest, HeardAndNotCompleteListsLeaveOutWorkedCalls)
{
    // DL1AA is heard at 1400 and worked at 1410, so the heard list leaves it out; G4ZZZ is only
    // heard and stays. LA9ZZ, without a locator on both bands, appears once in the 144M not
    // complete list.
    add("1400", "DL1AA", "JO50", B144, 0, "", 'H', "HRD");
    add("1405", "G4ZZZ", "IO91", B144, 0, "", 'H', "HRD");
    add("1410", "DL1AA", "JO50AA", B144);
    add("1415", "LA9ZZ", "", B144);
    add("1420", "LA9ZZ", "", B432);
    recount();
    int n = 0;
    EXPECT_EQ("\nHeard Station\n1405z:G4ZZZ        \n", list_text(B144, 4, 0, &n));
    EXPECT_EQ(1, n);
    EXPECT_EQ("\nNot complete QSO\n1415z:LA9ZZ        \n", list_text(B144, 5, 0));
    // A band without QSOs writes no list at all, not even its title.
    EXPECT_EQ("", list_text(B1G3, 4, 0));  // no QSO on the band: no list
}

TEST_F(ReportsTest, WorkedLocatorItemsWrapAtTheLineWidth)
{
    // JO11 is worked twice, so its item reads "JO11: 2". The items are sorted, and each takes 8
    // characters: seven fill 56, and an eighth would pass width 60, so JO70 starts a new line.
    const char *locs[] = {"JO57XQ", "JO11AA", "JO20AA", "JO30AA", "JO40AA", "JO50AA", "JO60AA", "JO70AA", "JO80AA", "JO11BB"};
    for (const char *loc : locs)
        add("1400", "SM6XYZ", loc, B144);
    contest.dup_call_check = 0;
    recount();
    EXPECT_EQ("\nWorked Locator\n"
              "JO11: 2 JO20: 1 JO30: 1 JO40: 1 JO50: 1 JO57: 1 JO60: 1 \n"
              "JO70: 1 JO80: 1 \n",
              list_text(B144, 2, 0));
}

// In the statistics window the lists have no titles: top DX lines with time,
// call, locator, distance and bearing, items led by a blank.
TEST_F(ReportsTest, ListsIntoTheCurrentWindow)
{
    // Starts the headless screen that the window calls and headless_line below read.
    headless_screen_start(1714831200);
    fixture_log();
    KitWindow *w = kit_create(8, 60, 0x07);
    ASSERT_NE(nullptr, w);
    kit_show(w, KitLocation{3, 0, 2, 5}, KitBorder{});
    kit_select(w);
    // A null stream with 1 as the fourth argument writes into the selected window at width 58.
    // Each call returns its entry count, 2 here for both lists.
    EXPECT_EQ(2, do_topLocDxcc(nullptr, B144, 1, 1, 10, 58));
    kit_puts("\n");
    EXPECT_EQ(2, do_topLocDxcc(nullptr, B144, 2, 1, 0, 58));
    char top1[80], top2[80];
    std::snprintf(top1, sizeof top1, " %4s  %-16s  %4s  %5d  %3d", "1405", "SM6XYZ        ", "JO57XQ", loggen[1]->qrb,
                  loggen[1]->qte);
    std::snprintf(top2, sizeof top2, " %4s  %-16s  %4s  %5d  %3d", "1400", "OH2AA         ", "KP20LE", loggen[0]->qrb,
                  loggen[0]->qte);
    // Cuts out the window's text, starting at screen column 5 and 60 wide, and drops trailing
    // blanks.
    auto row = [](int r) {
        std::string l = headless_line(r).substr(5, 60);
        return l.substr(0, l.find_last_not_of(' ') + 1);
    };
    EXPECT_EQ(std::string(top1), row(3));
    EXPECT_EQ(std::string(top2), row(4));
    // The square items follow the two top rows, led by a blank and without a title.
    EXPECT_EQ(" JO57: 1 KP20: 1", row(5));
    kit_destroy(w);
    headless_screen_stop();
}

struct DistanceCase {
    std::vector<int> qrb;
    std::vector<std::string> rows;
};

TEST_F(ReportsTest, DistanceStatisticsShares)
{
    // Case 1: 3 of 10 QSOs under 100 km give 30%, Inc 30, Dec 100. The next 5 give 50%, Inc 80,
    // Dec 70, and the last 2 give 20%, Inc 100, Dec 20.
    const DistanceCase cases[] = {
        {{50, 60, 70, 150, 150, 150, 150, 150, 250, 250},
         {"    0-  100        3        30        30       100", "  100-  200        5        50        80        70",
          "  200-  300        2        20       100        20"}},
        // QSOs of 5000 km or more: no row, but in the totals and in Dec.
        {{50, 60, 6000, 7000}, {"    0-  100        2        50        50       100"}},
        {{1249, 1250, 1299}, {" 1200- 1250        1        33        33       100", " 1250- 1500        2        66       100        66"}},
    };
    for (const DistanceCase &c : cases) {
        loggen_clear();
        my.qso_count = 0;
        contest.dup_call_check = 0;
        for (std::size_t i = 0; i < c.qrb.size(); ++i)
            add("1400", "SM6XYZ", "JO57XQ", B144);
        recount();
        // The distances are written after recount, so the statistics read these qrb values while
        // the points keep the recounted ones.
        for (std::size_t i = 0; i < c.qrb.size(); ++i)
            loggen[i]->qrb = static_cast<int16_t>(c.qrb[i]);
        ASSERT_EQ(1, do_com_stat_file(0));
        const std::vector<std::string> lines = lines_of(report("D_STAT.TXT"));
        auto at = std::find(lines.begin(), lines.end(), "Distance km     QSO's      QSO[%]    Inc[%]    Dec[%]");
        ASSERT_NE(lines.end(), at);
        std::vector<std::string> rows;
        // The table rows run from the header to the next empty line.
        for (++at; at != lines.end() && !at->empty(); ++at)
            rows.push_back(*at);
        EXPECT_EQ(c.rows, rows);
    }
}
} // namespace
