// Placeholders for the operations of subsystems that are not built yet.
//
// Each placeholder does nothing and reports success, except where noted: the
// program frame and the contest log call them at their places so that a
// contest run works end to end. Every entry here is removed when its
// subsystem lands with the real operation (and its own header).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "core/conf.h"
#include "core/contest.h"
#include "core/mainmenu.h"
#include "geo/loctools.h"
#include "lists/reflists.h"
#include "lookup/lookwin.h"
#include "log/checks.h"
#include "log/logwin.h"
#include "log/yearqsl.h"
#include "lookup/callfile.h"
#include "lookup/find.h"
#include "scoring/comment.h"
#include "scoring/edi.h"
#include "scoring/export.h"
#include "scoring/points.h"
#include "scoring/reports.h"
#include "scoring/stats.h"
#include "ui/window.h"

#include "net/dnet.h"
#include "net/dxclust.h"
#include "net/sked.h"
#include "serial/term.h"
