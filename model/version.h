// The program's version text, shown in the about box, the EDI end line, the
// report footers, the ADIF header, the HTML pages and the network presence call.
#pragma once

extern const char dorven_version[];
